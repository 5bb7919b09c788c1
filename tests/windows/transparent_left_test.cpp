// A run killed during a transfer leaves the TNC in transparent mode. The mark
// the link keeps meanwhile tells the next start: the start-up file is held
// back (it would go to the BBS as data), the terminal says what happened,
// and one key takes the TNC back to converse mode.
#include <filesystem>

#include "terminal_fixture.h"

namespace window_tests {
namespace {

class TransparentLeftTest : public TerminalTest {
 protected:
  TransparentLeftTest() {
    WriteSettings({{13, "INI"}});
    testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
  }
  static bool Marked() { return std::filesystem::exists("SKYDRIFT.TRN"); }
};

TEST_F(TransparentLeftTest, TheLinkMarksTransparentModeWhileItLasts) {
  Open();
  EXPECT_EQ(Sent(), "MYCALL N0SKY\r");
  EXPECT_FALSE(Marked());
  app_.tnc.TransparentOn = 1;  // as an engine sets it after "trans"
  app_.tnc.SendText("YD A.BIN\r");
  EXPECT_TRUE(Marked());
  app_.tnc.ReturnToConverse();
  EXPECT_FALSE(Marked());
}

TEST_F(TransparentLeftTest, TheNextStartSaysSoAndOneKeyTakesTheTncBack) {
  testing_support::WriteFile("SKYDRIFT.TRN", "");
  Open();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(app_.tnc.TransparentOn, 1);
  EXPECT_TRUE(driver_.Visible("Skterm", "TransLeftLab"));
  EXPECT_EQ(driver_.Caption("Skterm", "TransLeftLab"),
            "\r  The last run ended during a transfer: the TNC may be in transparent mode."
            "\r  Enter (Alt+Q) takes it back to converse mode; SKYDRIFT.INI was not sent.");
  EXPECT_EQ(ui_.form("Skterm").focus(), &ui_.form("Skterm").control("TransBackCMD"));

  ASSERT_TRUE(driver_.Click("Skterm", "TransBackCMD"));
  EXPECT_EQ(Sent(), "\x03\x03\x03" "conv\r");
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(driver_.Visible("Skterm", "TransLeftLab"));
  EXPECT_FALSE(driver_.Visible("Skterm", "TransBackCMD"));
  EXPECT_EQ(ui_.form("Skterm").focus(), &ui_.form("Skterm").control("AreaTX"));
}

}  // namespace
}  // namespace window_tests
