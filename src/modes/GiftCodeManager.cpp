/*
 * Redeems a typed code from the local checks through to payment, and keeps the seasonal gift's
 * claim date. SendGiftCode answers what it can locally, then hands a request to a worker, whose
 * reply is posted to the main thread, where Redeem judges it, ReadReward parses it and Pay records
 * it. One lookup runs at a time under busy_, while alive_ and generation_ decide whether a posted
 * reply still counts. The used codes in mSaveData come from SetData, so the save has to be loaded
 * before a code is redeemed.
 */
#include "modes/GiftCodeManager.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/ConfigDataManager.h"
#include "data/ConfigRecords.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/Services.h"
#include "modes/GiftCodeLimits.h"
#include "save/DataManager.h"
#include "save/DateTimeHelper.h"
#include "save/GrantJournal.h"
#include "save/SaveProfile.h"
#include "save/SaveRecord.h"
#include "services/TrackingManager.h"

namespace kestrix {

std::string GiftCodeManager::sUrl;
std::function<bool()> GiftCodeManager::sNetworkReachable;
long GiftCodeManager::sConnectTimeoutMs = 5000;
long GiftCodeManager::sTotalTimeoutMs = 15000;

namespace {

using eReturnCode = GiftCodeManager::eReturnCode;

// Without a loaded fighter table no name passes, so Pay adds no fighter to the grant.
bool IsFighterOfTable(const std::string& name) {
    const ConfigFighter* table = ConfigDataManager::configFighter();
    if (table == nullptr) return false;
    return std::any_of(table->records.begin(), table->records.end(),
                       [&](const ConfigFighterRecord& r) { return r.name == name; });
}

}  // namespace

GiftCodeManager::GiftCodeManager() = default;
// A lookup still running is cancelled; its worker is waited for, which the cancel makes quick.
GiftCodeManager::~GiftCodeManager() = default;

std::string GiftCodeManager::GetData() { return SavedRecordText(mSaveData); }
void GiftCodeManager::SetData(const std::string& data) { ReadSavedRecord(data, mSaveData, kSaveName); }
void GiftCodeManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }
// An id shorter than six characters comes back whole, and an empty one stays empty; substr throws
// only when the start lies past the end.
std::string GiftCodeManager::GetShortUDID() const { return SaveProfile::Current().DeviceId().substr(0, 6); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added code. The return after it catches values outside the enum.
const char* GiftCodeManager::ReturnCodeName(eReturnCode code) {
    switch (code) {
        case eReturnCode::None: return "None";
        case eReturnCode::Invalid_GiftCode: return "Invalid_GiftCode";
        case eReturnCode::NoInternetConnection: return "NoInternetConnection";
        case eReturnCode::InternalError: return "InternalError";
        case eReturnCode::UsedGiftCode: return "UsedGiftCode";
        case eReturnCode::WrongUDID: return "WrongUDID";
        case eReturnCode::NUM: return "NUM";
    }
    return "InternalError";
}

std::string GiftCodeManager::ErrorMessage(eReturnCode code) {
    return std::string("Giftcode error: ") + ReturnCodeName(code) + "!!";
}

// The detail goes to the log and into the Outcome, while the player's message carries only the
// code's name. The log line must come first, because detail is moved from in the return.
GiftCodeManager::Outcome GiftCodeManager::Fail(eReturnCode code, std::string detail) const {
    engine::Log::Info("GiftCode: %s (%s)", ReturnCodeName(code), detail.c_str());
    return Outcome{code, ErrorMessage(code), std::move(detail)};
}

// The match is exact, byte for byte: "abcd1234" and "ABCD1234" are two different codes.
bool GiftCodeManager::IsUsed(const std::string& giftcode) const {
    const auto& used = mSaveData.UsedGiftCode;
    return std::find(used.begin(), used.end(), giftcode) != used.end();
}

// No separator is added, so the base must already end with one: "codes/" and "ABCD1234" give
// "codes/ABCD1234", while "codes" would give "codesABCD1234".
std::string GiftCodeManager::LookupUrl(std::string_view base, std::string_view giftcode) {
    // Dots escaped too: nothing in a code is read as part of the address, ".." included.
    return std::string(base) + engine::PercentEncode(giftcode, true);
}

// Absent or null members keep their defaults, and unknown members are ignored, so "{}" reads as an
// unbound record with no reward. A failure may leave out partly filled, for instance with UDID set
// when Diamond is bad, so use it only after true.
bool GiftCodeManager::ReadReward(std::string_view body, GiftCodeReward& out, std::string& why) {
    out = GiftCodeReward{};
    if (body.empty()) {
        why = "empty reply";
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "reply is not JSON";
        return false;
    }
    if (!doc.is_object()) {
        why = std::string("reply is a JSON ") + doc.type_name() + ", not an object";
        return false;
    }
    // Only type and size are checked here. An id that is not the short form of this device's id
    // passes and ends as WrongUDID in Redeem.
    if (auto it = doc.find("UDID"); it != doc.end() && !it->is_null()) {
        if (!it->is_string() || it->get_ref<const std::string&>().size() > 64) {
            why = "UDID is not a short string";
            return false;
        }
        out.UDID = it->get<std::string>();
    }
    if (auto it = doc.find("Diamond"); it != doc.end() && !it->is_null()) {
        // Unsigned values past the signed range would wrap: compare before reading as signed.
        const bool whole = it->is_number_integer();
        // 0 and 100000 pass; -1, 100001 and 5.0 do not, the last because it is stored as a float.
        // This range is also what makes the narrowing to int32_t below lossless.
        const bool inRange = whole && (it->is_number_unsigned()
                                           ? it->get<uint64_t>() <= static_cast<uint64_t>(giftcode::kMaxDiamond)
                                           : it->get<int64_t>() >= 0 && it->get<int64_t>() <= giftcode::kMaxDiamond);
        if (!inRange) {
            why = "Diamond " + it->dump() + " is not a whole number from 0 to " + std::to_string(giftcode::kMaxDiamond);
            return false;
        }
        out.Diamond = static_cast<int32_t>(it->get<int64_t>());
    }
    if (auto it = doc.find("Fighter"); it != doc.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > giftcode::kMaxFighters) {
            why = "Fighter is not a list of at most " + std::to_string(giftcode::kMaxFighters) + " names";
            return false;
        }
        // Whether a name exists is left to Pay. A refused entry is cut to 40 characters, so a huge
        // value cannot flood the log.
        for (const auto& name : *it) {
            if (!name.is_string() || name.get_ref<const std::string&>().size() > giftcode::kMaxFighterNameBytes) {
                why = "Fighter holds " + name.dump().substr(0, 40) + ", not a fighter name";
                return false;
            }
            out.Fighter.push_back(name.get<std::string>());
        }
    }
    return true;
}

