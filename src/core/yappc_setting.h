// Whether YAPP downloads in the FBB modes ask for checksummed blocks (YAPPC)
// and uploads offer them: settings line 21, one of the reserved lines, so a
// file that has "NOT" there (every file written before) has YAPPC on.
#pragma once

#include "core/settings.h"

namespace core {

inline constexpr int kYappcLine = 21;
// What line 21 holds when YAPPC is turned off.
inline constexpr const char* kYappcOff = "OFF";

bool YappcOn(const Settings& s);
// What line 21 holds for `on`: on stays "NOT".
inline const char* YappcSettingValue(bool on) {
  return on ? "NOT" : kYappcOff;
}

}  // namespace core
