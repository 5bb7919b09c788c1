/*
 * Exercises the directory view alone and as the file chooser of the send-text dialog. SetUp lays
 * out a small tree before the program starts, and the tests compare list contents, captions and
 * app_.SendTextPath, which receives the chosen path. Opening a directory in the view changes the
 * list's own path and leaves the process's working directory alone, so Here() stays a fixed base.
 */
#include <filesystem>
#include <string>

#include "ui/file_lists.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

constexpr const char* kForm = "Skdir";

class DirectoryViewTest : public WindowTest {
 protected:
  void SetUp() override {
    testing_support::WriteFile("b.txt", "b\r\n");
    testing_support::WriteFile("a.txt", "a\r\n");
    testing_support::WriteFile(".hidden", "");
    std::filesystem::create_directory("sub");
    testing_support::WriteFile("skydrift.txt", "CQ\r\n");
    Start();
  }
  std::string Here() { return std::filesystem::current_path().string(); }
};

TEST_F(DirectoryViewTest, StartsInTheCurrentDirectoryWithItsVisibleFiles) {
  ui_.Reload(kForm);
  EXPECT_EQ(driver_.Caption(kForm, "DirViewLabel"), "Directory Structure show");
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").path(), Here());
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").items(), (std::vector<std::string>{"..", "sub"}));
  // The order ignores case: byte order would put SKYDRIFT.SET, which SetUp does not write, ahead
  // of a.txt. The dot file is left out.
  EXPECT_EQ(Get<ui::FileList>(kForm, "DirViewFile").items(),
            (std::vector<std::string>{"a.txt", "b.txt", "SKYDRIFT.SET", "skydrift.txt"}));
  EXPECT_EQ(driver_.Caption(kForm, "DirViewPathLab"), " " + Here());
  EXPECT_EQ(Get<ui::DriveList>(kForm, "DirViewDrive").List(0), "/");
}

TEST_F(DirectoryViewTest, OkWithAFileNamesItOnTheSendTextButton) {
  ui_.Reload("SkText");
  ASSERT_TRUE(driver_.Click("SkText", "TextDiskCMD"));
  ASSERT_TRUE(driver_.Visible(kForm));
  // Index 1 is b.txt in the order checked above.
  ASSERT_TRUE(driver_.Select(kForm, "DirViewFile", 1));
  ASSERT_TRUE(driver_.Click(kForm, "DirViewCMD"));
  EXPECT_FALSE(driver_.Visible(kForm));
  EXPECT_EQ(app_.SendTextPath, Here() + "/b.txt");
  EXPECT_EQ(driver_.Caption("SkText", "TextDiskCMD"), Here() + "/b.txt");
}

// A keyboard user leaves with Escape (a mouse user with Quit): nothing is
// chosen, and the send-text dialog's button still asks for a file.
TEST_F(DirectoryViewTest, EscapeAndQuitLeaveChoosingNothing) {
  ui_.Reload("SkText");
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Quit");
    ASSERT_TRUE(driver_.Click("SkText", "TextDiskCMD"));
    ASSERT_TRUE(driver_.Visible(kForm));
    // A file is selected before leaving, so the checks show that a selection without OK counts for
    // nothing.
    ASSERT_TRUE(driver_.Select(kForm, "DirViewFile", 1));
    ASSERT_TRUE(escape ? driver_.Escape(kForm) : driver_.Click(kForm, "DirViewQuitCMD"));
    EXPECT_FALSE(driver_.Visible(kForm));
    EXPECT_EQ(app_.SendTextPath, "");
    EXPECT_EQ(driver_.Caption("SkText", "TextDiskCMD"), "Select FILE to send from DISK");
    EXPECT_TRUE(driver_.Visible("SkText"));
  }
  app_.UiLanguage = core::kItalian;
  ui_.Reload(kForm);
  EXPECT_EQ(driver_.Caption(kForm, "DirViewQuitCMD"), "Esce");
  EXPECT_TRUE(driver_.AccessKey(kForm, 'E'));
  EXPECT_FALSE(driver_.Visible(kForm));
}

TEST_F(DirectoryViewTest, OkWithoutAFileLeavesTheDirectoryAndTheButtonAsItWas) {
  ui_.Reload("SkText");
  ASSERT_TRUE(driver_.Click("SkText", "TextDiskCMD"));
  ASSERT_TRUE(driver_.Click(kForm, "DirViewCMD"));
  // With no file selected the path ends at the separator, and the button's caption does not
  // change.
  EXPECT_EQ(app_.SendTextPath, Here() + "/");
  EXPECT_EQ(driver_.Caption("SkText", "TextDiskCMD"), "Select FILE to send from DISK");
  // At the root the path gets no second separator.
  ui_.Reload(kForm);
  ASSERT_TRUE(driver_.Select(kForm, "DirViewDrive", 0));
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").path(), "/");
  ASSERT_TRUE(driver_.Click(kForm, "DirViewCMD"));
  EXPECT_EQ(app_.SendTextPath, "/");
}

TEST_F(DirectoryViewTest, DirectoriesOpenWithEnterAndAMissingOneSaysWhy) {
  ui_.Reload(kForm);
  ASSERT_TRUE(driver_.Select(kForm, "DirViewDir", 1));  // sub
  ASSERT_TRUE(driver_.DblClick(kForm, "DirViewDir"));
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").path(), Here() + "/sub");
  EXPECT_EQ(Get<ui::FileList>(kForm, "DirViewFile").list_count(), 0);
  // Removed while the view is inside it, so going up through entry 0, "..", has to work although
  // the directory is gone.
  std::filesystem::remove("sub");
  ASSERT_TRUE(driver_.Select(kForm, "DirViewDir", 0));
  ASSERT_TRUE(driver_.DblClick(kForm, "DirViewDir"));
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").path(), Here());
  Get<ui::DirList>(kForm, "DirViewDir").SetPath(Here() + "/sub");
  // A directory that cannot be read lists nothing, not even "..", and the status label carries the
  // reason.
  EXPECT_EQ(Get<ui::DirList>(kForm, "DirViewDir").list_count(), 0);
  EXPECT_EQ(driver_.Caption(kForm, "DirViewStatusLab"),
            "Cannot read " + Here() + "/sub: No such file or directory");
}

TEST_F(DirectoryViewTest, ItalianTitle) {
  WriteSettings({{16, "ITA"}});
  // SetUp has already started the program, so the start window is loaded again to read the new
  // settings before the view takes its captions from the language.
  ui_.Reload("Skstart");
  ui_.Reload(kForm);
  EXPECT_EQ(driver_.Caption(kForm, "DirViewLabel"), "Struttura del disco");
}

}  // namespace
}  // namespace window_tests
