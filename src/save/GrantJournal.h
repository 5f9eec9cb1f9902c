#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// What one grant pays into the progress record.
struct GrantPayload {
    int32_t zeni = 0;
    int32_t diamond = 0;
    std::vector<std::string> fighters;  ///< unlocked at no cost; one already owned is skipped
    int32_t claimTask = 0;              ///< a daily task id marked claimed with the payment (0: none)
    std::vector<int32_t> countTasks;    ///< daily task ids counted one each with the payment
};

/// A grant recorded in the save file and not yet known to be paid.
struct PendingGrant {
    std::string key;
    GrantPayload payload;
};

enum class GrantResult {
    Paid,            ///< recorded, paid and cleared (or left pending for the next start, see Grant)
    AlreadyGranted,  ///< this key was granted before: nothing paid
    Refused,         ///< bad payload or the save file could not record it: nothing paid
};

/// Pays rewards exactly once across the two stores (the save file and the progress record
/// in the preferences store). A grant is written to the save file first under a unique key
/// ("grant_journal"), then paid into the progress record together with its key in the
/// applied list ("GRANTS_APPLIED", the same preferences write), then cleared from the save
/// file. At start ApplyPending finishes whatever a crash interrupted: a pending grant whose
/// key is applied is only cleared, any other is paid. A key seen again pays nothing.
class GrantJournal : public engine::Singleton<GrantJournal>, public ISaveData {
public:
    static constexpr const char* kSaveName = "grant_journal";
    static constexpr const char* kAppliedKey = "GRANTS_APPLIED";
    /// Applied keys remembered beyond the pending ones (the oldest go first).
    static constexpr size_t kAppliedKept = 64;

    struct SaveData {
        int32_t SAVE_VERSION = 1;
        std::vector<PendingGrant> Pending;
        int64_t NextSerial = 1;  ///< for grants with no natural key (a spin)
    };
    SaveData mSaveData;

    [[nodiscard]] std::string GetData() override;
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;

    /// Records, pays and clears `key`. Changes the caller made to other save-file records
    /// before the call are written with the record, in the same file write. When the
    /// progress record cannot be written the grant stays pending and is paid at the next start.
    GrantResult Grant(const std::string& key, const GrantPayload& payload);
    /// Records a grant owed but paid later (a spin's prize while the wheel turns): Settle pays it, or
    /// the next start does. False when refused or the key is known.
    bool Record(const std::string& key, const GrantPayload& payload);
    /// Pays the pending grant `key` (with `finalPayload` instead of the recorded one when given and
    /// sound: a doubled prize) and clears it. False when no such grant is pending.
    bool Settle(const std::string& key, const GrantPayload* finalPayload = nullptr);
    /// Finishes every pending grant (start-up, after the save file loaded).
    void ApplyPending();
    /// The key is pending or applied.
    [[nodiscard]] bool IsGranted(const std::string& key) const;
    /// A fresh key "prefix:N" (N counts up; saved with the next grant).
    [[nodiscard]] std::string NewKey(const std::string& prefix);

    /// Where Grant stops, as if the process died there (tests).
    enum class Stop { None, AfterRecord, AfterPay };
    static void SetStopForTests(Stop stop);

private:
    [[nodiscard]] bool IsPending(const std::string& key) const;
    [[nodiscard]] std::vector<std::string> AppliedKeys() const;
    /// Pays into the progress record and stores it with `key` applied; false when the store failed.
    bool Pay(const PendingGrant& grant);
    void Clear(const std::string& key);
};

KX_RECORD(GrantPayload, zeni, diamond, fighters, claimTask, countTasks)
KX_RECORD(PendingGrant, key, payload)
KX_RECORD(GrantJournal::SaveData, SAVE_VERSION, Pending, NextSerial)

}  // namespace kestrix
