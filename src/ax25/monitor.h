// Frames heard, as a TNC2's monitor shows them: a header line
//
//   N0ABC>CQ,RELAY*,WIDE <UI>:
//
// (the source, the destination, with the path the digipeaters the frame has
// passed marked by "*" after the last of them, and the kind in a TNC2's short
// form), then the information field of I and UI frames. Nothing here knows
// who is asking: the TNC inside the program, the transcript and an AGW
// monitor feed it a decoded frame and say which parts they want.
#pragma once

#include <string>
#include <string_view>

#include "ax25/frame.h"

namespace ax25 {

// "UI", "C", "D", "UA", "DM", "RR 3", "RNR 3", "REJ 3", "I R2 S1", "FRMR", ...
std::string MonitorKind(const Frame& f);

// "N0ABC>CQ,RELAY*,WIDE <UI>"; without `path` only "N0ABC>CQ <UI>".
std::string MonitorHeader(const Frame& f, bool path = true);

// An information field made safe for a screen: every CR (or a lone LF) ends
// a line, an LF after a CR is dropped, other control characters show as ^A
// .. ^_ and ^?, and the text ends with a CR. Empty for an empty field.
std::string MonitorText(std::string_view info);

// The header line, with `stamp` (when not empty) in brackets after it and a
// colon when an information field follows, each line ended by a CR.
std::string MonitorLines(const Frame& f, bool path, std::string_view stamp);

// Whether a frame carries an information field the monitor shows.
inline bool MonitorShowsInfo(const Frame& f) {
  return (f.type == FrameType::kI || f.type == FrameType::kUI) && !f.info.empty();
}

}  // namespace ax25
