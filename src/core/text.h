// Text helpers shared by every module.
#pragma once

#include <string>
#include <string_view>

#include "core/clock.h"

namespace core {

// A number as the program writes it: one blank before a value that is not
// negative ("2" -> " 2", -2 -> "-2"); whole values without a fraction.
std::string NumberText(double value);
// The value of the leading decimal number: leading blanks skipped, an optional
// sign, digits, a fraction and an exponent, stopping at the first character
// that cannot continue it; 0 when there is none.
double NumericValue(std::string_view text);
// Whole seconds below 100 hours as hh:mm:ss.
std::string FormatElapsed(long seconds);
// The time of day of a clock value (any number of days on) as hh:mm:ss.
std::string TimeText(double clock_seconds);
// mm-dd-yyyy.
std::string DateText(const CivilDate& date);

std::string ToUpper(std::string_view text);
// Equal without regard to case, as DOS names and device names compare.
bool EqualNoCase(std::string_view a, std::string_view b);
std::string TrimRight(std::string_view text);
// A line of a file as it is listed on screen: each tab becomes the blanks up
// to the next column that is a multiple of 8.
std::string ExpandTabs(std::string_view line);
// The text padded with blanks or cut to exactly `width` characters.
std::string FitWidth(std::string_view text, std::size_t width);

}  // namespace core
