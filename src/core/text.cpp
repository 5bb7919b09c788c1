/*
 * Converts numbers, times and dates to and from text and reshapes strings for display and
 * comparison. The functions keep no state and return new values. TimeText reduces a clock value to
 * one day and leaves the layout to FormatElapsed. Case and digit tests go through unsigned char,
 * because the C functions are undefined for negative char values.
 */
#include "core/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

std::string NumberText(double value) {
  char buf[64];
  // Whole values below 1e15 are written out in full, others with seven significant digits:
  // 1234567.89 becomes " 1234568".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
  } else {
    std::snprintf(buf, sizeof buf, "%.7g", value);
  }
  std::string s = buf;
  // Negative zero, or a value printed as such, must not show a sign; it comes out as " 0".
  if (s == "-0") s = "0";
  return value >= 0 || s == "0" ? " " + s : s;
}

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  // A lone sign or point is no number, whereas ".5" and "5." both are.
  if (!digits) return 0;
  // An exponent counts only when digits follow it.
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Scans ahead with its own index so that an "e" without digits is left out: "2e+" is 2.
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) &&
             exponent.size() < 6)
        exponent += text[j++];
      number += exponent;
    }
  }
  const double v = std::strtod(number.c_str(), nullptr);
  // An exponent too large for a double gives infinity, which becomes 0, as for "1e999".
  return std::isfinite(v) ? v : 0;
}

std::string FormatElapsed(long seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return buf;
}

std::string TimeText(double clock_seconds) {
  // Flooring comes first so that -0.5 counts as the second before midnight. The remainder keeps
  // its sign, so -1 needs a day added: 86399, or 23:59:59.
  long s = static_cast<long>(std::floor(clock_seconds)) % 86400;
  if (s < 0) s += 86400;
  return FormatElapsed(s);
}

std::string DateText(const CivilDate& date) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", date.month, date.day, date.year);
  return buf;
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string TrimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string FitWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string ExpandTabs(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    // The output size is the current column: after "ab" a tab adds 6 blanks, and at column 8 it
    // adds a full 8.
    if (c == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out += c;
  }
  return out;
}

}  // namespace core
