/*
 * Keeps gift codes in two SQLite tables, one row per code and one per fighter granted, and decides
 * what a lookup on a given day yields. Public operations take the mutex and then use the private
 * helpers, which expect it to be held; the mutex is not recursive, so a helper must not call a
 * public method. Changes run inside a Transaction that rolls back on early return. Open must
 * succeed before the other operations are used.
 */
#include "GiftStore.h"

#include <sqlite3.h>

#include <ctime>
#include <memory>

#include <nlohmann/json.hpp>

#include "modes/GiftCodeLimits.h"

namespace kestrix::giftd {
namespace {

// Finalizes the statement on each way out of a method. sqlite3_close refuses to close a connection
// that still has live statements, so they must be gone before the store is.
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// SQLite owns the returned text only until the next step or finalize, so it is copied; NULL
// becomes an empty string.
std::string Column(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// IF NOT EXISTS lets Open run this on a file that already has the tables. `position` keeps the
// fighters' order and is part of the key, so the same name may appear twice for one code.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS codes ("
    " code TEXT PRIMARY KEY NOT NULL,"
    " diamond INTEGER NOT NULL DEFAULT 0,"
    " udid TEXT NOT NULL DEFAULT '',"
    " expires TEXT NOT NULL DEFAULT '',"
    " revoked INTEGER NOT NULL DEFAULT 0,"
    " created TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS code_fighters ("
    " code TEXT NOT NULL REFERENCES codes(code),"
    " position INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " PRIMARY KEY (code, position));";

// Rolls back unless committed, so an early return never leaves a transaction open.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once, so what a method reads inside the transaction cannot
    // be changed by another process before it writes.
    explicit Transaction(sqlite3* db) : db_(db) {
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    [[nodiscard]] bool begun() const { return ok_; }
    bool Commit() {
        // `done_` stays false when COMMIT fails, which leaves the destructor to roll back.
        done_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return done_;
    }

private:
    sqlite3* db_;
    bool ok_ = false;
    bool done_ = false;
};

}  // namespace

const char* LookupResultName(LookupResult r) {
    switch (r) {
        case LookupResult::Found: return "found";
        case LookupResult::Unknown: return "unknown";
        case LookupResult::Revoked: return "revoked";
        case LookupResult::Expired: return "expired";
    }
    return "unknown";
}

// The length and digit checks come first, so the indexing stays in bounds and std::stoi gets
// digits only.
bool IsDate(const std::string& t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    const int y = std::stoi(t.substr(0, 4));
    const int m = std::stoi(t.substr(5, 2));
    const int d = std::stoi(t.substr(8, 2));
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gains a day in leap years: 2024-02-29 passes (29 <= 28 + 1), 2023-02-29 fails (29 >
    // 28), and 1900 is no leap year because it divides by 100 but not by 400.
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string UtcNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string TodayUtc() { return UtcNowText().substr(0, 10); }

// Tests run in order and the first failure is the one reported. Add calls this again itself, so an
// entry is checked whether or not its caller did so.
std::string CheckGiftCode(const GiftCode& e) {
    if (!giftcode::IsPublishableCode(e.code))
        return "malformed code '" + e.code + "': a code is 8 letters, digits, '-' or '_'";
    if (e.diamond < 0 || e.diamond > giftcode::kMaxDiamond)
        return "--diamond must be 0 to " + std::to_string(giftcode::kMaxDiamond);
    if (e.fighters.size() > giftcode::kMaxFighters)
        return "at most " + std::to_string(giftcode::kMaxFighters) + " fighters per code";
    for (const std::string& f : e.fighters)
        if (!giftcode::IsFighterName(f)) return "not a fighter name: '" + f + "'";
    if (!e.udid.empty() && !giftcode::IsShortUdid(e.udid))
        return "--udid is the 6-character user id the game shows (letters and digits)";
    if (!e.expires.empty() && !IsDate(e.expires)) return "--expires takes a date, YYYY-MM-DD";
    // An entry that would grant nothing is refused.
    if (e.diamond == 0 && e.fighters.empty()) return "a code grants --diamond N, --fighter NAME or both";
    return {};
}

std::string RewardRecordJson(const GiftCode& e) {
    // The ordered variant writes keys in insertion order, where the plain json type would sort
    // them. An entry with 50 diamonds, no fighters and no udid gives {"Diamond":50,"Fighter":[]}.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (!e.udid.empty()) j["UDID"] = e.udid;
    j["Diamond"] = e.diamond;
    j["Fighter"] = e.fighters;
    return j.dump();
}

GiftStore::~GiftStore() {
    if (db_ != nullptr) sqlite3_close(db_);
}

std::string GiftStore::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Returns false so callers can write `return Fail(...)`. The connection's message is appended
// here, so call it before another SQLite call replaces that message. Needs the mutex held.
bool GiftStore::Fail(const std::string& what) {
    error_ = what;
    if (db_ != nullptr && sqlite3_errcode(db_) != SQLITE_OK) error_ += std::string(": ") + sqlite3_errmsg(db_);
    return false;
}

bool GiftStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message != nullptr ? message : "database error";
    sqlite3_free(message);
    return false;
}

bool GiftStore::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A failed open usually still yields a handle; it stays in `db_` so that Fail can read its
    // message and the destructor can close it.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return Fail("cannot open " + path);
    // A serve and an add on the same file wait for each other instead of failing.
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA foreign_keys=ON")) return Fail("cannot set up " + path);
    Transaction t(db_);
    if (!t.begun() || !Exec(kSchema) || !t.Commit()) return Fail("cannot create the tables in " + path);
    return true;
}

bool GiftStore::Add(const GiftCode& entry) {
    std::lock_guard lock(mutex_);
    error_.clear();
    if (std::string why = CheckGiftCode(entry); !why.empty()) {
        error_ = why;
        return false;
    }
    // Declared before the statements, so on an early return they are finalized first and the
    // rollback comes last.
    Transaction t(db_);
    if (!t.begun()) return Fail("cannot start a transaction");
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM codes WHERE code = ?", -1, &raw, nullptr) != SQLITE_OK)
        return Fail("cannot read");
    Stmt exists(raw);
    sqlite3_bind_text(raw, 1, entry.code.c_str(), -1, SQLITE_TRANSIENT);
    // The row is found whether or not it is revoked, so a revoked code cannot be issued again.
    if (sqlite3_step(raw) == SQLITE_ROW) {
        error_ = "code " + entry.code + " exists already";
        return false;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO codes (code, diamond, udid, expires, created) VALUES (?, ?, ?, ?, ?)", -1,
                           &raw, nullptr) != SQLITE_OK)
        return Fail("cannot insert");
    // `raw` is reused for each statement; handing it to a Stmt first keeps the earlier one owned
    // when `raw` is overwritten.
    Stmt insert(raw);
    const std::string created = UtcNowText();
    sqlite3_bind_text(raw, 1, entry.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(raw, 2, entry.diamond);
    sqlite3_bind_text(raw, 3, entry.udid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 4, entry.expires.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 5, created.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE) return Fail("cannot insert " + entry.code);
    if (sqlite3_prepare_v2(db_, "INSERT INTO code_fighters (code, position, name) VALUES (?, ?, ?)", -1, &raw,
                           nullptr) != SQLITE_OK)
        return Fail("cannot insert");
    Stmt fighter(raw);
    for (size_t i = 0; i < entry.fighters.size(); ++i) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings. The
        // code's own row is already in place, as the foreign key requires.
        sqlite3_reset(raw);
        sqlite3_bind_text(raw, 1, entry.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(raw, 2, static_cast<int>(i));
        sqlite3_bind_text(raw, 3, entry.fighters[i].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(raw) != SQLITE_DONE) return Fail("cannot insert the fighters of " + entry.code);
    }
    if (!t.Commit()) return Fail("cannot commit");
    return true;
}

bool GiftStore::Revoke(const std::string& code) {
    std::lock_guard lock(mutex_);
    error_.clear();
    Transaction t(db_);
    if (!t.begun()) return Fail("cannot start a transaction");
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "UPDATE codes SET revoked = 1 WHERE code = ? AND revoked = 0", -1, &raw, nullptr) !=
        SQLITE_OK)
        return Fail("cannot update");
    Stmt update(raw);
    sqlite3_bind_text(raw, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE) return Fail("cannot revoke " + code);
    // The UPDATE skips rows already revoked, so zero changes means either no such code or one
    // revoked earlier. Read tells which, and the return rolls back the empty transaction.
    if (sqlite3_changes(db_) == 0) {
        std::optional<GiftCode> e;
        if (!Read(code, e)) return false;
        error_ = e ? "code " + code + " is revoked already" : "no code " + code;
        return false;
    }
    if (!t.Commit()) return Fail("cannot commit");
    return true;
}

