#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

using DisconnectDialogTest = WindowTest;

// The bytes and their timing are tested against the simulated station; here,
// what the dialog does without a port, and how it closes.
TEST_F(DisconnectDialogTest, WithThePortInErrorEveryButtonOnlyHides) {
  WriteSettings({{1, "COM2:"}});  // not among the working ports
  StartTerminal();
  ASSERT_EQ(app_.tnc.ComOpenFailed, 1);
  for (const char* button : {"DiscBCMD", "DiscDCMD", "DiscNOCMD"}) {
    SCOPED_TRACE(button);
    ui_.Show("Skdisc");
    const double before = clock_.Now();
    ASSERT_TRUE(driver_.Click("Skdisc", button));
    EXPECT_FALSE(driver_.Visible("Skdisc"));
    EXPECT_TRUE(ui_.IsLoaded("Skdisc"));  // hidden, not unloaded
    EXPECT_EQ(clock_.Now(), before);
  }
  EXPECT_EQ(ports_->sent, "");
}

TEST_F(DisconnectDialogTest, TheKeyboardReachesEveryModeAndEscapeDisconnectsNothing) {
  StartTerminal();
  ports_->sent.clear();
  ui_.Show("Skdisc");
  ASSERT_TRUE(driver_.Escape("Skdisc"));
  EXPECT_FALSE(driver_.Visible("Skdisc"));
  ui_.Show("Skdisc");
  ASSERT_TRUE(driver_.AccessKey("Skdisc", 'B'));
  EXPECT_EQ(ports_->sent, "b\r");
  ui_.Show("Skdisc");
  ASSERT_TRUE(driver_.AccessKey("Skdisc", 'W'));
  EXPECT_EQ(ports_->sent,
            "b\r\x03\x03\x03"
            "d\rd\r");
}

TEST_F(DisconnectDialogTest, CaptionsFollowTheLanguage) {
  WriteSettings({{16, "ITA"}});
  Start();
  ui_.Show("Skdisc");
  EXPECT_EQ(driver_.Caption("Skdisc", "DiscFormLabel"), "Modo Disconnessione");
  EXPECT_EQ(driver_.Caption("Skdisc", "DiscBCMD"), "MODO BBS -> B");
  EXPECT_EQ(driver_.Caption("Skdisc", "DiscDCMD"), "Control C + D");
  EXPECT_EQ(driver_.Caption("Skdisc", "DiscNOCMD"), "NON Disconnettere");
}

}  // namespace
}  // namespace window_tests
