#include <sys/stat.h>

#include <string>

#include "core/password_responder.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

constexpr const char* kForm = "SkSetPRG";

class ProgramSettingsTest : public WindowTest {
 protected:
  // The settings loaded and the password files read, as the terminal leaves
  // them, then the dialog.
  void Open(const std::map<int, std::string>& lines = {}) {
    WriteSettings(lines);
    ui_.Reload("Skstart");
    core::LoadPasswordFiles(app_);
    ui_.Reload(kForm);
  }
  std::string Name(int k) { return driver_.Text(kForm, "FiNames", k); }
  // A field emptied on its way to a new name shows "NOPWD" at once, so the
  // new name is put in whole, as a paste would.
  void Rename(int k, const char* name) {
    ui_.form(kForm).get<ui::TextBox>("FiNames", k).SetText(name);
  }
  bool Editing() {
    const bool editor = driver_.Visible(kForm, "PWDSave");
    EXPECT_EQ(editor, driver_.Visible(kForm, "PWDAbort"));
    EXPECT_EQ(editor, driver_.Visible(kForm, "PWDt", 3));
    EXPECT_EQ(editor, !driver_.Visible(kForm, "PrgSaveCMD"));
    EXPECT_EQ(editor, !driver_.Visible(kForm, "PrgQuitCMD"));
    return editor;
  }
  std::vector<std::string> Fields() {
    std::vector<std::string> f;
    for (int i = 0; i < 4; ++i) f.push_back(driver_.Text(kForm, "PWDt", i));
    return f;
  }
  void TypeFile(const char* a, const char* b, const char* c, const char* d) {
    int i = 0;
    for (const char* line : {a, b, c, d}) ASSERT_TRUE(driver_.Replace(kForm, "PWDt", line, i++));
  }
};

TEST_F(ProgramSettingsTest, TheDefaultLineShowsTenEmptySlotsThatDoNotOpen) {
  Open();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Name(k), "NOPWD   ");
    ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", k));
    EXPECT_FALSE(Editing()) << k;
  }
  EXPECT_EQ(driver_.Caption(kForm, "FiNumLab", 0), "  1");
  EXPECT_EQ(driver_.Caption(kForm, "FiNumLab", 9), " 10");
  ASSERT_TRUE(driver_.Replace(kForm, "FiNames", "", 4));
  EXPECT_EQ(Name(4), "NOPWD");
  EXPECT_EQ(app_.PwdFileName[5], "NOPWD");
}

TEST_F(ProgramSettingsTest, ANewNameGetsItsFileOfFourLinesAndItsPlaceInLine19) {
  Open();
  Rename(2, "N0BBS");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 2));
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Fields(), (std::vector<std::string>{"", "", "", ""}));  // no file yet
  EXPECT_EQ(ui_.form(kForm).control("FiNames", 2).back_color(), ui::kYellow);
  EXPECT_EQ(ui_.form(kForm).control("HLPLab").fore_color(), ui::kGrey);
  EXPECT_TRUE(ui_.form(kForm).get<ui::TextBox>("PWDt", 1).password);
  TypeFile("N0BBS>", "secret, with comma", "1", "2");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(ui_.form(kForm).control("FiNames", 2).back_color(), ui::kWhite);
  EXPECT_EQ(ui_.form(kForm).control("HLPLab").fore_color(), ui::kRed);
  EXPECT_EQ(testing_support::ReadFile("N0BBS.PWD"), "N0BBS>\r\nsecret, with comma\r\n1\r\n2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("N0BBS.PWD", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Line(19),
            "NOPWD   *NOPWD   *N0BBS   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
            "*NOPWD   *NOPWD   *");
  // The responder uses it at once.
  EXPECT_EQ(app_.PwdRecord[3],
            (std::vector<std::string>{"N0BBS>", "secret, with comma", "1", "2"}));
  // Line 19 reaches the file with Save.
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(19), Line(19));
  EXPECT_FALSE(ui_.IsLoaded(kForm));
}

TEST_F(ProgramSettingsTest, ShortFilesRepeatTheirLastLine) {
  struct Case {
    const char* file;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {"", "", "", ""}},
      {"BBS>\r\n", {"BBS>", "BBS>", "BBS>", "BBS>"}},
      {"BBS>\r\npass\r\n", {"BBS>", "pass", "pass", "pass"}},
      {"BBS>\npass", {"BBS>", "pass", "pass", "pass"}},
  };
  Open({{19,
         "ONE     *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
         "*NOPWD   *"}});
  for (const Case& c : cases) {
    testing_support::WriteFile("one.pwd", c.file);
    ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
    EXPECT_EQ(Fields(), c.fields) << c.file;
  }
}

TEST_F(ProgramSettingsTest, PwdSaveKeepsTheLinesAfterTheFourthAndNarrowsAccess) {
  Open({{19,
         "ONE     *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
         "*NOPWD   *"}});
  testing_support::WriteFile("ONE.PWD", "old>\r\nold\r\n1\r\n0\r\nPOS\r\nmore\r\n");
  ::chmod("ONE.PWD", 0644);
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"old>", "old", "1", "0"}));
  TypeFile("new>", "new", "2", "1");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_EQ(testing_support::ReadFile("ONE.PWD"), "new>\r\nnew\r\n2\r\n1\r\nPOS\r\nmore\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("ONE.PWD", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProgramSettingsTest, AFileThatCannotBeWrittenKeepsTheEditorOpenAndSaysSo) {
  Open();
  Rename(0, "gone/x");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  TypeFile("a", "b", "1", "0");
  const std::string before = Line(19);
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Fields(), (std::vector<std::string>{"a", "b", "1", "0"}));
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"),
            "Cannot write gone/x.PWD: No such file or directory");
  EXPECT_EQ(Line(19), before);
}