// True means the request was taken on, not that it succeeded: a local failure also returns true,
// after onDone has received it. The finish helper uses onDone by reference, so it may be called
// only before onDone is moved into the reply handler.
bool GiftCodeManager::SendGiftCode(const std::string& giftcode, Done onDone) {
    if (busy_) return false;
    const auto finish = [&](const Outcome& o) {
        if (onDone) onDone(o);
        return true;
    };
    // Asked first, so a code of the wrong length also reports NoInternetConnection while offline.
    if (sNetworkReachable && !sNetworkReachable()) return finish(Fail(eReturnCode::NoInternetConnection, "offline"));
    if (!giftcode::HasCodeLength(giftcode))
        return finish(Fail(eReturnCode::Invalid_GiftCode, "a code is 8 characters long"));
    if (IsUsed(giftcode)) return finish(Fail(eReturnCode::UsedGiftCode, "redeemed on this device before"));
    // A directly set sUrl wins over the setting. With neither, the call fails before busy_ is set,
    // so the next attempt is not blocked.
    const std::string base = !sUrl.empty() ? sUrl : engine::Services::Settings().Get(kUrlSetting);
    if (base.empty()) return finish(Fail(eReturnCode::InternalError, std::string("no ") + kUrlSetting + " set"));

    engine::HttpRequest request;
    request.url = LookupUrl(base, giftcode);
    request.connectTimeoutMs = sConnectTimeoutMs;
    request.totalTimeoutMs = sTotalTimeoutMs;
    request.maxBodyBytes = kMaxBodyBytes;
    busy_ = true;
    // The reply handler keeps its own copy of this number; a posted reply whose copy no longer
    // equals generation_ is dropped.
    const uint64_t generation = ++generation_;
    // The handler holds a share of the queue, so the queue outlives the worker's use of it.
    std::shared_ptr<engine::MainThreadQueue> queue = engine::Services::MainThread();
    // The reply crosses to the main thread as it came; judging and paying happen there.
    fetch_ = std::make_unique<engine::HttpFetch>(std::move(request), [this, alive = std::weak_ptr<int>(alive_), queue,
                                                                      generation, giftcode, onDone = std::move(onDone)](
                                                                         engine::HttpResponse r) {
        // A cancelled fetch posts nothing, so it touches neither busy_ nor onDone.
        if (r.error == engine::HttpError::Cancelled) return;
        queue->Post([this, alive, generation, giftcode, onDone, r = std::move(r)] {
            // The alive test must stay on the left: generation_ is read through this, which
            // dangles once the manager is gone.
            if (alive.expired() || generation != generation_) return;
            // Cleared before onDone runs, so the callback may start the next lookup itself.
            busy_ = false;
            const Outcome o = Redeem(giftcode, r);
            if (onDone) onDone(o);
        });
    });
    return true;
}

