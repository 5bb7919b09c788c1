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

// A port lost during a transfer takes no way back to the TNC: the mark stays,
// so reopening the port holds the start-up file back and offers the way back.
TEST_F(TransparentLeftTest, APortLostDuringATransferKeepsTheMark) {
  Open();
  Sent();
  app_.LinkState = core::kLinkUp;
  ui_.Reload("SkDOWN");
  ASSERT_TRUE(driver_.Click("SkDOWN", "RXDownOpt"));
  ASSERT_TRUE(driver_.Select("SkDOWN", "ModeList", 3));  // YD
  ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
  ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "A.BIN"));
  ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "a.bin"));
  ASSERT_TRUE(driver_.Click("Skdown2", "D2GOExCMD"));
  driver_.Wait(4);
  ASSERT_EQ(Sent(), "\x03trans\rYD A.BIN\r");
  ASSERT_TRUE(Marked());
  ports_->gone = true;
  driver_.Wait(1);
  ASSERT_TRUE(driver_.Click("Skdown2", "D2QuitCMD"));
  driver_.Wait(30);
  EXPECT_FALSE(driver_.Visible("Skdown2"));
  EXPECT_TRUE(Marked());
  EXPECT_EQ(driver_.Caption("Skterm", "Comerror"),
            "\r  Communication Port ERROR: COM1:\r  The port went away.");

  ports_->gone = false;
  ASSERT_TRUE(driver_.Click("Skterm", "ComTryCMD"));
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(app_.tnc.TransparentOn, 1);
  EXPECT_TRUE(driver_.Visible("Skterm", "TransBackCMD"));
  EXPECT_EQ(driver_.Caption("Skterm", "TransLeftLab"),
            "\r  The port went away during a transfer: the TNC may be in transparent mode."
            "\r  Enter (Alt+Q) takes it back to converse mode; SKYDRIFT.INI was not sent.");
  ASSERT_TRUE(driver_.Click("Skterm", "TransBackCMD"));
  EXPECT_EQ(Sent(), "\x03\x03\x03" "conv\r");
  EXPECT_FALSE(Marked());
}

}  // namespace
}  // namespace window_tests
