/*
 * Works the file window through the window driver: a chooser takes a name, OK reads that file into
 * an editor (mode 1) or a viewing list (mode 2), and saving or quitting unloads the form. A test
 * usually writes its file in the current directory, calls the fixture's Open, acts on controls by
 * name, then compares the bytes on disk or the rows shown. Because closing unloads the form, each
 * further round calls Open again. The mode and the create choice live in app_ and must be set
 * before the form loads.
 */
#include "dialogs/file_editor.h"

#include <filesystem>
#include <string>

#include "core/text.h"
#include "ui/file_lists.h"
#include "ui/text_area.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

constexpr const char* kForm = "SkEDFile";

class FileEditorTest : public WindowTest {
 protected:
  // As the terminal opens it: the mode set, "Edit ONLY if exists" chosen.
  void Open(int mode) {
    // The language cases write a settings file just before Open and expect its captions, so the
    // start window is loaded anew ahead of the editor form.
    ui_.Reload("Skstart");
    app_.EditorMode = mode;
    // Set back on each opening, so a choice made in an earlier round of the same test does not
    // carry over.
    app_.EditorCreateNew = 0;
    ui_.Reload(kForm);
  }
  // Picks the file of that name in the chooser's file list.
  void Pick(const std::string& name) {
    // The search is by exact name, case included, and the item's offset from begin() is the row
    // that Select takes. The check comes before the subtraction because end() would give a row one
    // past the last.
    const auto& items = Get<ui::FileList>(kForm, "SkEdFileNameFile").items();
    const auto it = std::find(items.begin(), items.end(), name);
    ASSERT_NE(it, items.end()) << name;
    ASSERT_TRUE(driver_.Select(kForm, "SkEdFileNameFile", static_cast<int>(it - items.begin())));
  }
  // The OK button stands for the whole chooser: it shows while a name is being chosen and is gone
  // once the text is open.
  bool ChooserShown() { return driver_.Visible(kForm, "EdFileNameOKCMD"); }
  ui::TextArea& Editor() { return Get<ui::TextArea>(kForm, "Editor"); }
  // Picking from the list puts an absolute path in the name field, so the expected text is built
  // from the current directory.
  std::string Here() { return std::filesystem::current_path().string(); }
};

TEST_F(FileEditorTest, EachModeOpensWithItsNameTitleAndChoices) {
  struct Case {
    int mode;
    const char* language;
    const char* title;
    const char* name;
    const char* lc1;  // empty: the choices are hidden
    const char* lc2;
  };
  // The \x07 between the brackets marks the choice in force. Open sets EditorCreateNew to 0, so
  // the first choice carries the mark in both languages.
  const Case cases[] = {
      {1, "ENG", " File editing", "SKYDRIFT.TXT", "(\x07) Edit ONLY if exists",
       "( ) ALWAYS CREATE a NEW file"},
      {2, "ENG", " Files viewing", "SKYDRIFT.CAP", "", ""},
      {1, "ITA", " Editazione files", "SKYDRIFT.TXT", "(\x07) Edita SOLO se esiste",
       "( ) NUOVO file anche se esiste"},
      {2, "ITA", " Visualizzazione files", "SKYDRIFT.CAP", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WriteSettings({{16, c.language}});
    Open(c.mode);
    EXPECT_EQ(driver_.Caption(kForm, "EdFileNamelab0"), c.title);
    EXPECT_EQ(driver_.Text(kForm, "EdFileNameText"), c.name);
    // Both default names are 12 characters long (8 + 1 + 3), so 12 puts the caret just behind the
    // name.
    EXPECT_EQ(Get<ui::TextBox>(kForm, "EdFileNameText").sel_start(), 12);
    EXPECT_EQ(app_.EditorFileName, c.name);
    // An empty lc1 starts with the terminating zero, which turns the expectation into "hidden" for
    // the viewing mode.
    EXPECT_EQ(driver_.Visible(kForm, "EdFileNameLC1"), *c.lc1 != 0);
    if (*c.lc1) {
      EXPECT_EQ(driver_.Caption(kForm, "EdFileNameLC1"), c.lc1);
      EXPECT_EQ(driver_.Caption(kForm, "EdFileNameLC2"), c.lc2);
    }
    // Until OK is pressed neither text control may show, whichever mode was set.
    EXPECT_FALSE(driver_.Visible(kForm, "Editor"));
    EXPECT_FALSE(driver_.Visible(kForm, "ViewList"));
  }
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded(kForm));
}

