/*
 * Turns the bytes moved and the clock into a consistent set of elapsed, remaining and total
 * seconds, and writes them to the time column. Both the estimate and the finish set the total
 * first and then pass through AdvanceTimes, which settles the other figures. All state is in the
 * caller's TransferFigures.
 */
#include "yapp/transfer_times.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "yapp/frames.h"

namespace yapp {
namespace {

// An estimate beyond this says only that the end is far off; it keeps the
// arithmetic whole for any announced size.
constexpr double kFarOff = 1e9;

}  // namespace

void EstimateTimes(core::TransferFigures& x, double now, std::int64_t total) {
  const double seconds = now - x.RateStart;
  x.BytesPerSec = RateOf(x.BytesDone, seconds);
  if (x.BytesDone >= total) {
    x.TotalTime = 0;  // the elapsed time, below
  } else if (x.BytesPerSec > 0) {
    // With 1000 of 3000 bytes moved in 10 s, 20 s remain. At 110.5 the end is ceil(130.5) = 131,
    // so a start at 100 gives a total of 31.
    const double to_go = static_cast<double>(total - x.BytesDone) * seconds /
                         static_cast<double>(x.BytesDone);
    const double end = std::ceil(now + std::min(to_go, kFarOff));
    x.TotalTime = static_cast<std::int64_t>(end) - x.XferStart;
  }
  AdvanceTimes(x, now);
}

void AdvanceTimes(core::TransferFigures& x, double now) {
  x.Elapsed = static_cast<long>(std::floor(now)) - x.XferStart;
  // Raised before the subtraction below, so the time to go cannot turn negative.
  x.TotalTime = std::max<std::int64_t>(x.TotalTime, x.Elapsed);
  x.TimeToEnd = x.TotalTime - x.Elapsed;
}

void FinishTimes(core::TransferFigures& x, double now) {
  x.TotalTime = 0;
  AdvanceTimes(x, now);
}

void ShowTimes(TransferView& view, const core::TransferFigures& x) {
  view.D2TimeShow(kRowStartAt, core::TimeText(static_cast<double>(x.XferStart)));
  view.D2TimeShow(kRowElapsed, core::FormatElapsed(x.Elapsed));
  // Nothing left to move counts as an estimate too, so a transfer too short for a rate still shows
  // its times.
  const bool estimated = x.BytesPerSec > 0 || x.BytesLeft <= 0;
  const auto shown = [estimated](std::int64_t seconds) {
    return estimated ? core::FormatElapsed(static_cast<long>(seconds)) : std::string(8, ' ');
  };
  view.D2TimeShow(kRowToEnd, shown(x.TimeToEnd));
  view.D2TimeShow(kRowTotal, shown(x.TotalTime));
  view.D2TimeShow(kRowEndAt, estimated ? core::TimeText(static_cast<double>(x.XferStart +
                                                                             x.TotalTime))
                                       : std::string(8, ' '));
}

}  // namespace yapp
