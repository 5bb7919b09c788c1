/*
 * Text helpers for the transfer window: one pads on the left to a column width, the other masks
 * unprintable bytes.
 */
#include "yapp/transfer_view.h"

namespace yapp {

std::string RightAligned(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string BbsLine(std::string_view line) {
  std::string shown;
  for (char c : line) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown;
}

}  // namespace yapp