// Returns false only for a database failure; a code that does not exist is true with `out` empty.
// Expects the mutex to be held.
bool GiftStore::Read(const std::string& code, std::optional<GiftCode>& out) {
    out.reset();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT diamond, udid, expires, revoked, created FROM codes WHERE code = ?", -1, &raw,
                           nullptr) != SQLITE_OK)
        return Fail("cannot read");
    Stmt row(raw);
    sqlite3_bind_text(raw, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) return Fail("cannot read " + code);
    GiftCode e;
    e.code = code;
    e.diamond = sqlite3_column_int(raw, 0);
    e.udid = Column(raw, 1);
    e.expires = Column(raw, 2);
    e.revoked = sqlite3_column_int(raw, 3) != 0;
    e.created = Column(raw, 4);
    // From here `raw` is the fighters' statement, so the columns of the code's row have to be read
    // above.
    if (sqlite3_prepare_v2(db_, "SELECT name FROM code_fighters WHERE code = ? ORDER BY position", -1, &raw, nullptr) !=
        SQLITE_OK)
        return Fail("cannot read");
    Stmt names(raw);
    sqlite3_bind_text(raw, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    int step = 0;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) e.fighters.push_back(Column(raw, 0));
    if (step != SQLITE_DONE) return Fail("cannot read the fighters of " + code);
    // Set only once the fighters are complete, so a failure partway leaves `out` empty.
    out = std::move(e);
    return true;
}

