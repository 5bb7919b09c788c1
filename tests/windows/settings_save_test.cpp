// Settings that cannot be written: every window that saves them says so,
// stays as it is, and nothing of the change is in force. And a settings file
// with lines missing or not valid: the start window names them once.
#include <functional>
#include <string>

#include "support/file_size_limit.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

class SettingsSaveTest : public WindowTest {};

TEST_F(SettingsSaveTest, ASaveThatFailsSaysSoStaysOpenAndChangesNothing) {
  struct Case {
    const char* what;
    const char* form;    // the window that stays up
    const char* status;  // the label that says why
    std::function<void()> change;
    const char* save;
  };
  const Case cases[] = {
      {"Set COM's Save", "SkCom", "ComStatusLabel",
       [this] {
         ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
         ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 0));
       },
       "SaveCMD"},
      {"Set COM's Default", "SkCom", "ComStatusLabel",
       [this] {
         ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
         ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 0));
       },
       "DefaultCMD"},
      {"Set PRG's Save", "SkSetPRG", "PrgStatusLab",
       [this] {
         ui_.Reload("SkSetPRG");
         ASSERT_TRUE(driver_.Replace("SkSetPRG", "p15", "222"));
         ASSERT_TRUE(driver_.Click("SkSetPRG", "CharsetOPT", 2));
       },
       "PrgSaveCMD"},
      {"Set TNC's OK", "Sktnc", "SufStatusLab",
       [this] {
         ASSERT_TRUE(driver_.Click("Skstart", "STNC"));
         ASSERT_TRUE(driver_.Replace("Sktnc", "SufText1", "ABC"));
       },
       "SufOKCMD"},
      {"the language switch", "Skstart", "SetNoteLabel", [] {}, "Language"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Line 7 differs from Set COM's Default, so Default changes something.
    WriteSettings({{7, "2048"}});
    const std::string file = SettingsFile();
    Start();
    c.change();
    {
      testing_support::FileSizeLimit full_disk(100);
      ASSERT_TRUE(driver_.Click(c.form, c.save));
    }
    EXPECT_TRUE(driver_.Visible(c.form));
    EXPECT_EQ(driver_.Caption(c.form, c.status), "Not saved: SKYDRIFT.SET (File too large)");
    EXPECT_EQ(SettingsFile(), file);
    EXPECT_EQ(Line(2), "9600");
    EXPECT_EQ(Line(7), "2048");
    EXPECT_EQ(Line(15), "180");
    EXPECT_EQ(app_.settings.YappTimeout, 180);
    EXPECT_EQ(app_.UiLanguage, core::kEnglish);
    EXPECT_EQ(Line(17), "INI");
    EXPECT_EQ(Line(20), "NOT");
    ui_.Unload(c.form);
  }
}

TEST_F(SettingsSaveTest, TheStartWindowNamesTheLinesGivenTheirDefaultsOnce) {
  std::string ten_lines;
  for (int n = 1; n <= 10; ++n) ten_lines += Numbered(n) + core::DefaultSettingLine(n) + "\r\n";
  testing_support::WriteFile(core::kSettingsFileName, ten_lines + "015.abc\r\n");
  Start();
  EXPECT_EQ(driver_.Caption("Skstart", "SetNoteLabel"),
            "SKYDRIFT.SET: defaults used for lines 11-30 (missing or not valid)");
  EXPECT_EQ(Line(13), "NOT");
  EXPECT_EQ(Line(19), core::DefaultSettingLine(19));
  EXPECT_EQ(app_.settings.YappTimeout, 180);
  ui_.Reload("Skstart");
  EXPECT_EQ(driver_.Caption("Skstart", "SetNoteLabel"), "");
  // The first save writes the defaults in place of what was missing.
  ASSERT_TRUE(driver_.Click("Skstart", "Language"));
  std::string expected = core::DefaultSettingsFileText();
  expected.replace(expected.find("016.NOT"), 7, "016.ITA");
  EXPECT_EQ(SettingsFile(), expected);
}

}  // namespace
}  // namespace window_tests
