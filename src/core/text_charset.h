// Which character set the received text is in: settings line 20, one of the
// reserved lines, so a file that has "NOT" there (every file written before)
// keeps code page 437.
#pragma once

#include <string>

#include "core/settings.h"
#include "ui/application.h"
#include "ui/charset.h"

namespace core {

inline constexpr int kCharsetLine = 20;

ui::Charset TextCharset(const Settings& s);
// What line 20 holds for `charset`; code page 437 stays "NOT".
const char* CharsetSettingValue(ui::Charset charset);

// Text typed for the BBS is held as the keys give it (a UTF-8 text box) and
// goes out in its set. As a key_press handler: a character that set has no
// byte for is swallowed (`key` set to 0) with a beep.
void RefuseUnwritable(int& key, const Settings& s, ui::Application& ui);
// The text of such a box as the BBS reads it.
std::string ForBbs(const std::string& typed, const Settings& s);

}  // namespace core
