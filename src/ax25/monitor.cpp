/*
 * Builds the monitor's text for one decoded frame, with no state kept between calls. MonitorLines
 * joins the header, an optional stamp and the cleaned information field; MonitorHeader gets the
 * kind in angle brackets from MonitorKind.
 */
#include "ax25/monitor.h"

namespace ax25 {

std::string MonitorKind(const Frame& f) {
  const std::string nr = std::to_string(f.nr);
  switch (f.type) {
    case FrameType::kI:
      return "I R" + nr + " S" + std::to_string(f.ns);
    case FrameType::kRR:
      return "RR " + nr;
    case FrameType::kRNR:
      return "RNR " + nr;
    case FrameType::kREJ:
      return "REJ " + nr;
    case FrameType::kSREJ:
      return "SREJ " + nr;
    case FrameType::kSABM:
      return "C";
    case FrameType::kSABME:
      return "SABME";
    case FrameType::kDISC:
      return "D";
    case FrameType::kDM:
      return "DM";
    case FrameType::kUA:
      return "UA";
    case FrameType::kFRMR:
      return "FRMR";
    case FrameType::kUI:
      return "UI";
    case FrameType::kXID:
      return "XID";
    case FrameType::kTEST:
      return "TEST";
  }
  return "?";
}

std::string MonitorHeader(const Frame& f, bool path) {
  std::string out = f.src.Text() + ">" + f.dest.Text();
  if (path) {
    // Starting at size() matches no index, so a path nobody has repeated gets no star; flags 1, 1,
    // 0 put it after the second.
    std::size_t last = f.digis.size();  // the last digipeater that has repeated it
    for (std::size_t i = 0; i < f.digis.size(); ++i)
      if (f.digis[i].flag) last = i;
    for (std::size_t i = 0; i < f.digis.size(); ++i)
      out += "," + f.digis[i].Text() + (i == last ? "*" : "");
  }
  return out + " <" + MonitorKind(f) + ">";
}

std::string MonitorText(std::string_view info) {
  std::string out;
  out.reserve(info.size() + 8);
  char previous = 0;
  for (char c : info) {
    const auto byte = static_cast<unsigned char>(c);
    // previous starts at 0, so a leading LF ends a line too; CR LF gives one CR, LF LF two.
    if (c == '\r' || (c == '\n' && previous != '\r')) {
      out += '\r';
    } else if (c == '\n') {
      // the LF of a CR LF
    } else if (byte < 32 || byte == 127) {
      out += '^';
      // Flipping bit 6 turns 0x01 into A and 0x7F into ?.
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += c;
    }
    previous = c;
  }
  // Adds no second CR when the text already ends in one.
  if (!out.empty() && out.back() != '\r') out += '\r';
  return out;
}

std::string MonitorLines(const Frame& f, bool path, std::string_view stamp) {
  std::string out = MonitorHeader(f, path);
  if (!stamp.empty()) {
    out += " [";
    out += stamp;
    out += "]";
  }
  if (!MonitorShowsInfo(f)) return out + "\r";
  return out + ":\r" + MonitorText(f.info);
}

}  // namespace ax25
