// The typing line, the sent-lines history and review mode.
#include <string>

#include "terminal_fixture.h"

namespace window_tests {
namespace {

using TypingTest = TerminalTest;

// Row 3 holds the newest sent line; older ones move up from there.
std::string History(ui::headless::Driver& d, int row) {
  return core::TrimRight(d.PictureRow("Skterm", "AreaTXBuf", row));
}

TEST_F(TypingTest, EnterSendsTheLineWithOneCrAndShowsItInTheSentLines) {
  Open();
  Sent();
  TypeLine("c N0BBS-1");
  EXPECT_EQ(Sent(), "c N0BBS-1\r");
  EXPECT_EQ(driver_.Text("Skterm", "AreaTX"), "");
  EXPECT_EQ(History(driver_, 3), "c N0BBS-1");
  TypeLine("b");
  EXPECT_EQ(Sent(), "b\r");  // no line break left over from the first
  EXPECT_EQ(History(driver_, 2), "c N0BBS-1");
  EXPECT_EQ(History(driver_, 3), "b");
  EXPECT_EQ(Row(17), "");  // only the TNC's echo shows in the receive area
}

TEST_F(TypingTest, CtrlZAndCtrlCGoOutInsideTheLine) {
  Open();
  Sent();
  // The literal is split because the c would otherwise be read as another hex digit of \x1a.
  TypeLine(
      "ab\x1a"
      "c\x03");
  EXPECT_EQ(Sent(),
            "ab\x1a"
            "c\x03\r");
}

TEST_F(TypingTest, NumberAndAtSignsAreTypedOnce) {
  Open();
  Sent();
  TypeLine("#1 @N0BBS");
  EXPECT_EQ(Sent(), "#1 @N0BBS\r");
}

TEST_F(TypingTest, CursorDownWalksBackFromTheNewestLineThroughAllNineSlots) {
  Open();
  for (int i = 1; i <= 10; ++i) TypeLine("line " + std::to_string(i));
  std::string recalled;
  for (int i = 0; i < 10; ++i) {
    Key(ui::kKeyDown);
    // Cuts off "line ", leaving the number; substr throws if the recalled text is shorter than
    // that.
    recalled += driver_.Text("Skterm", "AreaTX").substr(5) + " ";
  }
  EXPECT_EQ(recalled, "10 9 8 7 6 5 4 3 2 10 ");
  Sent();
  ASSERT_TRUE(driver_.Type("Skterm", "AreaTX", "\r"));
  driver_.Tick();
  EXPECT_EQ(Sent(), "line 10\r");
}

TEST_F(TypingTest, CursorUpWalksForwardFromTheOldest) {
  Open();
  for (int i = 1; i <= 3; ++i) TypeLine("l" + std::to_string(i));
  // Slots 0 to 5 are empty, then l1, l2, l3.
  std::string recalled;
  for (int i = 0; i < 9; ++i) {
    Key(ui::kKeyUp);
    // The brackets make empty slots countable: six empty, then the three lines typed.
    recalled += "[" + driver_.Text("Skterm", "AreaTX") + "]";
  }
  EXPECT_EQ(recalled, "[][][][][][][l1][l2][l3]");
}

using ReviewTest = TerminalTest;

TEST_F(ReviewTest, TheFirstPageShowsFreeSlotsAboveAFewLines) {
  Open();
  Receive("one\r\ntwo\r\nthree");
  ASSERT_TRUE(driver_.Click("Skterm", "ReviewLabel"));
  EXPECT_TRUE(driver_.Visible("Skterm", "AreaBU"));
  EXPECT_FALSE(driver_.Visible("Skterm", "AreaRX"));
  // Review narrows the sent lines from 80 columns to 56; leaving it must restore the width.
  EXPECT_EQ(Get<ui::Picture>("Skterm", "AreaTXBuf").rect().width, 56);
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), " Pg 0");
  EXPECT_EQ(Colour("ReviewLabel"), ui::kBlue);
  auto row = [&](int r) { return core::TrimRight(driver_.PictureRow("Skterm", "AreaBU", r)); };
  // LineBufferPos is 20: the top row is slot 3, a free slot; slot 20 is at the bottom.
  EXPECT_EQ(row(0), "");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(row(15), "one");
  EXPECT_EQ(row(16), "two");
  EXPECT_EQ(row(17), "three");
  const auto& area = Get<ui::Picture>("Skterm", "AreaBU");
  EXPECT_EQ(area.At(0, 17).fore, ui::kWhite);  // the line still being received
  EXPECT_EQ(area.At(0, 16).fore, ui::kYellow);
  // The snapshot stays while more arrives.
  Receive("\r\nfour\r\n");
  EXPECT_EQ(row(17), "three");
  Key(ui::kKeyEscape);
  EXPECT_FALSE(driver_.Visible("Skterm", "AreaBU"));
  EXPECT_TRUE(driver_.Visible("Skterm", "AreaRX"));
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), "Review");
  EXPECT_EQ(Colour("ReviewLabel"), ui::kRed);
  EXPECT_EQ(Get<ui::Picture>("Skterm", "AreaTXBuf").rect().width, 80);
  // Received while review was open: the hidden receive area went on filling.
  EXPECT_EQ(Row(16), "four");
}

