/*
 * Drives the program's start window by form and control name and checks what it shows, what it
 * writes and where its buttons lead. Each test starts the window or the terminal, or writes
 * settings and reloads the form, then acts through driver_. Results are read in three places: the
 * screen, the settings table in memory (Line) and the file on disk (FileLine, SettingsFile). Table
 * and file may differ until a save, so they are checked apart. Settings must be written before the
 * window loads, because loading is what puts them in force.
 */
#include <string>

#include "core/settings.h"
#include "core/window_links.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

using StartWindowTest = WindowTest;

TEST_F(StartWindowTest, FirstStartWritesTheDefaultFileAndShowsEnglish) {
  Start();
  EXPECT_EQ(SettingsFile(), core::DefaultSettingsFileText());
  EXPECT_TRUE(driver_.Visible("Skstart"));
  EXPECT_EQ(app_.UiLanguage, core::kEnglish);
  EXPECT_EQ(app_.LinkState, core::kTerminalNotRun);
  EXPECT_EQ(Line(16), "ENG");  // in memory, saved with the next save
  // Choosing English for a line that says NOT must not touch the file: it still equals the default
  // text, while the table already holds ENG.
  EXPECT_EQ(FileLine(16), "NOT");
  EXPECT_EQ(app_.VersionText, "SKYDRIFT Packet Terminal  Version 1.0");
  EXPECT_EQ(app_.yapp_frames.YappSI, "\x05\x01");  // the frame constants are built
  EXPECT_EQ(driver_.Caption("Skstart", "Language"), "Cambia in: Italiano");
  EXPECT_EQ(driver_.Caption("Skstart", "MoseLabel"), "M O U S E  required!");
  EXPECT_EQ(driver_.Caption("Skstart", "start"), "Start");
  EXPECT_EQ(driver_.Caption("Skstart", "Help"), "Help!");
  EXPECT_EQ(driver_.Caption("Skstart", "SCom"), "Set COM");
  EXPECT_EQ(driver_.Caption("Skstart", "STNC"), "Set TNC");
  EXPECT_EQ(driver_.Caption("Skstart", "Quit"), "Quit");
}

// The first start in a folder says how to begin and offers the choice of
// port at once; a folder that has its settings is left to the user.
TEST_F(StartWindowTest, AFolderWithoutSettingsOffersThePortFirst) {
  Start();
  EXPECT_EQ(driver_.Caption("Skstart", "SetNoteLabel"),
            "A new folder: SKYDRIFT.SET was made here. Set COM (Alt+C) chooses the TNC's port, "
            "Help! (Alt+H) tells how to begin.");
  ASSERT_TRUE(driver_.Visible("SkCom"));
  // Visible alone would also hold for a dialog behind the start window; the port choice has to be
  // the form in front.
  EXPECT_EQ(ui_.active_form(), &ui_.form("SkCom"));
  EXPECT_EQ(driver_.Caption("SkCom", "ComStatusLabel"),
            "A new folder: choose the TNC's port above, or type it, and Save. SIM: is a "
            "simulated station, to try the program without a radio.");
  const auto& ports = Get<ui::ListBox>("SkCom", "Portlist");
  std::vector<std::string> kinds;
  // The first five entries are compared in order, because the selection further down picks by
  // position, counted from 0.
  for (int i = 0; i < 5; ++i) kinds.push_back(ports.List(i));
  EXPECT_EQ(kinds, (std::vector<std::string>{"COM1:", "COM2:", "SIM: simulated station",
                                             "KISS: Direwolf 127.0.0.1:8001",
                                             "AGW: Direwolf 127.0.0.1:8000"}));
  // SIM: picked and saved: the start window starts the simulated station.
  ASSERT_TRUE(driver_.Select("SkCom", "Portlist", 2));
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(1), "SIM:");
  EXPECT_FALSE(driver_.Visible("SkCom"));

  // The next run in that folder: no offer, no note.
  ui_.Unload("Skstart");
  // A second application and App stand in for the next run. They share the clock, the fake ports
  // and the folder with the first, so the choice made above can reach them only through the saved
  // file.
  ui::Application again_ui;
  core::App again(again_ui, clock_, FakePorts(ports_));
  RegisterForms(again);
  StartProgram(again);
  EXPECT_FALSE(again_ui.IsLoaded("SkCom"));
  EXPECT_EQ(again_ui.form("Skstart").control("SetNoteLabel").caption(), "");
}

