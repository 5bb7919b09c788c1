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
  // Slots count from 0 on the form but from 1 in app_, so slot 4 here is PwdFileName[5] there.
  std::string Name(int k) { return driver_.Text(kForm, "FiNames", k); }
  // A field emptied on its way to a new name shows "NOPWD" at once, so the
  // new name is put in whole, as a paste would.
  void Rename(int k, const char* name) {
    ui_.form(kForm).get<ui::TextBox>("FiNames", k).SetText(name);
  }
  // The dialog has two states, and their buttons exclude each other: PWDSave and PWDAbort with the
  // four fields, or PrgSaveCMD and PrgQuitCMD. Asking for the state also checks that no control of
  // the other one is left showing.
  bool Editing() {
    const bool editor = driver_.Visible(kForm, "PWDSave");
    EXPECT_EQ(editor, driver_.Visible(kForm, "PWDAbort"));
    EXPECT_EQ(editor, driver_.Visible(kForm, "PWDt", 3));
    EXPECT_EQ(editor, !driver_.Visible(kForm, "PrgSaveCMD"));
    EXPECT_EQ(editor, !driver_.Visible(kForm, "PrgQuitCMD"));
    return editor;
  }
  // The four fields in the order of the file's lines: prompt text, password, number of requests,
  // number of RETURNs.
  std::vector<std::string> Fields() {
    std::vector<std::string> f;
    for (int i = 0; i < 4; ++i) f.push_back(driver_.Text(kForm, "PWDt", i));
    return f;
  }
  // Replaces all four fields, so nothing from an earlier case remains. The index goes up after
  // each use and runs from 0 to 3.
  void TypeFile(const char* a, const char* b, const char* c, const char* d) {
    int i = 0;
    for (const char* line : {a, b, c, d}) ASSERT_TRUE(driver_.Replace(kForm, "PWDt", line, i++));
  }
};

TEST_F(ProgramSettingsTest, TheDefaultLineShowsTenEmptySlotsThatDoNotOpen) {
  Open();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Name(k), "NOPWD");
    ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", k));
    EXPECT_FALSE(Editing()) << k;
  }
  // The label numbers count from 1 and are padded on the left to three characters.
  EXPECT_EQ(driver_.Caption(kForm, "FiNumLab", 0), "  1");
  EXPECT_EQ(driver_.Caption(kForm, "FiNumLab", 9), " 10");
  ASSERT_TRUE(driver_.Replace(kForm, "FiNames", "", 4));
  EXPECT_EQ(Name(4), "NOPWD");
  // app_ holds each name padded to eight characters, while the field shows it without the blanks.
  EXPECT_EQ(app_.PwdFileName[5], "NOPWD   ");
}

// Backspacing a name away leaves "NOPWD" selected, so the name typed next
// takes its place instead of going in front of it ("ABNOPWD").
TEST_F(ProgramSettingsTest, ANameBackspacedAwayIsReplacedByWhatIsTypedNext) {
  Open();
  Rename(4, "N0BBS");
  // Behind the fifth letter of "N0BBS", so that five backspaces clear the whole name.
  ui_.form(kForm).get<ui::TextBox>("FiNames", 4).SetSelStart(5);
  ASSERT_TRUE(driver_.Type(kForm, "FiNames", "\b\b\b\b\b", 4));
  EXPECT_EQ(Name(4), "NOPWD");
  ASSERT_TRUE(driver_.Type(kForm, "FiNames", "AB", 4));
  EXPECT_EQ(Name(4), "AB");
  EXPECT_EQ(app_.PwdFileName[5], "AB      ");
}

