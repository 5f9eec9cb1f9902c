#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kestrix::giftd {

/// One code as the operators entered it.
struct GiftCode {
    std::string code;
    int32_t diamond = 0;
    std::vector<std::string> fighters;  ///< in the order given
    std::string udid;                   ///< empty: any device
    std::string expires;                ///< YYYY-MM-DD, the last UTC day it works; empty: never
    bool revoked = false;
    std::string created;  ///< UTC, YYYY-MM-DDTHH:MM:SSZ
};

/// What a lookup found.
enum class LookupResult { Found, Unknown, Revoked, Expired };
[[nodiscard]] const char* LookupResultName(LookupResult r);

/// Checks an entry before it is stored; "" or what is wrong with it.
[[nodiscard]] std::string CheckGiftCode(const GiftCode& entry);
/// YYYY-MM-DD naming a real day.
[[nodiscard]] bool IsDate(const std::string& text);
/// Today's UTC date as YYYY-MM-DD.
[[nodiscard]] std::string TodayUtc();
/// Now as UTC "YYYY-MM-DDTHH:MM:SSZ".
[[nodiscard]] std::string UtcNowText();

/// The reward record the game reads: {"UDID": ..., "Diamond": N, "Fighter": [...]}
/// (UDID only when bound to a device).
[[nodiscard]] std::string RewardRecordJson(const GiftCode& entry);

/// The codes in an SQLite file (WAL mode, one transaction per change). Every
/// operation reports failure as false with `error()` set; nothing throws. Safe to
/// share between the server's threads: one operation at a time.
class GiftStore {
public:
    GiftStore() = default;
    ~GiftStore();
    GiftStore(const GiftStore&) = delete;
    GiftStore& operator=(const GiftStore&) = delete;

    /// Opens (creating when missing) the database and its tables.
    bool Open(const std::string& path);
    /// Adds a checked entry; refuses a code that exists already (revoked ones too).
    bool Add(const GiftCode& entry);
    /// Marks a code revoked; false when there is no such code or it is revoked already.
    bool Revoke(const std::string& code);
    bool List(std::vector<GiftCode>& out);
    /// The entry for `code` as a lookup on `today` (YYYY-MM-DD) sees it.
    bool Lookup(const std::string& code, const std::string& today, LookupResult& result, GiftCode& entry);

    /// The last failure's message (read it on the thread that saw the failure).
    [[nodiscard]] std::string error() const;

private:
    bool Exec(const char* sql);
    bool Fail(const std::string& what);
    bool Read(const std::string& code, std::optional<GiftCode>& out);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace kestrix::giftd
