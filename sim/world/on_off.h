// The on/off values of the world file and the BBS settings.
#pragma once

#include <optional>
#include <string_view>

#include "core/text.h"

namespace sim {

// ON, YES, TRUE, 1 and OFF, NO, FALSE, 0 in any case; nothing for anything else.
inline std::optional<bool> ParseOnOff(std::string_view text) {
  const std::string v = core::ToUpper(text);
  if (v == "ON" || v == "YES" || v == "TRUE" || v == "1") return true;
  if (v == "OFF" || v == "NO" || v == "FALSE" || v == "0") return false;
  return std::nullopt;
}

}  // namespace sim
