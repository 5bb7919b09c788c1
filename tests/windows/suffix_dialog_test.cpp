#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

class SuffixDialogTest : public WindowTest {
 protected:
  // Returns void because ASSERT macros require it. A failure here ends only this helper, not the
  // calling test.
  void Open() {
    ASSERT_TRUE(driver_.Click("Skstart", "STNC"));
    ASSERT_TRUE(driver_.Visible("Sktnc"));
  }
  int Ticked(const char* box) { return Get<ui::CheckBox>("Sktnc", box).value(); }
};

// Input is cut to three characters and upper-cased: "a.1z" becomes "A.1", so dots and digits pass
// and count. The empty case follows "x", which proves that OK can clear a suffix already stored.
TEST_F(SuffixDialogTest, OkStoresAtMostThreeCharactersInUpperCase) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{"ini", "INI"}, {"abcd", "ABC"}, {"x", "X"}, {"", ""}, {"a.1z", "A.1"}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    Open();
    ASSERT_TRUE(driver_.Replace("Sktnc", "SufText1", c.typed));
    ASSERT_TRUE(driver_.Replace("Sktnc", "SufText2", c.typed));
    ASSERT_TRUE(driver_.Click("Sktnc", "SufOKCMD"));
    EXPECT_EQ(FileLine(17), c.stored);
    EXPECT_EQ(FileLine(18), c.stored);
    EXPECT_FALSE(ui_.IsLoaded("Sktnc"));
  }
}

TEST_F(SuffixDialogTest, TheBoxesShowAndSetLinesThirteenAndFourteen) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    WriteSettings({{13, "INI"}, {14, "NOT"}, {16, language}});
    ui_.Reload("Skstart");
    Open();
    EXPECT_EQ(Ticked("SufCHK1"), 1);
    EXPECT_EQ(Ticked("SufCHK2"), 0);
    const std::string file = SettingsFile();
    ASSERT_TRUE(driver_.Click("Sktnc", "SufOKCMD"));
    EXPECT_EQ(SettingsFile(), file);  // nothing changed, the same values written back
  }
  Open();
  ASSERT_TRUE(driver_.Click("Sktnc", "SufCHK1"));
  ASSERT_TRUE(driver_.Click("Sktnc", "SufCHK2"));
  ASSERT_TRUE(driver_.Click("Sktnc", "SufOKCMD"));
  EXPECT_EQ(FileLine(13), "NOT");
  EXPECT_EQ(FileLine(14), "END");
  WriteSettings({{13, "ini"}, {14, "END "}});  // only the exact values tick a box
  ui_.Reload("Skstart");
  Open();
  EXPECT_EQ(Ticked("SufCHK1"), 0);
  EXPECT_EQ(Ticked("SufCHK2"), 0);
}

TEST_F(SuffixDialogTest, QuitStoresNothing) {
  Start();
  // A copy, not a reference, so it keeps the table as it was before the dialog. Table and file are
  // both compared because a value could change in memory without being saved.
  const auto table = app_.settings.SettingLine;
  const std::string file = SettingsFile();
  Open();
  ASSERT_TRUE(driver_.Replace("Sktnc", "SufText1", "new"));
  ASSERT_TRUE(driver_.Replace("Sktnc", "SufText2", "end"));
  ASSERT_TRUE(driver_.Click("Sktnc", "SufCHK1"));
  ASSERT_TRUE(driver_.Click("Sktnc", "SufCHK2"));
  ASSERT_TRUE(driver_.Click("Sktnc", "SufQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded("Sktnc"));
  EXPECT_EQ(app_.settings.SettingLine, table);
  EXPECT_EQ(SettingsFile(), file);
}

TEST_F(SuffixDialogTest, TextsCarryTheCurrentSuffixesInBothLanguages) {
  struct Case {
    const char* line16;
    const char* control;
    std::string text;
  };
  // The runs of 21 and 27 blanks equal the length of the text before INI in each language, so the
  // second suffix lines up under the first.
  const Case cases[] = {
      {"ENG", "SufLab1", "    Suffix file names for initial TNC setting"},
      {"ENG", "SufLab2",
       " Current suffix are: INI (SKYDRIFT.INI)\r\n" + std::string(21, ' ') + "NOT (SKYDRIFT.NOT)"},
      {"ENG", "SufLab3", " ENTER new suffix for initial setting"},
      {"ENG", "SufLab4", " ENTER new suffix for final setting"},
      {"ENG", "SufCHK1", "  At START, if present, send SKYDRIFT.INI to the TNC"},
      {"ENG", "SufCHK2", "  At END,   if present, send SKYDRIFT.END to the TNC"},
      {"ENG", "SufOKCMD", "O K"},
      {"ENG", "SufQuitCMD", "Quit"},
      {"ITA", "SufLab1", "      Suffissi nomi files per settaggio TNC "},
      {"ITA", "SufLab2",
       " I suffissi correnti sono: INI (SKYDRIFT.INI)\r\n" + std::string(27, ' ') +
           "NOT (SKYDRIFT.NOT)"},
      {"ITA", "SufLab3", " NUOVO suffisso per SETTAGGIO iniziale"},
      {"ITA", "SufLab4", " NUOVO suffisso per SETTAGGIO finale"},
      {"ITA", "SufCHK1", "  All'INIZIO, se esiste, manda SKYDRIFT.INI al TNC"},
      {"ITA", "SufCHK2", "  Alla FINE,  se esiste, manda SKYDRIFT.NOT al TNC"},
      {"ITA", "SufOKCMD", "O K"},
      {"ITA", "SufQuitCMD", "Esce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line16) + " " + c.control);
    WriteSettings({{16, c.line16}});
    ui_.Reload("Skstart");
    ui_.Reload("Sktnc");
    EXPECT_EQ(driver_.Caption("Sktnc", c.control), c.text);
    EXPECT_EQ(ui_.form("Sktnc").caption(),
              std::string(c.line16) == "ITA" ? "File di comandi TNC" : "TNC Command Files");
  }
  EXPECT_EQ(driver_.Text("Sktnc", "SufText1"), "INI");
  // The caret sits behind the third character, at the end of the suffix.
  EXPECT_EQ(Get<ui::TextBox>("Sktnc", "SufText1").sel_start(), 3);
  EXPECT_EQ(driver_.Text("Sktnc", "SufText2"), "NOT");
  EXPECT_EQ(Get<ui::TextBox>("Sktnc", "SufText2").sel_start(), 3);
}

}  // namespace
}  // namespace window_tests