// Nothing is recorded until Pay, so a code that fails on transport, parsing or device binding can
// be tried again.
GiftCodeManager::Outcome GiftCodeManager::Redeem(const std::string& giftcode, const engine::HttpResponse& reply) {
    using engine::HttpError;
    if (!reply.ok()) {
        const std::string detail = std::string(engine::HttpErrorName(reply.error)) + ": " + reply.message;
        switch (reply.error) {
            // The endpoint answered, but not with a record: the code is not one it publishes.
            case HttpError::Redirect:
            case HttpError::TooLarge: return Fail(eReturnCode::Invalid_GiftCode, detail);
            // A 4xx is the endpoint's "no such code"; a 5xx is the endpoint failing, worth a retry.
            case HttpError::Status:
                return Fail(reply.status >= 500 ? eReturnCode::InternalError : eReturnCode::Invalid_GiftCode, detail);
            default: return Fail(eReturnCode::InternalError, detail);
        }
    }
    GiftCodeReward reward;
    std::string why;
    if (!ReadReward(reply.body, reward, why)) return Fail(eReturnCode::Invalid_GiftCode, why);
    // A record without a UDID may be redeemed on any device.
    if (!reward.UDID.empty() && reward.UDID != GetShortUDID())
        return Fail(eReturnCode::WrongUDID, "bound to another device");
    return Pay(giftcode, reward);
}

// Records the code and its grant together, then builds the message for the player.
GiftCodeManager::Outcome GiftCodeManager::Pay(const std::string& giftcode, const GiftCodeReward& reward) {
    // Checked again: a code may have been redeemed while its request was out.
    if (IsUsed(giftcode)) return Fail(eReturnCode::UsedGiftCode, "redeemed on this device before");
    GrantPayload payload;
    payload.diamond = reward.Diamond;
    for (const std::string& name : reward.Fighter) {
        // Drops repeats, names missing from the table and fighters already unlocked: from A, A, B
        // with B owned, only A is granted.
        const bool listed = std::find(payload.fighters.begin(), payload.fighters.end(), name) != payload.fighters.end();
        if (!listed && IsFighterOfTable(name) && !DataManager::I()->IsUnlockCharacter(name))
            payload.fighters.push_back(name);
    }
    // The used code goes into the same save-file write as the pending grant: both or neither.
    mSaveData.UsedGiftCode.push_back(giftcode);
    // The journal key, such as "gift:ABCD1234", is a second guard against paying twice that does
    // not rely on the used list.
    const GrantResult result = GrantJournal::I()->Grant("gift:" + giftcode, payload);
    if (result == GrantResult::Refused) {
        // Takes back the entry pushed just above, so the player can try the code again.
        mSaveData.UsedGiftCode.pop_back();
        return Fail(eReturnCode::InternalError, "the save file could not record the grant");
    }
    if (result == GrantResult::AlreadyGranted) {
        (void)SaveGameManager::I()->Save(true, true);  // the list lost it; the journal did not
        return Fail(eReturnCode::UsedGiftCode, "granted on this device before");
    }
    // Judged by what is granted, not by what the record lists. 500 diamonds with only owned
    // fighters reads "Receive gift success!! 500 Diamond"; with 0 diamonds the other message
    // replaces it, and the code is used up all the same.
    const bool newFighters = !payload.fighters.empty();
    std::string message = "Receive gift success!! " + std::to_string(reward.Diamond) + " Diamond";
    if (newFighters) message += " and anwsome fighters!!";
    if (!newFighters && reward.Diamond == 0) message = "Giftcode contains some fighter but you really have it!!";
    engine::Log::Info("GiftCode: redeemed (%d diamonds, %zu new fighters)", reward.Diamond, payload.fighters.size());
    if (TrackingManager* tracking = TrackingManager::I()) tracking->TrackEvent(kSuccessEvent);
    return Outcome{eReturnCode::None, std::move(message), {}};
}

std::string NoelGiftManager::GetData() { return SavedRecordText(mSaveData); }

// The date is filled in only in memory here; a later save, such as the one in Init, puts it in the
// file. Once stored it is no longer empty, so later loads keep it.
void NoelGiftManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveData, kSaveName);
    if (mSaveData.ClaimedDay.empty()) {
        DateTime tomorrow;
        tomorrow.wallMicros = engine::Clock::NowUtc() + engine::civil::kMicrosPerDay;
        tomorrow.hasOffset = true;  // UTC
        mSaveData.ClaimedDay = tomorrow.ToIso();
    }
}

void NoelGiftManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }
void NoelGiftManager::Init() { SaveGameManager::I()->Save(true, true); }

}  // namespace kestrix
