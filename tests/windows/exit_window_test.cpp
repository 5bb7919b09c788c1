/*
 * Checks the three ways out of the exit window. No goes back to the running terminal, Yes ends the
 * program and may first send the closing file, and Restart closes the port and shows the start
 * window again. Where the port matters, the tests reach the window through the terminal's Fine
 * control and judge the outcome by what was sent, the number of open channels and the quit flag.
 */
#include <string>

#include "core/window_links.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

using ExitWindowTest = WindowTest;

// A stand-in for the transfer window with the three timers Restart stops.
class TransferStandIn final : public ui::Form {
 public:
  // The form name has to match the one registered in the tests, and the timer names those checked
  // after Restart.
  explicit TransferStandIn(ui::Application& ui) : Form(ui, "Skdown2", "", {0, 0, 80, 25}) {
    AddTimer("D2Orologio", 1000, true);
    AddTimer("D2YappRxTimer", 1, true);
    AddTimer("D2YappTxTimer", 1, true);
  }
};

TEST_F(ExitWindowTest, CaptionsInBothLanguages) {
  struct Case {
    const char* line16;
    const char* label;
    const char* yes;
  };
  const Case cases[] = {
      {"ENG", "           Do you want REALLY Exit  ?", "Yes"},
      {"ITA", "            Vuoi VERAMENTE uscire ??", "SI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line16);
    WriteSettings({{16, c.line16}});
    // The start window reads the settings, so it has to be loaded before the exit window chooses
    // its captions.
    ui_.Reload("Skstart");
    ui_.Reload("Skend");
    EXPECT_EQ(driver_.Caption("Skend", "EndFormLAbel"), c.label);
    EXPECT_EQ(driver_.Caption("Skend", "EndNoCMD"), " N O ");
    EXPECT_EQ(driver_.Caption("Skend", "EndYesCMD"), c.yes);
    EXPECT_EQ(driver_.Caption("Skend", "EndRestartCMD"), "Restart");
  }
}

TEST_F(ExitWindowTest, NoLeavesTheTerminalRunning) {
  StartTerminal();
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndNoCMD"));
  EXPECT_FALSE(ui_.IsLoaded("Skend"));
  EXPECT_TRUE(driver_.Visible("Skterm"));
  EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
  EXPECT_EQ(ports_->open_channels, 1);
  EXPECT_FALSE(ui_.quit_requested());
}

struct YesCase {
  const char* line14;
  std::string sent;
};

// WithParamInterface adds the parameter to the existing window fixture; TestWithParam would bring
// in a second Test base.
class ExitWindowYesTest : public WindowTest, public ::testing::WithParamInterface<YesCase> {};

TEST_P(ExitWindowYesTest, YesSendsTheClosingFileOnlyWhenLineFourteenIsEndThenEnds) {
  WriteSettings({{14, GetParam().line14}});
  testing_support::WriteFile("skydrift.end", "MYCALL N0CALL\r\nKISS OFF, INTERVAL 5\r\n");
  StartTerminal();
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndYesCMD"));
  EXPECT_EQ(ports_->sent, GetParam().sent);
  EXPECT_TRUE(ui_.quit_requested());
  EXPECT_EQ(ports_->open_channels, 0);
}

INSTANTIATE_TEST_SUITE_P(
    LineFourteen, ExitWindowYesTest,
    ::testing::Values(YesCase{"END", "MYCALL N0CALL\rKISS OFF\rINTERVAL 5\r"},  // a comma splits
                      YesCase{"NOT", ""}, YesCase{"end", ""}));

TEST_F(ExitWindowTest, QuitOnTheStartWindowNeverSendsTheClosingFile) {
  WriteSettings({{14, "END"}});
  testing_support::WriteFile("SKYDRIFT.END", "MYCALL N0CALL\r\n");
  StartTerminal();
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndRestartCMD"));
  const double before = clock_.Now();
  ASSERT_TRUE(driver_.Click("Skstart", "Quit"));
  EXPECT_TRUE(ui_.quit_requested());
  EXPECT_EQ(ports_->sent, "");
  EXPECT_EQ(clock_.Now(), before);  // at once: no command file pauses
}

TEST_F(ExitWindowTest, RestartClosesThePortAndReturnsToTheStartWindow) {
  ui_.Register("Skdown2",
               [](ui::Application& ui) { return std::make_unique<TransferStandIn>(ui); });
  StartTerminal();
  // Asking for the form loads it, and Restart must leave it loaded, because the reference is used
  // again below.
  ui::Form& transfer = ui_.form("Skdown2");
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndRestartCMD"));
  EXPECT_EQ(ports_->open_channels, 0);
  EXPECT_FALSE(ui_.IsLoaded("Skterm"));
  EXPECT_FALSE(ui_.IsLoaded("Skend"));
  EXPECT_TRUE(driver_.Visible("Skstart"));
  EXPECT_FALSE(ui_.quit_requested());
  for (const char* timer : {"D2Orologio", "D2YappRxTimer", "D2YappTxTimer"})
    EXPECT_FALSE(transfer.control(timer).enabled()) << timer;
}

TEST_F(ExitWindowTest, RestartLeavesATransferWindowThatIsNotLoadedUnloaded) {
  // Registered but not asked for, so the window is not loaded; Restart must not create it just to
  // stop its timers.
  ui_.Register("Skdown2",
               [](ui::Application& ui) { return std::make_unique<TransferStandIn>(ui); });
  StartTerminal();
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndRestartCMD"));
  EXPECT_FALSE(ui_.IsLoaded("Skdown2"));
  EXPECT_TRUE(driver_.Visible("Skstart"));
}

}  // namespace
}  // namespace window_tests
