/*
 * Builds the wording stations send from templates. FillText copies a template in one pass,
 * swapping known {key} marks for values, and AsLines turns its bars into carriage returns.
 */
#include "sim/air/station_texts.h"

namespace sim {

std::string FillText(std::string_view text, std::initializer_list<TextVar> vars) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    if (text[pos] == '{') {
      for (const auto& [key, value] : vars) {
        const std::size_t close = pos + 1 + key.size();
        if (close < text.size() && text[close] == '}' && text.substr(pos + 1, key.size()) == key) {
          out += value;
          // The scan resumes after the closing brace and never rereads the value, so a name that
          // itself contains {user} comes out as typed.
          pos = close + 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

std::string FillText(std::string_view text, std::string_view bbs, std::string_view user,
                     const TextArgs& args) {
  return FillText(text, {{"bbs", bbs},
                         {"user", user},
                         {"name", args.name},
                         {"command", args.command},
                         {"bytes", args.bytes},
                         {"rate", args.rate}});
}

std::string AsLines(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '|') c = '\r';
  out += '\r';
  return out;
}

}  // namespace sim
