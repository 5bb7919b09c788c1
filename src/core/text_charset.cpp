/*
 * Translates between a settings line and the character set it names. Reading ignores case and
 * trailing blanks, and a value that is not recognised falls back to code page 437.
 */
#include "core/text_charset.h"

#include "core/text.h"

namespace core {

ui::Charset TextCharset(const Settings& s) {
  const std::string value = ToUpper(TrimRight(s[kCharsetLine]));
  if (value == "ISO-8859-1") return ui::Charset::kLatin1;
  if (value == "UTF-8") return ui::Charset::kUtf8;
  return ui::Charset::kCp437;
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
