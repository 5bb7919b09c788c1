// Code page 437, the PC's character set: every byte received from the TNC or
// printed into a picture area is one of these 256 characters on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// The Unicode character that shows byte `b`. The control range 0-31 and 127
// show the PC's graphic symbols (smileys, arrows, the house), as on the PC
// screen; nothing maps to a control character of the terminal.
char32_t Cp437ToUnicode(std::uint8_t b);

// Each byte of `bytes` as its character.
std::wstring Cp437ToWide(std::string_view bytes);

// The byte that shows `c`, or -1 when code page 437 has no such character.
// Printable ASCII maps to itself.
int UnicodeToCp437(char32_t c);

// A caption or a list entry: UTF-8, where a byte that does not begin a valid
// sequence stands for its code page 437 character, so no text is unreadable.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace ui