bool GiftStore::List(std::vector<GiftCode>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT code FROM codes ORDER BY created, code", -1, &raw, nullptr) != SQLITE_OK)
        return Fail("cannot list");
    Stmt rows(raw);
    std::vector<std::string> codes;
    int step = 0;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) codes.push_back(Column(raw, 0));
    if (step != SQLITE_DONE) return Fail("cannot list");
    for (const std::string& c : codes) {
        std::optional<GiftCode> e;
        if (!Read(c, e)) return false;
        if (e) out.push_back(std::move(*e));
    }
    return true;
}

// False means the database failed. Unknown leaves `entry` untouched, while Revoked and Expired
// fill it as Found does, so callers must go by `result`.
bool GiftStore::Lookup(const std::string& code, const std::string& today, LookupResult& result, GiftCode& entry) {
    std::lock_guard lock(mutex_);
    std::optional<GiftCode> e;
    if (!Read(code, e)) return false;
    if (!e) {
        result = LookupResult::Unknown;
        return true;
    }
    entry = std::move(*e);
    // Revocation is tested first, so a code both revoked and past its date reports Revoked. With
    // expires "2025-06-30", a lookup on that day is still Found and one on "2025-07-01" is
    // Expired.
    if (entry.revoked) {
        result = LookupResult::Revoked;
    } else if (!entry.expires.empty() && today > entry.expires) {  // same-format dates compare as text
        result = LookupResult::Expired;
    } else {
        result = LookupResult::Found;
    }
    return true;
}

}  // namespace kestrix::giftd
