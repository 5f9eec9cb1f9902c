/*
 * Carries a reward through three steps, record, pay and clear, so that a run interrupted between
 * two of them can be completed at the next start. Record adds the grant to Pending and saves the
 * file; Settle finds it there, lets Pay change the progress record and write it with the key, then
 * removes it and saves again. Grant chains these steps, while ApplyPending resumes them and so has
 * to run after SetData has filled mSaveData. A key counts as used as soon as it is in Pending or
 * in the applied list, which is read afresh from the preferences store on each check.
 */
#include "save/GrantJournal.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/NumberCast.h"
#include "save/DataManager.h"
#include "save/SaveJson.h"
#include "save/SaveProfile.h"
#include "save/SaveRecord.h"
#include "services/TrackingManager.h"

namespace kestrix {
namespace {

// Settle alone reads this; ApplyPending ignores it, so a test can stop a grant halfway and then
// run the recovery on the same thread.
thread_local GrantJournal::Stop tStop = GrantJournal::Stop::None;

// A grant whose amounts a save editor or a bug made absurd is refused whole.
bool PayloadSound(const GrantPayload& p) {
    // The limit is inclusive: 1'000'000 passes and 1'000'001 fails. Negative amounts fail too, so
    // a grant can never lower a balance.
    constexpr int32_t kMaxAmount = 1'000'000;
    return p.zeni >= 0 && p.diamond >= 0 && p.zeni <= kMaxAmount && p.diamond <= kMaxAmount && p.claimTask >= 0 &&
           p.fighters.size() <= 64 && p.countTasks.size() <= 16;
}

}  // namespace

void GrantJournal::SetStopForTests(Stop stop) { tStop = stop; }

std::string GrantJournal::GetData() { return SavedRecordText(mSaveData); }

void GrantJournal::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveData, kSaveName);
    // One entry per key, whatever a damaged file holds.
    std::vector<PendingGrant> unique;
    // The first entry with a key wins: keys A, B, A come out as A, B with the first A's payload.
    // Empty keys are dropped because Record would never have accepted one.
    for (auto& g : mSaveData.Pending) {
        if (g.key.empty()) continue;
        if (std::none_of(unique.begin(), unique.end(), [&](const PendingGrant& u) { return u.key == g.key; }))
            unique.push_back(std::move(g));
    }
    mSaveData.Pending = std::move(unique);
    if (mSaveData.NextSerial < 1) mSaveData.NextSerial = 1;
}

void GrantJournal::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

bool GrantJournal::IsPending(const std::string& key) const {
    return std::any_of(mSaveData.Pending.begin(), mSaveData.Pending.end(),
                       [&](const PendingGrant& g) { return g.key == key; });
}

// Returns the keys oldest first, the order in which Pay stores them and on which its trimming
// depends. A text that is not a list reads as empty, and list elements that are not strings are
// skipped.
std::vector<std::string> GrantJournal::AppliedKeys() const {
    std::vector<std::string> keys;
    const std::string text = SaveProfile::Current().Prefs().GetString(kAppliedKey, "");
    if (text.empty()) return keys;
    nlohmann::ordered_json doc;
    std::string problem;
    if (!ParseSaveJson(text, doc, problem) || !doc.is_array()) {
        engine::Log::Warning("Grants: \"%s\" is unreadable (%s); read as empty", kAppliedKey,
                             problem.empty() ? "not a list" : problem.c_str());
        return keys;
    }
    for (const auto& k : doc)
        if (k.is_string()) keys.push_back(k.get<std::string>());
    return keys;
}

bool GrantJournal::IsGranted(const std::string& key) const {
    // A pending key already counts as granted, so a prize recorded now and settled later cannot be
    // recorded twice in between.
    if (IsPending(key)) return true;
    const std::vector<std::string> applied = AppliedKeys();
    return std::find(applied.begin(), applied.end(), key) != applied.end();
}

std::string GrantJournal::NewKey(const std::string& prefix) {
    // With NextSerial at 7 and prefix "spin" the key is "spin:7" and 8 stays in memory. The save
    // made by Record then stores the new serial together with the grant that uses the key.
    return prefix + ":" + std::to_string(mSaveData.NextSerial++);
}

GrantResult GrantJournal::Grant(const std::string& key, const GrantPayload& payload) {
    if (key.empty() || !PayloadSound(payload)) {
        engine::Log::Error("Grants: refused grant \"%s\" (zeni %d, diamonds %d)", key.c_str(), payload.zeni,
                           payload.diamond);
        return GrantResult::Refused;
    }
    // Record repeats this test, but it could only answer false; testing here lets the caller tell
    // a repeated key from a refused one.
    if (IsGranted(key)) {
        engine::Log::Info("Grants: \"%s\" was granted before; nothing paid", key.c_str());
        return GrantResult::AlreadyGranted;
    }
    if (!Record(key, payload)) return GrantResult::Refused;
    (void)Settle(key);
    return GrantResult::Paid;
}