TEST_F(ProgramSettingsTest, ANewNameGetsItsFileOfFourLinesAndItsPlaceInLine19) {
  Open();
  Rename(2, "N0BBS");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 2));
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Fields(), (std::vector<std::string>{"", "", "", ""}));  // no file yet
  // Yellow marks the slot whose file is being edited, and the hint to click a number turns grey
  // meanwhile. Both go back when the editor closes.
  EXPECT_EQ(ui_.form(kForm).control("FiNames", 2).back_color(), ui::kYellow);
  EXPECT_EQ(ui_.form(kForm).control("HLPLab").fore_color(), ui::kGrey);
  EXPECT_TRUE(ui_.form(kForm).get<ui::TextBox>("PWDt", 1).password);
  TypeFile("N0BBS>", "secret, with comma", "1", "2");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(ui_.form(kForm).control("FiNames", 2).back_color(), ui::kWhite);
  EXPECT_EQ(ui_.form(kForm).control("HLPLab").fore_color(), ui::kRed);
  EXPECT_EQ(testing_support::ReadFile("N0BBS.PWD"), "N0BBS>\r\nsecret, with comma\r\n1\r\n2\r\n");
  // The braces clear the structure; stat fills it only when it succeeds, which is why its result
  // is asserted before the mode is read.
  struct stat st {};
  ASSERT_EQ(::stat("N0BBS.PWD", &st), 0);
  // The file holds a password in plain text, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Each slot takes nine characters, the padded name and a "*", so the third one starts at offset
  // 18.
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
  // When a file ends early, its last line fills the fields that are left; with no line at all they
  // stay empty. A missing line end after the last line makes no difference.
  const Case cases[] = {
      {"", {"", "", "", ""}},
      {"BBS>\r\n", {"BBS>", "BBS>", "BBS>", "BBS>"}},
      {"BBS>\r\npass\r\n", {"BBS>", "pass", "pass", "pass"}},
      {"BBS>\npass", {"BBS>", "pass", "pass", "pass"}},
  };
  Open({{19,
         "ONE     *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
         "*NOPWD   *"}});
  // The editor stays open between the cases, so each click on the number has to read the file
  // again.
  for (const Case& c : cases) {
    // Slot 0 holds "ONE", yet the file is found under its lower-case name.
    testing_support::WriteFile("one.pwd", c.file);
    ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
    EXPECT_EQ(Fields(), c.fields) << c.file;
  }
}

TEST_F(ProgramSettingsTest, PwdSaveKeepsTheLinesAfterTheFourthAndNarrowsAccess) {
  Open({{19,
         "ONE     *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
         "*NOPWD   *"}});
  // Six lines, two more than the editor shows. They have to survive a save that rewrites the first
  // four.
  testing_support::WriteFile("ONE.PWD", "old>\r\nold\r\n1\r\n0\r\nPOS\r\nmore\r\n");
  ::chmod("ONE.PWD", 0644);
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  EXPECT_EQ(Fields(), (std::vector<std::string>{"old>", "old", "1", "0"}));
  TypeFile("new>", "new", "2", "1");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_EQ(testing_support::ReadFile("ONE.PWD"), "new>\r\nnew\r\n2\r\n1\r\nPOS\r\nmore\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("ONE.PWD", &st), 0);
  // The file existed with mode 0644, so it is not enough to set the narrow mode on creation.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProgramSettingsTest, AFileThatCannotBeWrittenKeepsTheEditorOpenAndSaysSo) {
  Open();
  // There is no folder "gone", so the name is accepted but its file cannot be created.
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

// A name is typed key by key into a cleared field: what line 19 cannot hold
// is refused at the key that makes it so, with the reason, and Save stores
// the names the fields show.
TEST_F(ProgramSettingsTest, NamesThatLine19CannotHoldAreRefusedAtEntryAndSaveStoresTheRest) {
  struct Case {
    const char* typed;
    const char* kept;
    const char* why;
  };
  // Refusal is by single key, so the rest of the name still goes in: "A*B" loses the star and
  // keeps "AB", and "ABCDEFGHIJ" stops after the H.
  const Case cases[] = {
      {"TEST", "TEST", ""},
      {"ABCDEFGHIJ", "ABCDEFGH", "Name not taken: at most 8 characters."},
      {"A*B", "AB", "Name not taken: \"*\" and \",\" cannot be part of it."},
      {"A,B", "AB", "Name not taken: \"*\" and \",\" cannot be part of it."},
      {" AB", "AB", "Name not taken: it cannot begin with a blank."},
      {"A\tB", "AB", ""},  // a control key inserts nothing
      {"MY BBS", "MY BBS", ""},
  };
  Open();
  for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
    const Case& c = cases[k];
    // Cleared for each case, since an accepted name is expected to leave no reason and the one
    // from the case before would still stand there.
    ui_.form(kForm).control("PrgStatusLab").SetCaption("");
    ASSERT_TRUE(driver_.Replace(kForm, "FiNames", c.typed, k));
    EXPECT_EQ(Name(k), c.kept) << c.typed;
    EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"), c.why) << c.typed;
  }
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(19),
            "TEST    *ABCDEFGH*AB      *AB      *AB      *AB      *MY BBS  *NOPWD   *NOPWD   "
            "*NOPWD   *");
  // Loading the dialog again shows that the name comes back from the stored line, not from the old
  // field.
  ui_.Reload(kForm);
  EXPECT_EQ(Name(1), "ABCDEFGH");
}

