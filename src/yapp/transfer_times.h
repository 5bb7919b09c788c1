// The times a transfer shows while its data moves, kept in agreement with
// each other: Elapsed is the time since the data began, the total is the
// elapsed time and the time still to go, and the end is the start and the
// total. The estimate is made when a block has moved; between blocks the
// time to go counts down, and a transfer slower than its estimate pushes the
// total on, so it is never below the elapsed time.
#pragma once

#include <cstdint>

#include "core/yapp_shared.h"
#include "yapp/transfer_view.h"

namespace yapp {

// A block has moved, `now` on the clock, of a transfer of `total` bytes:
// the rate from the time with its fraction (none within the first second),
// and from it TotalTime, the whole seconds from XferStart to the end the
// rate promises; then AdvanceTimes. With every byte moved the total is the
// elapsed time.
void EstimateTimes(core::TransferFigures& x, double now, std::int64_t total);
// Time has passed: Elapsed, whole seconds since XferStart; TotalTime at
// least Elapsed; TimeToEnd what is left of the total.
void AdvanceTimes(core::TransferFigures& x, double now);
// The transfer has ended at `now`: the total is the elapsed time.
void FinishTimes(core::TransferFigures& x, double now);
// The time column: the start of the data, Elapsed, To end, Total and the
// end; the last three blank while there is no estimate yet.
void ShowTimes(TransferView& view, const core::TransferFigures& x);

}  // namespace yapp
