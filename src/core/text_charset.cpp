#include "core/text_charset.h"

#include "core/text.h"

namespace core {

ui::Charset TextCharset(const Settings& s) {
  // Case and trailing blanks do not count: "utf-8 " gives UTF-8.
  const std::string value = ToUpper(TrimRight(s[kCharsetLine]));
  if (value == "ISO-8859-1") return ui::Charset::kLatin1;
  if (value == "UTF-8") return ui::Charset::kUtf8;
  return ui::Charset::kCp437;
}

void RefuseUnwritable(int& key, const Settings& s, ui::Application& ui) {
  // Codes below 0x80, negative ones too, pass unchecked.
  if (key < 0x80 || ui::CanEncode(static_cast<char32_t>(key), TextCharset(s))) return;
  ui.Beep();
  key = 0;
}

std::string ForBbs(const std::string& typed, const Settings& s) {
  return ui::EncodeTyped(typed, TextCharset(s));
}

const char* CharsetSettingValue(ui::Charset charset) {
  switch (charset) {
    case ui::Charset::kLatin1: return "ISO-8859-1";
    case ui::Charset::kUtf8: return "UTF-8";
    case ui::Charset::kCp437: break;
  }
  return "NOT";
}

}  // namespace core
