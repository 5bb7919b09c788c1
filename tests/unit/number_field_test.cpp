#include "core/number_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::NumberFault;

TEST(NumberFieldTest, WholeNumbersInRange) {
  const core::NumberRange tries{1, 999, false};
  struct Case {
    std::string text;
    double value;
    NumberFault fault;
  } cases[] = {
      {"3", 3, NumberFault::kNone},
      {"  12  ", 12, NumberFault::kNone},
      {" 1", 1, NumberFault::kNone},  // as the program writes a number back
      {"+7", 7, NumberFault::kNone},
      {"3.0", 3, NumberFault::kNone},
      {"999", 999, NumberFault::kNone},
      {"", 0, NumberFault::kEmpty},
      {"   ", 0, NumberFault::kEmpty},
      {"abc", 0, NumberFault::kNotANumber},
      {"3x", 0, NumberFault::kNotANumber},
      {"1 2", 0, NumberFault::kNotANumber},
      {"-", 0, NumberFault::kNotANumber},
      {".", 0, NumberFault::kNotANumber},
      {"1e3", 0, NumberFault::kNotANumber},
      {"0x10", 0, NumberFault::kNotANumber},
      {"2.5", 0, NumberFault::kNotWhole},
      {"0", 0, NumberFault::kOutOfRange},
      {"-5", 0, NumberFault::kOutOfRange},
      {"1000", 0, NumberFault::kOutOfRange},
      {"3000000000", 0, NumberFault::kOutOfRange},
      {"-3000000000", 0, NumberFault::kOutOfRange},
      {std::string(400, '9'), 0, NumberFault::kOutOfRange},
  };
  for (const auto& c : cases) {
    const auto n = core::ParseFieldNumber(c.text, tries);
    EXPECT_EQ(n.fault, c.fault) << '"' << c.text << '"';
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberFieldTest, FractionsWhereTheFieldTakesThem) {
  const core::NumberRange minutes{0, 1440, true};
  EXPECT_EQ(core::ParseFieldNumber("0.5", minutes).value, 0.5);
  EXPECT_EQ(core::ParseFieldNumber(".25", minutes).value, 0.25);
  EXPECT_EQ(core::ParseFieldNumber("-0", minutes).value, 0);
  EXPECT_EQ(core::ParseFieldNumber("-0.5", minutes).fault, NumberFault::kOutOfRange);
  EXPECT_EQ(core::ParseFieldNumber("1440.1", minutes).fault, NumberFault::kOutOfRange);
}

TEST(NumberFieldTest, RefusalsSayWhatTheFieldTakes) {
  const core::NumberRange port{1, 65535, false};
  EXPECT_EQ(core::NumberFaultText(NumberFault::kNotANumber, port, false), "is not a number");
  EXPECT_EQ(core::NumberFaultText(NumberFault::kOutOfRange, port, false),
            "must be a whole number from 1 to 65535");
  EXPECT_EQ(core::NumberFaultText(NumberFault::kNotWhole, port, true),
            "deve essere un numero intero da 1 a 65535");
  EXPECT_EQ(core::NumberFaultText(NumberFault::kOutOfRange, {0, 1440, true}, false),
            "must be from 0 to 1440");
}

}  // namespace
