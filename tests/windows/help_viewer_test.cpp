/*
 * Checks how the help window turns a help file into list entries: line ends, length and count
 * limits, tabs, a missing file, and the label that names the folder and its port. The file has to
 * be written before Shown, which starts the program, presses Help and returns the entries. Tests
 * that need another folder or language write the settings and reload the form themselves.
 */
#include "dialogs/help_viewer.h"

#include <filesystem>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace window_tests {
namespace {

class HelpViewerTest : public WindowTest {
 protected:
  // Uses EXPECT_TRUE because a fatal assertion cannot stand in a function that returns a value.
  // The items come back as a copy, so they stay valid whatever happens to the form.
  std::vector<std::string> Shown() {
    Start();
    EXPECT_TRUE(driver_.Click("Skstart", "Help"));
    return Get<ui::ListBox>("Skhelp", "HelpList").items();
  }
};

TEST_F(HelpViewerTest, EachLineIsOneEntryCommasIncludedAndTheFirstIsSelected) {
  testing_support::WriteFile("SKYDRIFT.HLP",
                             "Start, Set COM, Set TNC: the start window\r\n"
                             "\r\n"
                             "  \"quoted\", indented\n"
                             "last line without an end");
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"Start, Set COM, Set TNC: the start window", "",
                                      "  \"quoted\", indented", "last line without an end"}));
  EXPECT_EQ(Get<ui::ListBox>("Skhelp", "HelpList").list_index(), 0);
  EXPECT_EQ(ui_.form("Skhelp").caption(), "SKYDRIFT on line help");
}

TEST_F(HelpViewerTest, AMissingFileGivesAnEmptyList) {
  EXPECT_TRUE(Shown().empty());
  // With no entries there is nothing to select, so the index is -1 rather than 0; the window opens
  // all the same.
  EXPECT_EQ(Get<ui::ListBox>("Skhelp", "HelpList").list_index(), -1);
  EXPECT_TRUE(driver_.Visible("Skhelp"));
}

TEST_F(HelpViewerTest, ALoneCarriageReturnStaysInItsLine) {
  // The CR between "a" and "b" is kept, while one directly before LF or at the end of the file
  // counts as part of the line end.
  testing_support::WriteFile("skydrift.hlp", "a\rb\r\nc\r");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a\rb", "c"}));
}

TEST_F(HelpViewerTest, AnOverlongLineIsCutAndTheFollowingLinesStillShow) {
  // Fifty times the limit: the surplus has to be skipped up to the line end, otherwise it would
  // come out as further entries before "next".
  const std::string huge(dialogs::kMaxHelpLineLength * 50, 'x');
  testing_support::WriteFile("skydrift.hlp", huge + "\r\nnext\r\n");
  const auto lines = Shown();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], huge.substr(0, dialogs::kMaxHelpLineLength));
  EXPECT_EQ(lines[1], "next");
}

// Stumble: tabs in the help file showed as a circle glyph.
TEST_F(HelpViewerTest, ATabShowsAsBlanksToTheNextMultipleOfEightColumns) {
  // "F1" needs 6 blanks to reach column 8, while "abcdefgh" already ends there and gets 8 more.
  // After the x in column 16 two tabs lead to 24 and 32, which makes 15 blanks.
  testing_support::WriteFile("skydrift.hlp", "F1\tHelp\r\n\tindented\r\nabcdefgh\tx\t\ty\r\n");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"F1      Help", "        indented",
                                               "abcdefgh        x               y"}));
}

TEST_F(HelpViewerTest, AHugeFileShowsOnlyItsFirstLines) {
  std::string text;
  // Ten lines past the limit, so a list that took them all would be longer than kMaxHelpLines.
  for (std::size_t i = 0; i < dialogs::kMaxHelpLines + 10; ++i) text += "line\n";
  testing_support::WriteFile("skydrift.hlp", text);
  EXPECT_EQ(Shown().size(), dialogs::kMaxHelpLines);
}

// The same help serves every folder; its top line says which folder this is
// and the port it is set to, keeping the end of a deep folder in sight.
TEST_F(HelpViewerTest, TheTopLineNamesThisFolderAndItsPort) {
  WriteSettings({{1, "KISS:127.0.0.1:8001"}});
  Shown();
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(driver_.Caption("Skhelp", "HelpFolderLab"),
            "This folder: " + here + "   its port: KISS:127.0.0.1:8001");

  // This part alone is 79 characters (40 + 1 + 30 + 8), more than the 74 the line may have, so the
  // front of the path must give way to dots.
  const std::string deep = std::string(40, 'a') + "/" + std::string(30, 'b') + "/station";
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  WriteSettings({{1, "COM2:"}});
  // The start window is not reloaded here, so the new folder's settings are read by hand before
  // the viewer builds its line.
  core::LoadSettings(app_.settings);
  ui_.Reload("Skhelp");
  const std::string line = driver_.Caption("Skhelp", "HelpFolderLab");
  EXPECT_EQ(line.size(), 74u) << line;
  EXPECT_TRUE(line.starts_with("This folder: ...")) << line;
  EXPECT_TRUE(line.ends_with("b/station   its port: COM2:")) << line;
  // The deep folder must not stay the current one after the test.
  std::filesystem::current_path(dir_.path());
}

TEST_F(HelpViewerTest, QuitHidesTheViewerInEitherLanguage) {
  for (const auto& [language, caption] : {std::pair{"ENG", "QUIT"}, std::pair{"ITA", "Esce"}}) {
    WriteSettings({{16, language}});
    ui_.Reload("Skstart");
    ui_.Reload("Skhelp");
    EXPECT_EQ(driver_.Caption("Skhelp", "HelpQuitCMD"), caption);
    ASSERT_TRUE(driver_.Click("Skhelp", "HelpQuitCMD"));
    EXPECT_FALSE(driver_.Visible("Skhelp"));
  }
}

}  // namespace
}  // namespace window_tests
