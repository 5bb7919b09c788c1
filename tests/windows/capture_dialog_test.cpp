/*
 * Opens the capture dialog on its own and checks what its buttons leave in the app_ fields that
 * hold the capture state. Open unloads the form before showing it, so a test starts from the
 * dialog's load-time defaults, and closed_ tells whether the modal continuation has run.
 */
#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

class CaptureDialogTest : public WindowTest {
 protected:
  // As the terminal's "Capt" opens it: reloaded, modal, and a continuation
  // that runs when it closes.
  void Open() {
    closed_ = false;
    ui_.Unload("SkCapt");
    ui_.ShowModal("SkCapt", [this] { closed_ = true; });
  }
  // Option 0 is append and option 1 a new file; the form is looked up afresh because Open replaces
  // it.
  bool Appending() { return Option(0).value(); }
  ui::OptionButton& Option(int i) {
    return ui_.form("SkCapt").get<ui::OptionButton>("CaptFileNAmeOPT", i);
  }

  bool closed_ = false;
};

TEST_F(CaptureDialogTest, OkTakesTheNameAsTypedAndTheModeChosen) {
  Start();
  Open();
  EXPECT_EQ(driver_.Text("SkCapt", "CaptFileNameText"), "SKYDRIFT.CAP");
  EXPECT_TRUE(Appending());
  ASSERT_TRUE(driver_.Click("SkCapt", "CaptFileNAmeOPT", 1));
  // The mode is stored at the click, before OK is pressed.
  EXPECT_EQ(app_.CaptureMode, 1);
  EXPECT_FALSE(Option(0).value());
  ASSERT_TRUE(driver_.Replace("SkCapt", "CaptFileNameText", " log/Today.cap "));
  ASSERT_TRUE(driver_.AccessKey("SkCapt", 'O'));
  EXPECT_TRUE(closed_);
  EXPECT_FALSE(driver_.Visible("SkCapt"));
  EXPECT_EQ(app_.CaptureOn, 1);
  EXPECT_EQ(app_.CaptureFileName, " log/Today.cap ");
  EXPECT_EQ(app_.CaptureMode, 1);
}

TEST_F(CaptureDialogTest, QuitAndEscapeLeaveCaptureOff) {
  Start();
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Quit");
    // Set to 1 first, so the 0 expected below has to come from the dialog itself.
    app_.CaptureOn = 1;
    Open();
    ASSERT_TRUE(escape ? driver_.Escape("SkCapt") : driver_.Click("SkCapt", "CaptFileNameQuitCMD"));
    EXPECT_TRUE(closed_);
    EXPECT_FALSE(driver_.Visible("SkCapt"));
    EXPECT_EQ(app_.CaptureOn, 0);
  }
}

TEST_F(CaptureDialogTest, EachOpeningStartsAgainFromAppend) {
  Start();
  Open();
  ASSERT_TRUE(driver_.AccessKey("SkCapt", 'N'));
  ASSERT_TRUE(driver_.Click("SkCapt", "CaptFileNameOKCMD"));
  ASSERT_EQ(app_.CaptureMode, 1);
  Open();
  EXPECT_TRUE(Appending());
  // Holds before OK is pressed, so opening the dialog is what resets the mode.
  EXPECT_EQ(app_.CaptureMode, 0);
  ASSERT_TRUE(driver_.Click("SkCapt", "CaptFileNameOKCMD"));
  EXPECT_EQ(app_.CaptureMode, 0);
  EXPECT_EQ(app_.CaptureFileName, "SKYDRIFT.CAP");
}

}  // namespace
}  // namespace window_tests