// A field shows the name without line 19's padding: End puts the caret
// after the name, and what is typed there lengthens it.
TEST_F(ProgramSettingsTest, TypingAfterTheEndOfAStoredNameLengthensIt) {
  Open({{19, "N0BBS   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *"
             "NOPWD   *NOPWD   *"}});
  EXPECT_EQ(Name(0), "N0BBS");
  auto& box = ui_.form(kForm).get<ui::TextBox>("FiNames", 0);
  box.SetSelStart(static_cast<int>(box.text().size()));  // End
  ASSERT_TRUE(driver_.Type(kForm, "FiNames", "XYZ", 0));
  EXPECT_EQ(Name(0), "N0BBSXYZ");
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"), "");
  // The name is already eight characters long, so a ninth is refused and the field stays as it
  // was.
  ASSERT_TRUE(driver_.Type(kForm, "FiNames", "W", 0));
  EXPECT_EQ(Name(0), "N0BBSXYZ");
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"), "Name not taken: at most 8 characters.");
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  // Two slots of nine characters: a full-length name leaves no blank before its "*".
  EXPECT_EQ(FileLine(19).substr(0, 18), "N0BBSXYZ*NOPWD   *");
  EXPECT_EQ(app_.PwdFileName[1], "N0BBSXYZ");
}

// The counts of a password file are numbers the responder can use, and a
// file the editor cannot show whole is not opened.
TEST_F(ProgramSettingsTest, CountsOutOfRangeAndOversizedFilesAreRefusedWithTheReason) {
  Open({{19,
         "ONE     *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
         "*NOPWD   *"}});
  struct Case {
    const char* requests;
    const char* returns;
    const char* why;
  };
  const Case cases[] = {
      {"abc", "0", "Not saved: line 3 (requests) \"abc\" is not a number."},
      {"-5", "0", "Not saved: line 3 (requests) \"-5\" must be a whole number from 0 to 99."},
      {"", "0", "Not saved: line 3 (requests) \"\" is not a number."},
      {"1", "1.5", "Not saved: line 4 (RETURNs) \"1.5\" must be a whole number from 0 to 100."},
      {"1", "101", "Not saved: line 4 (RETURNs) \"101\" must be a whole number from 0 to 100."},
  };
  // One click is enough for all the cases, because a refused save leaves the editor open.
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  for (const Case& c : cases) {
    TypeFile("BBS>", "pw", c.requests, c.returns);
    ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
    EXPECT_TRUE(Editing()) << c.why;
    EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"), c.why);
    // The counts are checked before anything is written, so a refusal does not even create the
    // file.
    EXPECT_FALSE(std::filesystem::exists("ONE.PWD"));
  }
  // The upper limits themselves are valid. The blank before 99 is accepted and goes to the file as
  // typed.
  TypeFile("BBS>", "pw", " 99", "100");
  ASSERT_TRUE(driver_.Click(kForm, "PWDSave"));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(testing_support::ReadFile("ONE.PWD"), "BBS>\r\npw\r\n 99\r\n100\r\n");

  // One character over the limit on the second line, which the message has to name.
  const std::string long_line(core::kMaxPasswordLine + 1, 'x');
  testing_support::WriteFile("ONE.PWD", "BBS>\r\n" + long_line + "\r\n1\r\n0\r\n");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"),
            "Not opened: ONE.PWD line 2 is longer than 4096 characters.");
  // One byte over 1 MB and nothing but empty lines, so no line is too long and the size alone is
  // the reason.
  testing_support::WriteFile("ONE.PWD", std::string((1u << 20) + 1, '\n'));
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"), "Not opened: ONE.PWD is larger than 1 MB.");
  // The field takes no more than a line of the file may have, so what is typed here can be opened
  // again later.
  EXPECT_EQ(ui_.form(kForm).get<ui::TextBox>("PWDt", 1).max_length,
            static_cast<int>(core::kMaxPasswordLine));
}

TEST_F(ProgramSettingsTest, PwdAbortPutsTheNamesOfLine19Back) {
  Open();
  Rename(0, "FIRST");
  ASSERT_TRUE(driver_.Click(kForm, "FiNumLab", 0));
  // Escape follows the state: with the editor open it is PWD Abort, otherwise it is Quit and
  // closes the dialog.
  ASSERT_TRUE(driver_.Escape(kForm));  // PWD Abort
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Name(0), "NOPWD");
  EXPECT_EQ(app_.PwdFileName[1], "NOPWD   ");
  EXPECT_FALSE(std::filesystem::exists("FIRST.PWD"));
}

