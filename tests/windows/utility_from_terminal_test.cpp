// The utility dialogs as the terminal's command bar opens them, with the
// terminal's own receive path filling the ring and carrying a path on.
#include <string>

#include "terminal_fixture.h"

namespace window_tests {
namespace {

class UtilityFromTerminalTest : public TerminalTest {
 protected:
  bool Click(const char* label) { return driver_.Click("Skterm", label); }
};

TEST_F(UtilityFromTerminalTest, ConCallsTheFirstHopAndTheTerminalTheNext) {
  testing_support::WriteFile("skydrift.con", "RELAY-1/N0BBS-1\r\n");
  Open();
  Sent();
  ASSERT_TRUE(Click("ConLabel"));
  ASSERT_TRUE(driver_.Click("SkCon", "ConCallCMD"));
  EXPECT_EQ(Sent(), "C RELAY-1\r");
  Receive("*** CONNECTED to RELAY-1\r\n");
  EXPECT_EQ(Sent(), "C N0BBS-1\r");
  EXPECT_EQ(app_.LinkState, core::kLinkUp);
  EXPECT_EQ(Colour("ConLabel"), ui::kBlue);
}

TEST_F(UtilityFromTerminalTest, DiscShowsTheDialogAsItWasLeft) {
  Open();
  ASSERT_TRUE(Click("DiscLabel"));
  const auto serial = ui_.form("Skdisc").serial();
  ASSERT_TRUE(driver_.Click("Skdisc", "DiscNOCMD"));
  ASSERT_TRUE(Click("DiscLabel"));
  EXPECT_TRUE(driver_.Visible("Skdisc"));
  EXPECT_EQ(ui_.form("Skdisc").serial(), serial);  // shown again, not reloaded
}

TEST_F(UtilityFromTerminalTest, BuffSavesWhatTheTerminalReceivedOldestFirst) {
  Open();
  app_.VersionText = "V9.9";
  Receive("first\r\n\r\nsecond\r\nunfinished");
  ASSERT_TRUE(Click("BufLabel"));
  ASSERT_TRUE(driver_.AccessKey("Skbuff", 'D'));
  ASSERT_TRUE(driver_.AccessKey("Skbuff", 'O'));
  ASSERT_TRUE(driver_.AccessKey("Skfile", 'O'));
  const std::string file = testing_support::ReadFile("SKYDRIFT.BUF");
  const std::string head =
      "*** SKYDRIFT [by the SKYDRIFT team] - V9.9\r\n*** Save Buffer Utility - ";
  ASSERT_EQ(file.substr(0, head.size()), head);
  // After the date and time: an empty line, then the ring, the row being
  // filled last.
  EXPECT_EQ(file.substr(file.find("\r\n\r\n") + 4), "first\r\n\r\nsecond\r\nunfinished\r\n");
}

}  // namespace
}  // namespace window_tests
