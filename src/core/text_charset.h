// Which character set the received text is in: settings line 20, one of the
// reserved lines, so a file that has "NOT" there (every file written before)
// keeps code page 437.
#pragma once

#include <string>

#include "core/settings.h"
#include "ui/charset.h"

namespace core {

inline constexpr int kCharsetLine = 20;

ui::Charset TextCharset(const Settings& s);
// What line 20 holds for `charset`; code page 437 stays "NOT".
const char* CharsetSettingValue(ui::Charset charset);

}  // namespace core