TEST_F(StartWindowTest, LineSixteenChoosesTheLanguage) {
  struct Case {
    std::string line16;
    int language;
    std::string caption;
    std::string in_memory;
  };
  // The rows run in this order on one app_. Because "ita" comes straight after "ITA", it also
  // shows that a line that is not valid goes back to English instead of keeping the Italian
  // already in force.
  const Case cases[] = {
      {"", core::kEnglish, "Cambia in: Italiano", "ENG"},
      {"   ", core::kEnglish, "Cambia in: Italiano", "ENG"},
      {"NOT", core::kEnglish, "Cambia in: Italiano", "ENG"},
      {"ENG", core::kEnglish, "Cambia in: Italiano", "ENG"},
      {"ITA", core::kItalian, "Change to English", "ITA"},
      {"ita", core::kEnglish, "Cambia in: Italiano", "ENG"},  // not valid: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line 16 \"" + c.line16 + "\"");
    WriteSettings({{16, c.line16}});
    ui_.Reload("Skstart");
    EXPECT_EQ(app_.UiLanguage, c.language);
    EXPECT_EQ(driver_.Caption("Skstart", "Language"), c.caption);
    EXPECT_EQ(Line(16), c.in_memory);
  }
}

TEST_F(StartWindowTest, TheLogoIsThreeColouredPartsFromColumnTwo) {
  Start();
  const auto& logo = Get<ui::Picture>("Skstart", "logo");
  int rows = 0;
  for (int y = 0; y < logo.rect().height; ++y) {
    const std::string row = logo.Row(y);
    // Blank rows are skipped, so the logo may stand at any height in its picture; the count after
    // the loop makes sure that something was drawn.
    if (row.find_first_not_of(' ') == std::string::npos) continue;
    ++rows;
    // Drawn from column 2: the first part's colour starts there.
    EXPECT_EQ(row.substr(0, 2), "  ") << "row " << y;
    EXPECT_EQ(logo.At(2, y).fore, ui::kGreen) << "row " << y;
    // Colours change green -> white -> red along each row, never back.
    std::string order;
    for (int x = 0; x < logo.rect().width; ++x) {
      const auto& cell = logo.At(x, y);
      if (cell.ch == ' ') continue;
      // In code page 437, 219 is the full block and 223 the upper half block; the logo may use no
      // other character besides blanks.
      EXPECT_TRUE(cell.ch == 219 || cell.ch == 223) << "row " << y << " column " << x;
      // A colour is added only when it differs from the last one. Cells of green, green, white,
      // red give three entries; a return to green would add a fourth and fail the comparison
      // below.
      if (order.empty() || order.back() != cell.fore) order += static_cast<char>(cell.fore);
    }
    EXPECT_EQ(order, std::string({ui::kGreen, ui::kWhite, ui::kRed})) << "row " << y;
  }
  // Without this an empty picture would pass, since every row would be skipped.
  EXPECT_GE(rows, 5);
}

TEST_F(StartWindowTest, CreditsAreFourLinesCentredOnSeventySixColumns) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    WriteSettings({{16, language}});
    ui_.Reload("Skstart");
    for (int y = 0; y < 4; ++y) {
      const std::string row = driver_.PictureRow("Skstart", "autore", y);
      const auto first = row.find_first_not_of(' ');
      // Must stop the test here: on a blank row both searches return npos and the length below
      // would mean nothing.
      ASSERT_NE(first, std::string::npos) << "row " << y;
      const auto length = row.find_last_not_of(' ') + 1 - first;
      // An odd remainder leaves the extra blank on the right. The English version text has 37
      // characters, so it starts at (76 - 37) / 2 = 19; the Italian one has 39 and starts at 18.
      EXPECT_EQ(first, (76 - length) / 2) << "row " << y;
    }
    EXPECT_EQ(driver_.PictureRow("Skstart", "autore", 0).substr(0, 76).find(app_.VersionText),
              (76 - app_.VersionText.size()) / 2);
  }
}

