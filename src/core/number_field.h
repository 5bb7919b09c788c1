// Numbers typed into the fields of the forms (and the count lines of the
// password files): one parser, so every field takes the same forms, refuses
// the same mistakes and words its refusal alike.
//
// A field holds blanks, an optional sign, digits with an optional fraction
// (only where the field allows one), and blanks: nothing else. The value is
// checked against the field's range before it is converted, so no text can
// give a value the field's type cannot hold, and nothing out of range is
// quietly moved into it.
#pragma once

#include <string>
#include <string_view>

namespace core {

struct NumberRange {
  double lowest = 0;
  double highest = 0;
  bool fraction = false;  // "0.5" is a value of the field
};

enum class NumberFault {
  kNone,
  kEmpty,       // nothing but blanks; the caller decides what that means
  kNotANumber,  // anything else than the forms above
  kNotWhole,    // a fraction in a field of whole numbers
  kOutOfRange,
};

struct FieldNumber {
  double value = 0;  // in range when fault is kNone, else 0
  NumberFault fault = NumberFault::kNone;
  bool ok() const { return fault == NumberFault::kNone; }
  // The value of a field of whole numbers (range within int).
  int whole() const { return static_cast<int>(value); }
};

FieldNumber ParseFieldNumber(std::string_view text, const NumberRange& range);

// Why a text was refused, as a phrase to follow the field's name:
// "is not a number", "must be a whole number from 1 to 999", "must be from 0 to 1440".
std::string NumberFaultText(NumberFault fault, const NumberRange& range, bool italian);

}  // namespace core