TEST_F(ProgramSettingsTest, TheTimeOutHoldsAtOnceAndQuitRestoresIt) {
  // Starts from a value other than the one typed below, so putting it back can be told from
  // leaving it alone.
  Open({{15, "180"}});
  EXPECT_EQ(driver_.Text(kForm, "p15"), "180");
  ASSERT_TRUE(driver_.Replace(kForm, "p15", "60"));
  EXPECT_EQ(Line(15), "60");
  EXPECT_EQ(app_.settings.YappTimeout, 60);
  // Not a time-out: the last one stays in force, and Save refuses it.
  for (const char* typed : {"x9", "-5", "0"}) {
    ASSERT_TRUE(driver_.Replace(kForm, "p15", typed));
    EXPECT_EQ(app_.settings.YappTimeout, 60) << typed;
  }
  // The field still holds the "0" typed last. Save judges what the field shows, not the 60 in
  // force, and keeps the dialog open.
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_TRUE(ui_.IsLoaded(kForm));
  EXPECT_EQ(driver_.Caption(kForm, "PrgStatusLab"),
            "Not saved: TIMEOUT \"0\" must be a whole number from 1 to 99999.");
  EXPECT_EQ(FileLine(15), "180");
  ASSERT_TRUE(driver_.Escape(kForm));  // Quit
  EXPECT_FALSE(ui_.IsLoaded(kForm));
  // The change to 60 was already in the settings in memory, so Quit has to undo it there too; the
  // file never had it.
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
    // The names must stay in the order of the buttons array, since i alone pairs them with their
    // captions.
    for (const char* b : {"PWDAbort", "PWDSave", "PrgSaveCMD", "PrgQuitCMD"})
      EXPECT_EQ(driver_.Caption(kForm, b), c.buttons[i++]);
  }
  // Checked after the loop, so the dialog is still in the language of the last case, Italian.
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
  // The stored "UTF-8" selects the third option again when the dialog loads.
  EXPECT_TRUE(ui_.form(kForm).get<ui::OptionButton>("CharsetOPT", 2).value());
  ASSERT_TRUE(driver_.Click(kForm, "CharsetOPT", 1));
  ASSERT_TRUE(driver_.Click(kForm, "PrgQuitCMD"));
  EXPECT_EQ(app_.settings[20], "UTF-8");
  ui_.Reload(kForm);
  // Going back to the first option must write "NOT", the word the line had at the start, and not
  // the name of a character set.
  ASSERT_TRUE(driver_.Click(kForm, "CharsetOPT", 0));
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(20), "NOT");
}

TEST_F(ProgramSettingsTest, YappcIsOnForNotAndAltYTurnsItOffOnLine21) {
  Open();
  // Fetches the box at each call, because the form is loaded again several times and a reference
  // kept from before would belong to the old one.
  const auto ticked = [&] { return ui_.form(kForm).get<ui::CheckBox>("YappcCHK").value(); };
  EXPECT_EQ(ticked(), 1);  // "NOT"
  ASSERT_TRUE(driver_.AccessKey(kForm, 'Y'));
  EXPECT_EQ(ticked(), 0);
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  EXPECT_EQ(FileLine(21), "OFF");
  // Read into a separate object, so the check covers the file that Save wrote and not the settings
  // in app_.
  core::Settings read;
  ASSERT_TRUE(core::LoadSettings(read));
  EXPECT_TRUE(read.replaced.empty());
  // Quit puts back what the dialog found.
  ui_.Reload(kForm);
  EXPECT_EQ(ticked(), 0);
  ASSERT_TRUE(driver_.AccessKey(kForm, 'Y'));
  ASSERT_TRUE(driver_.Click(kForm, "PrgQuitCMD"));
  // The second Alt+Y had ticked the box again, and Quit must leave the saved "OFF" in force.
  EXPECT_EQ(app_.settings[21], "OFF");
  ui_.Reload(kForm);
  ASSERT_TRUE(driver_.AccessKey(kForm, 'Y'));
  ASSERT_TRUE(driver_.Click(kForm, "PrgSaveCMD"));
  // A ticked box is stored as "NOT", so turning it off and on again gives back the default line.
  EXPECT_EQ(FileLine(21), "NOT");
}

}  // namespace
}  // namespace window_tests