TEST_F(FileEditorTest, SavingAnUnchangedFileKeepsItAsItWasAndFindsTheNameInAnyCase) {
  const std::string text = "CQ CQ\r\nde IK0XYZ\r\n73\r\n";
  testing_support::WriteFile("skydrift.txt", text);
  // The second round reads what the first one wrote, so a save that added or lost a line end would
  // show up.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    Open(1);
    ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
    EXPECT_FALSE(ChooserShown());
    ASSERT_TRUE(driver_.Visible(kForm, "Editor"));
    // Three line ends give four editor lines: the empty last one stands for the position after the
    // final CR LF.
    EXPECT_EQ(Editor().lines(), (std::vector<std::string>{"CQ CQ", "de IK0XYZ", "73", ""}));
    ASSERT_TRUE(driver_.AccessKey(kForm, 'S'));
    EXPECT_FALSE(ui_.IsLoaded(kForm));
    EXPECT_EQ(testing_support::ReadFile("skydrift.txt"), text);
  }
  // The chooser offers the upper-case name. Had the save used it as written, a second file would
  // now exist beside skydrift.txt; the check needs a file system that tells cases apart.
  EXPECT_FALSE(std::filesystem::exists("SKYDRIFT.TXT"));
}

// Stumble: an LF-only file was saved as CR LF, "a\rb\rc\r" gained "\r\n",
// a 300000-byte binary grew by 1170 bytes, all without an edit.
TEST_F(FileEditorTest, AFileSavedUneditedStaysByteForByte) {
  std::string binary;
  // The bytes run 0, 7, 14 and so on, and i / 251 shifts the pattern by one every 251 bytes. LF
  // first comes at i = 38 (266 & 0xff = 10) and CR at i = 75 (525 & 0xff = 13), so single line
  // ends of both kinds lie among the other bytes.
  for (std::size_t i = 0; i < 300000; ++i) binary += static_cast<char>((i * 7 + i / 251) & 0xff);
  const std::string cases[] = {"a\nb\nc\n", "a\rb\rc\r", "one\r\ntwo",  "a\r\nb\nc\rd\r\n",
                               "no line end", "",            "\n\n\r\n", binary};
  for (const std::string& bytes : cases) {
    // Printing escapes the line ends so they can be read, and 20 bytes are enough to tell the
    // cases apart.
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 20)));
    testing_support::WriteFile("f.bin", bytes);
    Open(1);
    ASSERT_TRUE(driver_.Replace(kForm, "EdFileNameText", "f.bin"));
    ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
    ASSERT_TRUE(driver_.Visible(kForm, "Editor"));
    ASSERT_TRUE(driver_.AccessKey(kForm, 'S'));
    EXPECT_FALSE(ui_.IsLoaded(kForm));
    // Compared inside EXPECT_TRUE so that a failure reports the size instead of printing 300000
    // bytes twice.
    EXPECT_TRUE(testing_support::ReadFile("f.bin") == bytes)
        << testing_support::ReadFile("f.bin").size() << " bytes";
  }
}

// A line typed, split or joined ends as the file's lines end.
TEST_F(FileEditorTest, EditedLinesKeepTheFilesOwnLineEnd) {
  struct Case {
    std::string before, after;
  };
  const Case cases[] = {{"ab\ncd\n", "!a\nb\ncd\nnew\n"},
                        {"ab\rcd\r", "!a\rb\rcd\rnew\r"},
                        {"ab\r\ncd", "!a\r\nb\r\ncdnew"}};  // no line end at the end: none added
  // For "ab\ncd\n" the keys work like this: "!" gives "!ab", Right passes the "a", Return splits
  // the line into "!a" and "b". Ctrl+Shift+End then takes the caret to the end of the text, and
  // "new" is added there with nothing replaced.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before));
    testing_support::WriteFile("f.txt", c.before);
    Open(1);
    ASSERT_TRUE(driver_.Replace(kForm, "EdFileNameText", "f.txt"));
    ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
    ASSERT_TRUE(driver_.Type(kForm, "Editor", "!"));
    ASSERT_TRUE(driver_.PressKey(kForm, "Editor", ui::kKeyRight));
    ASSERT_TRUE(driver_.Type(kForm, "Editor", "\r"));
    ASSERT_TRUE(driver_.PressKey(kForm, "Editor", ui::kKeyEnd, ui::kCtrlShift));
    ASSERT_TRUE(driver_.Type(kForm, "Editor", "new"));
    ASSERT_TRUE(driver_.Click(kForm, "SkEdOkCMD"));
    EXPECT_EQ(testing_support::ReadFile("f.txt"), c.after);
  }
}