TEST_F(ReviewTest, TenPageUpsCycleThroughTheNinePagesBackToTheNewest) {
  Open();
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "L" + std::to_string(i) + "\r\n";
  Receive(text);
  std::string pages, tops;
  // The row being filled and L200 back to L184 make up the newest page, so one page up starts at
  // L166 and two at L148. Ten pages of 18 rows cover the 180 slots, and the tenth press comes
  // round to page 0. The first press also opens review.
  for (int i = 0; i < 10; ++i) {
    Key(ui::kKeyPageUp);
    pages += driver_.Caption("Skterm", "ReviewLabel") + "|";
    tops += core::TrimRight(driver_.PictureRow("Skterm", "AreaBU", 0)) + " ";
  }
  EXPECT_EQ(pages, " Pg-1| Pg-2| Pg-3| Pg-4| Pg-5| Pg-6| Pg-7| Pg-8| Pg-9| Pg 0|");
  // The newest page ends with L200 and the empty row being filled; each
  // older page starts 18 lines earlier.
  EXPECT_EQ(tops.substr(0, 10), "L166 L148 ");
  // From page 0 Page Down wraps to the oldest page, and the button then moves one page towards the
  // newest.
  Key(ui::kKeyPageDown);
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), " Pg-9");
  ASSERT_TRUE(driver_.Click("Skterm", "RevDOWNCMD"));
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), " Pg-8");
  ASSERT_TRUE(driver_.FunctionKey("Skterm", 9));  // Quit
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), "Review");
}

TEST_F(ReviewTest, ReviewDoesNothingWhileThePortIsInError) {
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  // The label still takes the click; it is review that does not open, and Page Up cannot open it
  // either.
  ASSERT_TRUE(driver_.Click("Skterm", "ReviewLabel"));
  Key(ui::kKeyPageUp);
  EXPECT_FALSE(driver_.Visible("Skterm", "AreaBU"));
  EXPECT_EQ(driver_.Caption("Skterm", "ReviewLabel"), "Review");
}

TEST_F(ReviewTest, BackToTheTypingLineDismissesDialogs) {
  Open();
  ui_.Show("Skhelp");
  ui_.Show("Skend");
  ASSERT_TRUE(driver_.Click("Skterm", "AreaRX"));
  driver_.Tick();
  // IsLoaded and not Visible: the dialogs must be gone, not merely hidden.
  EXPECT_FALSE(ui_.IsLoaded("Skhelp"));
  EXPECT_FALSE(ui_.IsLoaded("Skend"));
  ui_.Show("Skhelp");
  // Takes the focus away first, so that SetFocus is a real change; the dialog goes as AreaTX gains
  // the focus, with no click and no tick.
  ui_.form("Skterm").SetFocusTo(nullptr);
  ui_.form("Skterm").control("AreaTX").SetFocus();
  EXPECT_FALSE(ui_.IsLoaded("Skhelp"));
}

}  // namespace
}  // namespace window_tests