TEST_F(ProgramSettingsTest, NamesAreCutToEightAndOnlyPwdSaveRebuildsLine19) {
  Open();
  Rename(0, "ABCDEFGHIJ");
  Rename(1, "RENAMED");
  ASSERT_TRUE(driver_.Click(kForm, "PWDAbort") == false);  // hidden in browse mode
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  TypeFile("r", "p", "1", "0");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_TRUE(std::filesystem::exists("ABCDEFGHIJ.PWD"));
  EXPECT_EQ(Line(19).substr(0, 18), "ABCDEFGH*RENAMED *");

  // A rename without PWD Save is dropped by Save.
  ui_.Reload(kForm);
  Rename(0, "OTHER");
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(19).substr(0, 9), "ABCDEFGH*");
  ui_.Reload(kForm);
  EXPECT_EQ(Name(0), "ABCDEFGH");
}

TEST_F(ProgramSettingsTest, PwdAbortPutsTheNamesOfLine19Back) {
  Open();
  Rename(0, "FIRST");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  ASSERT_TRUE(driver_.Escape(kForm));  // PWD Abort
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Name(0), "NOPWD   ");
  EXPECT_EQ(app_.PwdFileName[1], "NOPWD   ");
  EXPECT_FALSE(std::filesystem::exists("FIRST.PWD"));
}

TEST_F(ProgramSettingsTest, TheTimeOutHoldsAtOnceAndQuitRestoresIt) {
  Open({{15, "180"}});
  EXPECT_EQ(driver_.Text(kForm, "p15"), "180");
  ASSERT_TRUE(driver_.Replace(kForm, "p15", "60"));
  EXPECT_EQ(Line(15), "60");
  EXPECT_EQ(app_.settings.YappTimeout, 60);
  ASSERT_TRUE(driver_.Replace(kForm, "p15", "x9"));
  EXPECT_EQ(app_.settings.YappTimeout, 0);
  ASSERT_TRUE(driver_.Escape(kForm));  // Quit
  EXPECT_FALSE(ui_.IsLoaded(kForm));
  EXPECT_EQ(Line(15), "180");
  EXPECT_EQ(app_.settings.YappTimeout, 180);
  EXPECT_EQ(FileLine(15), "180");
}

TEST_F(ProgramSettingsTest, CaptionsInBothLanguages) {
  struct Case {
    const char* language;
    const char* title;
    const char* help4;
    const char* buttons[4];
  };
  const Case cases[] = {
      {"ENG",
       "Program Environment Settings",
       " 4th line: number of RETURN to send AFTER Password Reply",
       {"PWD Abort ", "PWD Save", "Save", "Quit"}},
      {"ITA",
       "Impostazione parametri generali",
       " 4a linea: Quanti RETURN inviare DOPO la Password",
       {"Abbandona", "Salva PWD", "Salva", "Esce"}},
  };
  for (const Case& c : cases) {
    Open({{16, c.language}});
    EXPECT_EQ(driver_.Caption(kForm, "PRGlab"), c.title);
    EXPECT_EQ(driver_.Caption(kForm, "HLPLab1", 3), c.help4);
    int i = 0;
    for (const char* b : {"PWDAbort", "PWDSave", "PrgSaveCMD", "PrgQuitCMD"})
      EXPECT_EQ(driver_.Caption(kForm, b), c.buttons[i++]);
  }
  EXPECT_EQ(driver_.Caption(kForm, "HLPLab"),
            "\r\r\rClick\rsul NUMERO di un File\r(Nome < > NOPWD)\rper EDITARNE la Password");
}

TEST_F(ProgramSettingsTest, TheCharacterSetIsChosenHereAndLine20KeepsNotForCodePage437) {
  Open();
  EXPECT_TRUE(ui_.form(kForm).get<ui::OptionButton>("CharsetOPT", 0).value());  // "NOT"
  EXPECT_EQ(driver_.Caption(kForm, "CharsetOPT", 2), "UTF-8");
  ASSERT_TRUE(driver_.Click(kForm, "CharsetOPT", 2));
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(20), "UTF-8");
  // Quit puts back what the dialog found.
  ui_.Reload(kForm);
  EXPECT_TRUE(ui_.form(kForm).get<ui::OptionButton>("CharsetOPT", 2).value());
  ASSERT_TRUE(driver_.Click(kForm, "CharsetOPT", 1));
  ASSERT_TRUE(driver_.Click(kForm, "PrgQuitCMD"));
  EXPECT_EQ(app_.settings[20], "UTF-8");
  ui_.Reload(kForm);
  ASSERT_TRUE(driver_.Click(kForm, "CharsetOPT", 0));
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(20), "NOT");
}

}  // namespace
}  // namespace window_tests