TEST_F(StartWindowTest, TheLanguageButtonFlipsCaptionsAndRewritesLineSixteenEachTime) {
  Start();
  struct Step {
    const char* line16;
    const char* language_caption;
    const char* start_caption;
    const char* help_caption;
    const char* quit_caption;
    const char* mouse_caption;
    const char* version;
  };
  // The window starts in English, so the first press gives Italian and the second returns to
  // English. The file goes from NOT to ITA to ENG, never back to NOT.
  const Step steps[] = {
      {"ITA", "Change to English", "Inizia", "Aiuto", "Esce", "\u00e8 richiesto il MOUSE",
       "SKYDRIFT Terminale Packet  Versione 1.0"},
      {"ENG", "Cambia in: Italiano", "Start", "Help!", "Quit", "M O U S E  required!",
       "SKYDRIFT Packet Terminal  Version 1.0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line16);
    // The same key has to work under both captions of the button.
    ASSERT_TRUE(driver_.AccessKey("Skstart", 'L'));
    EXPECT_EQ(FileLine(16), s.line16);
    EXPECT_EQ(Line(16), s.line16);
    EXPECT_EQ(driver_.Caption("Skstart", "Language"), s.language_caption);
    EXPECT_EQ(driver_.Caption("Skstart", "start"), s.start_caption);
    EXPECT_EQ(driver_.Caption("Skstart", "Help"), s.help_caption);
    EXPECT_EQ(driver_.Caption("Skstart", "Quit"), s.quit_caption);
    EXPECT_EQ(driver_.Caption("Skstart", "MoseLabel"), s.mouse_caption);
    EXPECT_EQ(app_.VersionText, s.version);
    // VersionText may be right while the picture still shows the old language, so the drawn row is
    // checked too.
    EXPECT_NE(driver_.PictureRow("Skstart", "autore", 0).find(s.version), std::string::npos);
    EXPECT_TRUE(driver_.Visible("Skstart"));
  }
}

TEST_F(StartWindowTest, SetComBeepsThreeTimesOnceTheTerminalHasRun) {
  WriteSettings({});  // no first start, whose port choice stays open
  StartTerminal();
  EXPECT_FALSE(driver_.Visible("Skstart"));  // the terminal hid it
  // The start window is still loaded behind the terminal; brought back, it
  // knows the terminal has run.
  ui_.Show("Skstart");
  ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
  // The count runs from the start of the test, so exactly 3 also means that nothing beeped while
  // the terminal was starting.
  EXPECT_EQ(ui_.beeps(), 3);
  EXPECT_FALSE(driver_.Visible("SkCom"));
}

TEST_F(StartWindowTest, SetComOpensTheDialogAgainAfterARestart) {
  StartTerminal();
  ASSERT_TRUE(driver_.Click("Skterm", "Fine"));
  ASSERT_TRUE(driver_.Click("Skend", "EndRestartCMD"));
  // The restart has to put this state back, or the program would still count as having run its
  // terminal and Set COM would beep as in the test above.
  EXPECT_EQ(app_.LinkState, core::kTerminalNotRun);
  ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
  EXPECT_EQ(ui_.beeps(), 0);
  EXPECT_TRUE(driver_.Visible("SkCom"));
}

TEST_F(StartWindowTest, SetComRecreatesAMissingSettingsFileBeforeTheDialog) {
  Start();
  std::remove(core::kSettingsFileName);
  Line(7) = "1234";  // the file's values win over the table
  ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
  EXPECT_EQ(SettingsFile(), core::DefaultSettingsFileText());
  EXPECT_EQ(driver_.Text("SkCom", "RxBufText"), "8192");
}

TEST_F(StartWindowTest, HelpAndSetTncShowTheirDialogs) {
  Start();
  ASSERT_TRUE(driver_.Click("Skstart", "Help"));
  EXPECT_TRUE(driver_.Visible("Skhelp"));
  ASSERT_TRUE(driver_.Click("Skstart", "STNC"));
  EXPECT_TRUE(driver_.Visible("Sktnc"));
}

TEST_F(StartWindowTest, StartOpensThePortAndShowsTheTerminalInsteadOfTheStartWindow) {
  StartTerminal();
  EXPECT_TRUE(driver_.Visible("Skterm"));
  EXPECT_FALSE(driver_.Visible("Skstart"));
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  // The list has a single entry, so a second opening of the port would fail here as well. Its
  // values come from the default settings, as no others were written.
  EXPECT_EQ(ports_->opened,
            std::vector<std::string>{"COM1:9600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"});
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"),
            "SKYDRIFT by the SKYDRIFT team  -  SKYDRIFT Packet Terminal  Version 1.0");
}

}  // namespace
}  // namespace window_tests
