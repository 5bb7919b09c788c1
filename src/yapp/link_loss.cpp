#include "yapp/link_loss.h"

namespace yapp {

bool EndsWithDisconnectReport(std::string_view rx) {
  if (rx.ends_with("cmd:")) rx.remove_suffix(4);
  while (!rx.empty() && (rx.back() == '\r' || rx.back() == '\n')) rx.remove_suffix(1);
  return rx.ends_with("*** DISCONNECTED") || rx.ends_with("*** LINK RESET");
}

bool LinkLossWatch::Lost(std::string_view rx, double now) {
  if (!EndsWithDisconnectReport(rx)) {
    since_ = -1;
    return false;
  }
  if (since_ < 0 || rx.size() != size_) {
    size_ = rx.size();
    since_ = now;
  }
  return now - since_ >= kQuietSeconds;
}

}  // namespace yapp
