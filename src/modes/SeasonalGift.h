#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix {

/// The seasonal gift: the fighters sold as the seasonal gift (price NOEL_GIFT), given once from the
/// date the "noel_gift" record fixes at the first start (a day after it). The record is only read.
/// Paid through the grant journal, so a second press or a restart mid-claim pays once.
class SeasonalGift {
public:
    /// IDs of the seasonal fighters, in table order.
    [[nodiscard]] static std::vector<int32_t> Fighters();
    /// The seasonal fighters the player does not own yet.
    [[nodiscard]] static std::vector<int32_t> LockedFighters();
    /// The instant (UTC micros) the gift opens; false when the record's date cannot be read.
    [[nodiscard]] static bool OpensAt(int64_t& utcMicros);
    /// Opened by the date and something left to give.
    [[nodiscard]] static bool CanClaim();
    /// Gives every locked seasonal fighter once; the message to show ("" when nothing was given).
    static std::string Claim();
    /// "Opens on YYYY-MM-DD HH:MM UTC", "" once open.
    [[nodiscard]] static std::string OpensText();
};

}  // namespace kestrix
