#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "save/SaveGameManager.h"

namespace kestrix::engine {
class HttpFetch;
struct HttpResponse;
}  // namespace kestrix::engine

namespace kestrix {

/// Gift codes: looks a code up at the operators' endpoint, pays its reward once and
/// keeps the used codes ("gift_code" in the save file).
class GiftCodeManager : public engine::Singleton<GiftCodeManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "gift_code";
    /// The setting holding the endpoint's base address (environment KESTRIX_GIFT_CODE_URL).
    static constexpr const char* kUrlSetting = "gift_code_url";
    static constexpr const char* kSuccessEvent = "USE_GIFTCODE_SUCCESS";

    enum class eReturnCode : int32_t {
        None = -1,
        Invalid_GiftCode = 0,
        NoInternetConnection = 1,
        InternalError = 2,
        UsedGiftCode = 3,
        WrongUDID = 4,
        NUM = 5,
    };

    struct SaveData {
        std::vector<std::string> UsedGiftCode;
    };
    /// The endpoint's reply body.
    struct GiftCodeReward {
        std::string UDID;
        int32_t Diamond = 0;
        std::vector<std::string> Fighter;
    };
    /// How a lookup ended: the outcome, the message the player sees, and for the log
    /// what went wrong in detail (empty on success).
    struct Outcome {
        eReturnCode code = eReturnCode::InternalError;
        std::string message;
        std::string detail;
        [[nodiscard]] bool ok() const { return code == eReturnCode::None; }
    };
    using Done = std::function<void(const Outcome&)>;

    /// Base address; when empty the setting's value is used (tests set it directly).
    static std::string sUrl;
    /// Whether the device reports a network; null counts as reachable (a desktop has no
    /// cheap, reliable answer, and a failed request says the same as InternalError).
    static std::function<bool()> sNetworkReachable;
    /// Connect and total time-outs of the lookup, in milliseconds (5 s and 15 s; tests shorten them).
    static long sConnectTimeoutMs;
    static long sTotalTimeoutMs;
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    SaveData mSaveData;

    GiftCodeManager();
    ~GiftCodeManager() override;

    [[nodiscard]] std::string GetData() override;
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    /// The first six characters of the device id (what the player can quote).
    [[nodiscard]] std::string GetShortUDID() const;

    /// Redeems `giftcode`. The checks that need no request (network, length, used
    /// before) answer at once, before this returns; otherwise the GET runs on a worker
    /// and the reply is judged and paid on the main thread at the end of a frame.
    /// `onDone` runs exactly once, on the main thread. A second call while a lookup
    /// runs is refused (false, `onDone` not called).
    bool SendGiftCode(const std::string& giftcode, Done onDone);
    /// A lookup is waiting for its reply.
    [[nodiscard]] bool Busy() const { return busy_; }

    /// Judges the reply and, when it carries a record for this device, pays it once.
    Outcome Redeem(const std::string& giftcode, const engine::HttpResponse& reply);

    /// The lookup address: `base` followed by the code, percent-encoded so the code
    /// stays one path segment whatever it holds.
    [[nodiscard]] static std::string LookupUrl(std::string_view base, std::string_view giftcode);
    /// Reads a reply body strictly: a JSON object whose members have their types and
    /// sound amounts. False with `why` otherwise.
    [[nodiscard]] static bool ReadReward(std::string_view body, GiftCodeReward& out, std::string& why);
    /// "None", "Invalid_GiftCode", ...
    [[nodiscard]] static const char* ReturnCodeName(eReturnCode code);
    /// "Giftcode error: {name}!!"
    [[nodiscard]] static std::string ErrorMessage(eReturnCode code);

private:
    [[nodiscard]] bool IsUsed(const std::string& giftcode) const;
    Outcome Fail(eReturnCode code, std::string detail) const;
    Outcome Pay(const std::string& giftcode, const GiftCodeReward& reward);

    std::unique_ptr<engine::HttpFetch> fetch_;
    /// Replies posted to the main thread check it, so none reaches a manager that is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool busy_ = false;
    uint64_t generation_ = 0;
};

/// The seasonal gift ("noel_gift"): a claim date kept in the save file.
class NoelGiftManager : public engine::Singleton<NoelGiftManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "noel_gift";
    struct SaveData {
        std::string ClaimedDay;
    };
    SaveData mSaveData;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record; an empty ClaimedDay becomes now (UTC) plus one day.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    /// Right after the boot load: saves the file, so every start writes it once.
    void Init();
};

KX_RECORD(GiftCodeManager::SaveData, UsedGiftCode)
KX_RECORD(NoelGiftManager::SaveData, ClaimedDay)

}  // namespace kestrix
