/*
 * Checks the text helpers, the item reader and the clocks, mostly by comparing results with
 * literal values. The text helpers are called directly with edge cases such as empty, overlong and
 * overflowing input. The reader is drained from a string stream until it has no more items. The
 * virtual clock is stepped by the pause functions across midnight, so its times can be compared
 * exactly, while the system clock really sleeps and is held only to a lower bound.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/clock.h"
#include "core/item_reader.h"

namespace {

TEST(TextTest, NumberTextPutsABlankBeforeNonNegativeValues) {
  EXPECT_EQ(core::NumberText(2), " 2");
  EXPECT_EQ(core::NumberText(0), " 0");
  EXPECT_EQ(core::NumberText(-2), "-2");
  EXPECT_EQ(core::NumberText(180), " 180");
  EXPECT_EQ(core::NumberText(1.5), " 1.5");
}

// Leading blanks are skipped and the longest valid number is taken, so "7e" gives 7 without its
// unfinished exponent. Text with no number gives 0, and so does one too large for a double, such
// as "1e999".
TEST(TextTest, NumericValueOfTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"180", 180}, {"  300", 300}, {"2048k", 2048}, {"0.9", 0.9}, {"-0.5", -0.5},
               {"abc", 0},   {"", 0},        {"-", 0},        {".5x", 0.5}, {"1e3", 1000},
               {"7e", 7},    {"12 34", 12},  {"+4", 4},       {"COM1:", 0}, {"1e999", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(core::NumericValue(c.text), c.value) << c.text;
}

TEST(TextTest, TimeTexts) {
  EXPECT_EQ(core::FormatElapsed(0), "00:00:00");
  EXPECT_EQ(core::FormatElapsed(3725), "01:02:05");
  // Elapsed hours do not wrap at a day: 359999 = 99 * 3600 + 59 * 60 + 59.
  EXPECT_EQ(core::FormatElapsed(359999), "99:59:59");
  // One day is taken off and the fraction dropped: 86461.7 becomes 61 whole seconds.
  EXPECT_EQ(core::TimeText(86400 + 61.7), "00:01:01");  // the time of day past midnight
  EXPECT_EQ(core::DateText({2026, 3, 7}), "03-07-2026");
  EXPECT_EQ(core::FitWidth("NOPWD", 8), "NOPWD   ");
  EXPECT_EQ(core::FitWidth("TOOLONGNAME", 8), "TOOLONGN");
}

TEST(TextTest, EqualNoCase) {
  EXPECT_TRUE(core::EqualNoCase("sim:", "SIM:"));
  EXPECT_TRUE(core::EqualNoCase("", ""));
  EXPECT_FALSE(core::EqualNoCase("COM1", "COM1:"));
  EXPECT_FALSE(core::EqualNoCase("COM1:", "COM2:"));
}

TEST(ItemReaderTest, ItemsEndAtCommasAndLineEnds) {
  // Quotes protect the comma inside them, and what follows the closing quote up to the next comma
  // is dropped. The blank line counts as one empty item, and the last item needs no line end.
  std::istringstream in("c N0BBS, \"a, b\" tail,x\r\n\r\nlast");
  core::ItemReader r(in);
  std::vector<std::string> items;
  while (auto item = r.Next()) items.push_back(*item);
  EXPECT_EQ(items, (std::vector<std::string>{"c N0BBS", "a, b", "x", "", "last"}));
}

TEST(ClockTest, VirtualPausesAreExactAndRunWhatIsDue) {
  core::VirtualClock clock(86399.5, {2026, 12, 31});
  std::vector<double> seen;
  // Due after the quarter pause ends at .75 but within the next one, so the callback must see its
  // own due time and not the end of that pause.
  clock.At(86399.9, [&] { seen.push_back(clock.Now()); });
  core::QuarterPause(clock);
  EXPECT_DOUBLE_EQ(clock.Now(), 86399.75);
  core::NextSecondPause(clock);
  EXPECT_DOUBLE_EQ(clock.Now(), 86400.0);  // the clock goes on past midnight
  EXPECT_EQ(seen, std::vector<double>{86399.9});
  EXPECT_EQ(clock.WholeSeconds(), 86400);
  EXPECT_DOUBLE_EQ(clock.TimeOfDay(), 0);
  EXPECT_EQ(core::DateText(clock.Today()), "01-01-2027");
  core::TenthPause(clock);
  EXPECT_NEAR(clock.Now(), 86400.1, 1e-9);
}

TEST(ClockTest, SystemClockSleepsForThePause) {
  core::SystemClock clock;
  int hooked = 0;
  clock.SetPauseHook([&] { ++hooked; });
  const double before = clock.Now();
  core::TenthPause(clock);
  const double slept = clock.Now() - before;
  // A sleep may overrun on a busy machine, so there is no upper bound.
  EXPECT_GE(slept, 0.1);
  EXPECT_EQ(hooked, 1);
}

// A tab gives at least one blank: after "abc" it adds five, but after eight characters it adds a
// full eight.
TEST(TextTest, TabsExpandToTheNextMultipleOfEight) {
  const std::pair<const char*, const char*> cases[] = {
      {"\tx", "        x"},
      {"abc\tx", "abc     x"},
      {"abcdefgh\tx", "abcdefgh        x"},
      {"a\t\tb", "a               b"},
      {"no tabs", "no tabs"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(core::ExpandTabs(in), out) << in;
}

}  // namespace