TEST_F(FileEditorTest, TypedLinesAreSavedAndQuitDiscardsThem) {
  testing_support::WriteFile("notes.txt", "");
  // Quit comes first: had it saved, the second round would start from that text and the final
  // comparison would find the words twice.
  for (const bool save : {false, true}) {
    Open(1);
    Pick("notes.txt");
    EXPECT_EQ(driver_.Text(kForm, "EdFileNameText"), Here() + "/notes.txt");
    ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
    ASSERT_TRUE(driver_.Type(kForm, "Editor", "first line\rsecond"));
    // Column 5 of row 0, both counted from 0. The click moves the caret back from the end of
    // "second", where typing left it.
    ASSERT_TRUE(driver_.ClickAt(kForm, "Editor", 5, 0));  // after "first"
    ASSERT_TRUE(driver_.Type(kForm, "Editor", "!"));
    ASSERT_TRUE(driver_.Click(kForm, save ? "SkEdOkCMD" : "SkEdQuitCMD"));
    EXPECT_FALSE(ui_.IsLoaded(kForm));
  }
  // The empty file had no line end of its own to keep.
  EXPECT_EQ(testing_support::ReadFile("notes.txt"), "first! line\r\nsecond\r\n");
}

// The file is emptied when OK is pressed, not when the text is saved, so leaving without a save
// cannot bring the old text back.
TEST_F(FileEditorTest, AlwaysCreateEmptiesTheFileAtOkEvenWhenLeftWithQuit) {
  testing_support::WriteFile("SKYDRIFT.TXT", "old text\r\n");
  Open(1);
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameLC2"));
  EXPECT_EQ(app_.EditorCreateNew, 1);
  EXPECT_EQ(driver_.Caption(kForm, "EdFileNameLC1"), "( ) Edit ONLY if exists");
  EXPECT_EQ(driver_.Caption(kForm, "EdFileNameLC2"), "(\x07) ALWAYS CREATE a NEW file");
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  // The create choice is used up by OK and falls back to "only if exists".
  EXPECT_EQ(app_.EditorCreateNew, 0);
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.TXT"), "");
  EXPECT_EQ(Editor().lines(), (std::vector<std::string>{""}));
  ASSERT_TRUE(driver_.Escape(kForm));
  EXPECT_FALSE(ui_.IsLoaded(kForm));
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.TXT"), "");
  // A new name is created as given.
  Open(1);
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameLC2"));
  ASSERT_TRUE(driver_.Replace(kForm, "EdFileNameText", "New.Txt"));
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  EXPECT_TRUE(driver_.Visible(kForm, "Editor"));
  EXPECT_TRUE(std::filesystem::exists("New.Txt"));
}

// With the default choice a missing file is not created, and the window closes instead of showing
// an empty text.
TEST_F(FileEditorTest, AMissingFileClosesTheWindowInEitherMode) {
  for (int mode : {1, 2}) {
    Open(mode);
    ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
    EXPECT_FALSE(ui_.IsLoaded(kForm)) << mode;
    EXPECT_FALSE(std::filesystem::exists("SKYDRIFT.TXT"));
  }
}

TEST_F(FileEditorTest, AFailedSaveKeepsTheTextAndSaysWhy) {
  std::filesystem::create_directory("box");
  testing_support::WriteFile("box/text.txt", "a\r\n");
  Open(1);
  ASSERT_TRUE(driver_.Replace(kForm, "EdFileNameText", "box/text.txt"));
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  ASSERT_TRUE(driver_.Type(kForm, "Editor", "b"));
  // Removing the folder while the text is open makes the later write fail, although reading had
  // worked.
  std::filesystem::remove_all("box");
  ASSERT_TRUE(driver_.Click(kForm, "SkEdOkCMD"));
  ASSERT_TRUE(driver_.Visible(kForm, "Editor"));
  // The "b" went in at the caret, which starts in front of the "a". The window stays, so the text
  // can still be saved elsewhere or copied.
  EXPECT_EQ(Editor().Text(), "ba\r\n");
  EXPECT_EQ(driver_.Caption(kForm, "EdStatusLab"),
            "Cannot write box/text.txt: No such file or directory");
}

