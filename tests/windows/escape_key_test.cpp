#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

using EscapeKeyTest = WindowTest;

// Stumble: Escape did nothing. In each dialog it does what the dialog's own
// Quit, Abort or " N O " does; the window it was opened from goes on.
TEST_F(EscapeKeyTest, EscapeClosesEachDialogLikeItsCancelButton) {
  struct Case {
    const char* from;  // window and button that open the dialog
    const char* opener;
    const char* dialog;
  };
  const Case cases[] = {
      {"Skstart", "SCom", "SkCom"},
      {"Skstart", "STNC", "Sktnc"},
      {"Skstart", "Help", "Skhelp"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(driver_.Click(c.from, c.opener));
    ASSERT_TRUE(driver_.Visible(c.dialog));
    ASSERT_TRUE(driver_.Escape(c.dialog));
    EXPECT_FALSE(driver_.Visible(c.dialog));
    EXPECT_TRUE(driver_.Visible(c.from));
  }
  // Like Abort: what was changed in Set COM is put back and nothing is saved.
  ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
  ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 0));
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));  // stored...
  const std::string saved = SettingsFile();
  ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
  ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 6));
  ASSERT_TRUE(driver_.Replace("SkCom", "RxBufText", "1"));
  ASSERT_TRUE(driver_.Escape("SkCom"));  // ...and this change is not
  EXPECT_EQ(Line(2), " 300");
  EXPECT_EQ(Line(7), "8192");
  EXPECT_EQ(SettingsFile(), saved);
}

TEST_F(EscapeKeyTest, EscapeInTheExitWindowIsNoAndTheTerminalGoesOn) {
  StartTerminal();
  ui_.Show("Skend");
  ASSERT_TRUE(driver_.Escape("Skend"));
  EXPECT_FALSE(ui_.IsLoaded("Skend"));
  EXPECT_TRUE(driver_.Visible("Skterm"));
  EXPECT_FALSE(ui_.quit_requested());
}

TEST_F(EscapeKeyTest, AWindowWithoutACancelButtonIgnoresEscape) {
  Start();
  ASSERT_TRUE(driver_.Escape("Skstart"));
  EXPECT_TRUE(driver_.Visible("Skstart"));
  EXPECT_FALSE(ui_.quit_requested());
}

}  // namespace
}  // namespace window_tests