bool GrantJournal::Record(const std::string& key, const GrantPayload& payload) {
    if (key.empty() || !PayloadSound(payload) || IsGranted(key)) return false;
    mSaveData.Pending.push_back(PendingGrant{key, payload});
    // Nothing may be paid before this save succeeds, since the entry on disk is what a restart
    // works from. On failure pop_back removes exactly the entry just added, so the key can be
    // tried again.
    if (!SaveGameManager::I()->Save(true, false)) {
        mSaveData.Pending.pop_back();
        engine::Log::Error("Grants: \"%s\" could not be recorded; nothing paid", key.c_str());
        return false;
    }
    return true;
}

bool GrantJournal::Settle(const std::string& key, const GrantPayload* finalPayload) {
    auto it = std::find_if(mSaveData.Pending.begin(), mSaveData.Pending.end(),
                           [&](const PendingGrant& g) { return g.key == key; });
    if (it == mSaveData.Pending.end()) return false;
    if (tStop == Stop::AfterRecord) return true;
    // A copy, because the final payload may replace its amounts and Clear later erases the entry
    // that the iterator points to.
    PendingGrant grant = *it;
    // The recorded payload stays in the file: a crash before the payment pays that one.
    if (finalPayload != nullptr && PayloadSound(*finalPayload)) grant.payload = *finalPayload;
    const bool stored = Pay(grant);
    if (tStop == Stop::AfterPay) return true;
    if (stored) {
        Clear(key);
        (void)SaveGameManager::I()->Save(true, false);  // a failure leaves it pending: the next start clears it
    }
    return true;
}

bool GrantJournal::Pay(const PendingGrant& grant) {
    DataManager* data = DataManager::I();
    GameSaveData& save = data->saveData;
    const GrantPayload& p = grant.payload;
    save.vire = engine::SaturatingAdd(save.vire, p.zeni);
    save.diamond = engine::SaturatingAdd(save.diamond, p.diamond);
    std::vector<std::string> unlocked;
    for (const std::string& name : p.fighters) {
        if (data->IsUnlockCharacter(name)) continue;
        save.UnlockNewCharacter(name);
        unlocked.push_back(name);
    }
    // Indexing dailyTask creates the entry when the task has none yet, with number 0, so a claim
    // or a count needs no earlier progress on that task.
    if (p.claimTask > 0) save.dailyTask[p.claimTask].isClaimed = true;
    for (int32_t id : p.countTasks) {
        DailyTaskData& task = save.dailyTask[id];
        task.number = engine::SaturatingAdd(task.number, 1);
    }
    engine::Log::Info("Grants: paid \"%s\" (zeni %d, diamonds %d, fighters %zu)", grant.key.c_str(), p.zeni, p.diamond,
                      p.fighters.size());

    // The applied list keeps every pending key (the journal may fail to clear) and the newest others.
    std::vector<std::string> applied = AppliedKeys();
    applied.push_back(grant.key);
    size_t others = 0;
    std::vector<std::string> kept;
    // Walks from newest to oldest, so a repeated key keeps its newest place. The key being paid is
    // still in Pending and takes none of the 64 places: with 70 older settled keys, the 6 oldest
    // go and 65 remain.
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
        if (std::find(kept.begin(), kept.end(), *it) != kept.end()) continue;
        if (!IsPending(*it)) {
            // Goes on instead of stopping, because a key that is still pending may lie further
            // back and has to be kept.
            if (others == kAppliedKept) continue;
            ++others;
        }
        kept.push_back(*it);
    }
    // Back to oldest first, as the next call expects.
    std::reverse(kept.begin(), kept.end());

    SaveProfile& profile = SaveProfile::Current();
    profile.Prefs().SetString(kAppliedKey, nlohmann::ordered_json(kept).dump());
    profile.Prefs().SetString(DataManager::kSaveKey, save.ToJson());
    // Payment and key in one write of the store: both or neither.
    if (!profile.FlushPrefs()) {
        engine::Log::Error("Grants: \"%s\" paid but the progress record was not written; kept pending",
                           grant.key.c_str());
        return false;
    }
    // Tracked as the purchases are, once the unlock is on disk.
    if (TrackingManager* tracking = TrackingManager::Peek())
        for (const std::string& name : unlocked) tracking->TrackEvent("UNLOCK_FIGHTER", "Name", name);
    return true;
}

void GrantJournal::Clear(const std::string& key) {
    auto& pending = mSaveData.Pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const PendingGrant& g) { return g.key == key; }),
                  pending.end());
}

void GrantJournal::ApplyPending() {
    if (mSaveData.Pending.empty()) return;
    const std::vector<std::string> applied = AppliedKeys();
    // Iterates over a copy because Clear erases from the live list inside the loop.
    const std::vector<PendingGrant> pending = mSaveData.Pending;
    bool changed = false;
    for (const PendingGrant& g : pending) {
        const bool paid = std::find(applied.begin(), applied.end(), g.key) != applied.end();
        if (!paid) {
            engine::Log::Info("Grants: paying \"%s\", left pending by the last run", g.key.c_str());
            // A grant that is unsound or whose payment was not stored stays in Pending and is
            // looked at again at the next start.
            if (!PayloadSound(g.payload) || !Pay(g)) continue;
        }
        Clear(g.key);
        changed = true;
    }
    // One save covers all cleared grants. If it fails, their keys are already in the applied list,
    // so the next start only clears them.
    if (changed) (void)SaveGameManager::I()->Save(true, false);
}

}  // namespace kestrix