TEST_F(FileEditorTest, AFileTooLargeToEditStaysInTheChooserUntouched) {
  // One byte over the limit, the smallest size that must be refused.
  testing_support::WriteFile("big.txt", std::string(dialogs::kMaxEditBytes + 1, 'x'));
  Open(1);
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameLC2"));  // not even emptied
  ASSERT_TRUE(driver_.Replace(kForm, "EdFileNameText", "big.txt"));
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  EXPECT_TRUE(ChooserShown());
  EXPECT_FALSE(driver_.Visible(kForm, "Editor"));
  EXPECT_EQ(driver_.Caption(kForm, "EdStatusLab"), "File too large to edit (over 4 MB): big.txt");
  // The size is unchanged although "always create" was chosen: the limit is tested before the file
  // is emptied.
  EXPECT_EQ(std::filesystem::file_size("big.txt"), dialogs::kMaxEditBytes + 1);
}

TEST_F(FileEditorTest, TheViewerShowsEveryLineWholeWithItsBytes) {
  testing_support::WriteFile("skydrift.cap", "one, two\r\n\x01\xb0\tx\r\nlast");
  Open(2);
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  ASSERT_TRUE(driver_.Visible(kForm, "ViewList"));
  const auto& view = Get<ui::TextArea>(kForm, "ViewList");
  EXPECT_EQ(view.lines(), (std::vector<std::string>{"one, two", "\x01\xb0\tx", "last"}));
  // The two bytes in front of the tab fill columns 0 and 1, so six blanks lead to column 8. The
  // tab is widened only in the shown row; lines() keeps the byte.
  EXPECT_EQ(view.ShownRow(1), "\x01\xb0      x");
  EXPECT_EQ(view.row(), 0);
  // The keys are accepted but change nothing, as the list is for viewing.
  ASSERT_TRUE(driver_.Type(kForm, "ViewList", "zz"));
  EXPECT_EQ(view.lines()[0], "one, two");
  ASSERT_TRUE(driver_.Click(kForm, "ViewQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded(kForm));
}

// Stumble: the viewer cut lines at its width with no way to the rest, and
// said neither which file it showed nor where; its chooser spoke of editing.
TEST_F(FileEditorTest, TheViewerReachesLongLinesAndShowsTheFileAndThePosition) {
  std::string wide;
  // Each character is its own column modulo 10, so the first digit of a shown row tells how far it
  // is scrolled.
  for (int i = 0; i < 200; ++i) wide += static_cast<char>('0' + i % 10);
  testing_support::WriteFile("skydrift.cap", wide + "\r\nshort\r\nlast");
  Open(2);
  EXPECT_EQ(driver_.Caption(kForm, "EdFileNameLabel"), " FILE to be viewed:  ");
  ASSERT_TRUE(driver_.Click(kForm, "EdFileNameOKCMD"));
  const auto& view = Get<ui::TextArea>(kForm, "ViewList");
  const auto position = [this] { return driver_.Caption(kForm, "ViewPosLab"); };
  EXPECT_EQ(position(), " SKYDRIFT.CAP  line 1/3  column 1 of 200");
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(driver_.PressKey(kForm, "ViewList", ui::kKeyRight));
  // Ten presses scroll by ten columns, and 76 columns fit in the view. The position counts from 1,
  // hence column 11.
  EXPECT_EQ(view.ShownRow(0), wide.substr(10, 76));
  EXPECT_EQ(position(), " SKYDRIFT.CAP  line 1/3  column 11 of 200");
  // More presses than the line has columns, to run into the stop. It lies at column 125, which
  // leaves 75 characters and one blank in the 76 columns.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(driver_.PressKey(kForm, "ViewList", ui::kKeyRight));
  EXPECT_EQ(core::TrimRight(view.ShownRow(0)), wide.substr(125));  // the end, and no further
  ASSERT_TRUE(driver_.PressKey(kForm, "ViewList", ui::kKeyLeft));
  // One step back starts the row at column 124, whose digit is 4.
  EXPECT_EQ(view.ShownRow(0).substr(0, 3), "456");
  ASSERT_TRUE(driver_.PressKey(kForm, "ViewList", ui::kKeyDown));
  ASSERT_TRUE(driver_.PressKey(kForm, "ViewList", ui::kKeyHome));
  // A line that fits the view is reported without the column part.
  EXPECT_EQ(position(), " SKYDRIFT.CAP  line 2/3");
  EXPECT_EQ(view.ShownRow(1), "short");
}

}  // namespace
}  // namespace window_tests
