// The simulated stations' texts: placeholders filled in and "|" turned into
// line ends.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sim {

using TextVar = std::pair<std::string_view, std::string_view>;

// `text` with each {key} of `vars` replaced; other braces stay as they are.
std::string FillText(std::string_view text, std::initializer_list<TextVar> vars);

// What a BBS text's placeholders stand for, besides {bbs} and {user}.
struct TextArgs {
  std::string_view name = {};     // {name}
  std::string_view command = {};  // {command}
  std::string_view bytes = {};    // {bytes}
  std::string_view rate = {};     // {rate}
};
std::string FillText(std::string_view text, std::string_view bbs, std::string_view user,
                     const TextArgs& args);

// The text as lines a station sends: every "|" and the end become CR.
std::string AsLines(std::string_view text);

}  // namespace sim
