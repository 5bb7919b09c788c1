#include "core/number_field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The range's bounds as they are typed: "0.5", "65535".
std::string BoundText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

FieldNumber ParseFieldNumber(std::string_view text, const NumberRange& range) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {0, NumberFault::kEmpty};
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);

  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  bool has_fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      if (text[i] != '0') has_fraction = true;
      ++i, ++digits;
    }
  }
  if (digits == 0 || i != text.size()) return {0, NumberFault::kNotANumber};

  // Only digits, a sign and a point are left: strtod cannot stop short, and a
  // run of digits too long for a double gives infinity, which is out of range.
  const double v = std::strtod(std::string(text).c_str(), nullptr);
  if (has_fraction && !range.fraction) return {0, NumberFault::kNotWhole};
  if (!std::isfinite(v) || v < range.lowest || v > range.highest)
    return {0, NumberFault::kOutOfRange};
  return {v == 0 ? 0 : v, NumberFault::kNone};
}

std::string NumberFaultText(NumberFault fault, const NumberRange& range, bool italian) {
  const std::string span =
      BoundText(range.lowest) + (italian ? " a " : " to ") + BoundText(range.highest);
  switch (fault) {
    case NumberFault::kNone:
      return {};
    case NumberFault::kEmpty:
    case NumberFault::kNotANumber:
      return italian ? "non \u00e8 un numero" : "is not a number";
    case NumberFault::kNotWhole:
    case NumberFault::kOutOfRange:
      break;
  }
  if (range.fraction) return (italian ? "deve essere da " : "must be from ") + span;
  return (italian ? "deve essere un numero intero da " : "must be a whole number from ") + span;
}

}  // namespace core
