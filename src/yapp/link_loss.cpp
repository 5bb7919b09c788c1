#include "yapp/link_loss.h"

namespace yapp {
namespace {

constexpr std::string_view kDisconnected = "*** DISCONNECTED";
constexpr std::string_view kLinkReset = "*** LINK RESET";

// Where the report `rx` ends with begins; npos when it ends with none.
std::size_t EndingReportAt(std::string_view rx) {
  if (rx.ends_with("cmd:")) rx.remove_suffix(4);
  while (!rx.empty() && (rx.back() == '\r' || rx.back() == '\n')) rx.remove_suffix(1);
  for (const std::string_view report : {kDisconnected, kLinkReset})
    if (rx.ends_with(report)) return rx.size() - report.size();
  return std::string_view::npos;
}

// Where a "*** DISCONNECTED" begins that has the TNC's report of a new link
// after it (past line ends and the prompt); npos when none has.
std::size_t ReconnectAt(std::string_view rx) {
  for (auto at = rx.find(kDisconnected); at != std::string_view::npos;
       at = rx.find(kDisconnected, at + 1)) {
    std::string_view rest = rx.substr(at + kDisconnected.size());
    while (rest.starts_with('\r') || rest.starts_with('\n') || rest.starts_with("cmd:"))
      rest.remove_prefix(rest.starts_with('c') ? 4 : 1);
    if (rest.starts_with("*** CONNECT")) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool EndsWithDisconnectReport(std::string_view rx) {
  return EndingReportAt(rx) != std::string_view::npos;
}

bool LinkLossWatch::Lost(std::string_view rx, double now, Carries carries) {
  if (const std::size_t at =
          carries == Carries::kReplies ? ReconnectAt(rx) : std::string_view::npos;
      at != std::string_view::npos) {
    reports_at_ = at;
    return true;
  }
  const std::size_t at = EndingReportAt(rx);
  if (at == std::string_view::npos) {
    since_ = -1;
    return false;
  }
  if (since_ < 0 || rx.size() != size_) {
    size_ = rx.size();
    since_ = now;
  }
  reports_at_ = at;
  return now - since_ >= kQuietSeconds;
}

}  // namespace yapp
