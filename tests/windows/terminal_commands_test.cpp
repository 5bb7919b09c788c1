// The command bar: guards, beeps, the page toggle, printer echo, capture,
// the shell and the KISS exit.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/program.h"
#include "support/fake_printer.h"
#include "support/file_size_limit.h"
#include "terminal_fixture.h"

namespace window_tests {
namespace {

// Stands in for the capture dialog: OK turns capture on with the name and
// mode it was given.
class CaptureDialogStandIn final : public ui::Form {
 public:
  CaptureDialogStandIn(ui::Application& ui, core::App& app)
      : Form(ui, "SkCapt", "Capture", {20, 8, 40, 6}) {
    // OK sets nothing but the flag before it hides; a test that wants another file sets
    // app_.CaptureFileName before it clicks CaptLabel.
    AddButton("OK", {2, 1, 6, 1}, "OK", 'O').on_click = [this, &app] {
      app.CaptureOn = 1;
      Hide();
    };
    // Cancel leaves CaptureOn as it finds it, which the test of the cancelled dialog relies on.
    AddButton("Cancel", {12, 1, 10, 1}, "Cancel", 'C').on_click = [this] { Hide(); };
  }
};

// Stands in for the printer status window: one label, addressed by name.
class PrinterStatusStandIn final : public ui::Form {
 public:
  explicit PrinterStatusStandIn(ui::Application& ui) : Form(ui, "Skprt", "", {30, 10, 20, 3}) {
    AddLabel("PrtStatus", {1, 0, 16, 1}, "Printer");
  }
};

// Stands in for any window still to come: it counts its loads.
class WindowStandIn final : public ui::Form {
 public:
  // loads is kept by reference and not copied, so the count outlives the form: a window that is
  // unloaded and loaded again goes on from the same number.
  WindowStandIn(ui::Application& ui, const std::string& name, int& loads)
      : Form(ui, name, name, {10, 5, 40, 8}), loads_(loads) {
    // The Ed and View File test reads the back colour of this label when the form stands in for
    // SkEDFile; for the other names it is just an empty label.
    AddLabel("EdFileNamelab0", {1, 0, 20, 1}, "");
  }
  void Load() override { ++loads_; }

 private:
  int& loads_;
};

class CommandsTest : public TerminalTest {
 protected:
  void RegisterCaptureDialog() {
    ui_.Register("SkCapt", [this](ui::Application& ui) {
      return std::make_unique<CaptureDialogStandIn>(ui, app_);
    });
  }
  // Each text the printer status window shows, as it blocks for its second.
  void RecordPrinterStatus(std::vector<std::string>& shown) {
    ui_.Register("Skprt",
                 [](ui::Application& ui) { return std::make_unique<PrinterStatusStandIn>(ui); });
    // The hook runs while the code under test waits on the clock, the moment at which a status
    // window that closes again can be seen. Pauses with the window hidden add nothing. shown is
    // held by reference and has to live as long as the hook may run.
    clock_.SetPauseHook([this, &shown] {
      if (driver_.Visible("Skprt")) shown.push_back(driver_.Caption("Skprt", "PrtStatus"));
    });
  }
  // Registers a counting window under name and returns its load count. The factory keeps name by
  // value, because the caller's string may be gone when the window is built, and the count by
  // reference, which works because a std::map does not move its entries when others are added.
  int& StandIn(const std::string& name) {
    // The lookup creates the entry with 0, so a registered window that is never loaded still shows
    // up in loads_.
    int& loads = loads_[name];
    ui_.Register(name, [name, &loads](ui::Application& ui) {
      return std::make_unique<WindowStandIn>(ui, name, loads);
    });
    return loads;
  }
  std::map<std::string, int> loads_;
  // The result is that of the click; the tick follows whether or not the click landed, so work
  // left for the next tick has run before the caller checks.
  bool Click(const char* label) {
    const bool ok = driver_.Click("Skterm", label);
    driver_.Tick();
    return ok;
  }
};

TEST_F(CommandsTest, WithThePortInErrorOnlyTheCommandsWithoutItWork) {
  // This setting makes the terminal start with its port in error; the same line sets up the other
  // tests of that state.
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  for (const char* label : {"MHLabel", "ConLabel", "SendLabel"}) Click(label);
  Click("MenuLabel");
  Click("KissLabel");
  Click("ReviewLabel");
  EXPECT_EQ(ports_->sent, "");
  EXPECT_EQ(ui_.beeps(), 0);
  EXPECT_FALSE(driver_.Visible("Skterm", "AreaBU"));
  ASSERT_TRUE(Click("HelpLabel"));
  EXPECT_TRUE(driver_.Visible("Skhelp"));
  ASSERT_TRUE(Click("Fine"));
  EXPECT_TRUE(driver_.Visible("Skend"));
}

TEST_F(CommandsTest, WhileConnectedMhAndNoKissOnlyBeep) {
  Open();
  Receive("*** CONNECTED to N0BBS-1\r\n");
  Sent();
  Click("MHLabel");
  Click("MenuLabel");
  Click("KissLabel");
  // One beep for MHLabel and one for KissLabel; MenuLabel between them switches pages without a
  // beep.
  EXPECT_EQ(ui_.beeps(), 2);
  EXPECT_EQ(Sent(), "");
  Receive("*** DISCONNECTED\r\n");
  Click("MHLabel");
  EXPECT_EQ(Sent(), "MH\r");
}

TEST_F(CommandsTest, TwoPageTogglesPutTheBarBackAsItWas) {
  Open();
  auto layout = [this] {
    std::string s;
    for (const auto& c : ui_.form("Skterm").controls()) {
      // Row 24 is the command bar. Hidden controls are skipped, so the string describes the page
      // on show, for example "Con@0 " for a label captioned Con at column 0.
      if (c->rect().y != 24 || !c->visible()) continue;
      s += c->caption() + "@" + std::to_string(c->rect().x) + " ";
    }
    return s;
  };
  const std::string first = layout();
  EXPECT_NE(first.find("Con@0 "), std::string::npos) << first;
  EXPECT_EQ(first.find("NoKiss"), std::string::npos);
  Click("MenuLabel");
  const std::string second = layout();
  EXPECT_EQ(app_.MenuPage, 2);
  EXPECT_EQ(driver_.Caption("Skterm", "MenuLabel"), "<--");
  EXPECT_EQ(second.find("Con@"), std::string::npos);
  EXPECT_NE(second.find("View File@0 "), std::string::npos) << second;
  EXPECT_NE(second.find("NoKiss@"), std::string::npos);
  EXPECT_NE(second.find("Set PRG@"), std::string::npos);
  ASSERT_TRUE(driver_.AccessKey("Skterm", '-'));
  driver_.Tick();
  EXPECT_EQ(layout(), first);
  EXPECT_EQ(driver_.Caption("Skterm", "MenuLabel"), "-->");
}

TEST_F(CommandsTest, EveryLabelOfTheBarHasAnAltKey) {
  Open();
  std::string keys;
  // Visibility is not tested here, so the labels of both pages are gathered, in the order the form
  // holds them. The expected string has seventeen different characters, so no two labels share a
  // key.
  for (const auto& c : ui_.form("Skterm").controls())
    if (c->rect().y == 24 && c->on_click) keys += c->access_key();
  EXPECT_EQ(keys, "CIWKGXOMPBARDF-HN");
  ASSERT_TRUE(driver_.AccessKey("Skterm", 'n'));  // End
  driver_.Tick();
  EXPECT_TRUE(driver_.Visible("Skend"));
}

TEST_F(CommandsTest, PrinterEchoOnAFailingPrinterEndsRed) {
  ui_.Register("Skprt",
               [](ui::Application& ui) { return std::make_unique<PrinterStatusStandIn>(ui); });
  std::vector<std::string> shown;
  clock_.SetPauseHook([this, &shown] {
    if (driver_.Visible("Skprt")) shown.push_back(driver_.Caption("Skprt", "PrtStatus"));
  });
  Open();
  const double before = clock_.Now();
  // No factory was given to app_.printer, so the echo fails as it starts: PrinterFree ends at 1,
  // the value for no echo running, and the reason goes to the title while the status window says
  // just that there was an error.
  Click("PrtLabel");
  EXPECT_EQ(app_.PrinterFree, 1);
  EXPECT_EQ(Colour("PrtLabel"), ui::kRed);
  EXPECT_EQ(shown, std::vector<std::string>{"Printer ERROR"});
  EXPECT_NEAR(clock_.Now() - before, 1.0, 0.02);  // shown for a second
  EXPECT_FALSE(driver_.Visible("Skprt"));
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"), "Printer ERROR: no printer");
}

TEST_F(CommandsTest, AnEchoThePrinterRefusesAtItsEndSaysSoAndKeepsTheText) {
  auto log = std::make_shared<testing_support::PrinterLog>();
  // The refusal comes when the job ends, so the first click still reports the echo as on and the
  // second gets the error.
  log->refuse_at_finish = true;
  app_.printer.SetFactory(testing_support::FakePrinter(log));
  std::vector<std::string> shown;
  RecordPrinterStatus(shown);
  Open();
  Click("PrtLabel");
  Receive("hello\r\n");
  Click("PrtLabel");
  EXPECT_EQ(app_.PrinterFree, 1);
  EXPECT_EQ(Colour("PrtLabel"), ui::kRed);
  EXPECT_EQ(shown, (std::vector<std::string>{"Printer O N", "Printer ERROR"}));
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"),
            "Printer ERROR: the printer refused the echo; its text is kept in SKYDRIFT.PRN");
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.PRN"), "hello\r\n");
  // A good echo puts the title back.
  log->refuse_at_finish = false;
  // This click starts a new echo, and the start alone is enough to replace the error in the title.
  Click("PrtLabel");
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"), core::TitleLine(app_));
}

TEST_F(CommandsTest, PrinterEchoIsOneJobWhileItIsOn) {
  auto log = std::make_shared<testing_support::PrinterLog>();
  app_.printer.SetFactory(testing_support::FakePrinter(log));
  std::vector<std::string> shown;
  RecordPrinterStatus(shown);
  Open();
  Click("PrtLabel");
  EXPECT_EQ(app_.PrinterFree, 0);
  EXPECT_EQ(Colour("PrtLabel"), ui::kBlue);
  Receive("hello\r\n");
  Click("PrtLabel");
  EXPECT_EQ(app_.PrinterFree, 1);
  EXPECT_EQ(Colour("PrtLabel"), ui::kRed);
  ASSERT_EQ(log->printed().size(), 1u);
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end: 1 + 5 + 2 = 8 bytes.
  EXPECT_EQ(log->printed()[0], std::string("\0hello\r\n", 8));
  EXPECT_EQ(shown, (std::vector<std::string>{"Printer O N", "Printer O F F"}));
}

TEST_F(CommandsTest, CaptureAppendsItsHeadAndTheTextToAnExistingFile) {
  RegisterCaptureDialog();
  // The capture has to append to this file under its lower-case name, though the other tests find
  // the default capture file as SKYDRIFT.CAP.
  testing_support::WriteFile("skydrift.cap", "old\r\n");
  Open();
  Receive("before\r\n");
  ASSERT_TRUE(Click("CaptLabel"));
  EXPECT_EQ(Colour("CaptLabel"), ui::kBlue);
  ASSERT_TRUE(driver_.Click("SkCapt", "OK"));
  driver_.Tick();
  // Taken before Receive moves the clock on, so that it matches the time already written in the
  // head.
  const std::string stamp = core::TimeText(clock_.Now());
  Receive("line\x01 one\r\nhalf");
  // Each completed line is on the disk while capture is still on.
  const std::string head = "old\r\n*** SKYDRIFT [by the SKYDRIFT team] - " + app_.VersionText +
                           "\r\n*** Capture Utility - 12-22-2026 - " + stamp + "\r\n\r\n";
  EXPECT_EQ(testing_support::ReadFile("skydrift.cap"), head + "line one\r\n");
  // Ending the capture writes out the unfinished "half" without adding a line end. The control
  // code \x01, which the screen would show as "!", does not reach the file.
  Click("CaptLabel");
  EXPECT_EQ(Colour("CaptLabel"), ui::kRed);
  Receive("after\r\n");
  EXPECT_EQ(testing_support::ReadFile("skydrift.cap"), head + "line one\r\nhalf");
}

TEST_F(CommandsTest, ACaptureFileThatCannotBeWrittenTurnsCaptureOffAndSaysWhy) {
  RegisterCaptureDialog();
  Open();
  struct Case {
    const char* name;
    const char* reason;
    bool full_disk;  // else the file cannot be opened
  };
  const Case cases[] = {{"SKYDRIFT.CAP", "File too large", true},
                        {"no/such.cap", "No such file or directory", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.CaptureFileName = c.name;
    ASSERT_TRUE(Click("CaptLabel"));
    {
      // The limit holds for this block. In the first case the 302 bytes received below cannot fit
      // in 200, so writing fails; in the second a megabyte is ample and the open itself fails.
      testing_support::FileSizeLimit full_disk(c.full_disk ? 200 : 1 << 20);
      ASSERT_TRUE(driver_.Click("SkCapt", "OK"));
      driver_.Tick();
      Receive(std::string(300, 'x') + "\r\n");
    }
    EXPECT_EQ(app_.CaptureOn, 0);
    EXPECT_EQ(Colour("CaptLabel"), ui::kRed);
    EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"),
              std::string("Capture OFF: ") + c.reason + " - " + c.name);
  }
  // With room again nothing more is written: capture stays off.
  const std::string kept = testing_support::ReadFile("SKYDRIFT.CAP");
  EXPECT_EQ(kept.size(), 200u);
  Receive("later\r\n");
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.CAP"), kept);
  // The next capture that starts clears the reason.
  app_.CaptureFileName = "SKYDRIFT.CAP";
  ASSERT_TRUE(Click("CaptLabel"));
  ASSERT_TRUE(driver_.Click("SkCapt", "OK"));
  driver_.Tick();
  EXPECT_EQ(app_.CaptureOn, 1);
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"), core::TitleLine(app_));
}

TEST_F(CommandsTest, ABufferSavedOntoTheCaptureFileKeepsTheCaptureGoing) {
  RegisterCaptureDialog();
  Open();
  ASSERT_TRUE(Click("CaptLabel"));
  ASSERT_TRUE(driver_.Click("SkCapt", "OK"));
  driver_.Tick();
  Receive("one\r\n");
  const std::string captured = testing_support::ReadFile("SKYDRIFT.CAP");
  ASSERT_TRUE(Click("BufLabel"));
  ASSERT_TRUE(driver_.Click("Skbuff", "BufOption", 2));
  ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
  ASSERT_TRUE(driver_.Replace("Skfile", "FileNameText", "SKYDRIFT.CAP"));
  ASSERT_TRUE(driver_.Click("Skfile", "FileNameOKCMD"));  // appended
  const std::string saved = testing_support::ReadFile("SKYDRIFT.CAP");
  ASSERT_GT(saved.size(), captured.size());
  ASSERT_EQ(saved.substr(0, captured.size()), captured);
  // The save has lengthened the file while the capture was using it; the next captured line must
  // go after the saved text, not over it.
  Receive("two\r\n");
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.CAP"), saved + "two\r\n");
  EXPECT_EQ(Colour("CaptLabel"), ui::kBlue);
}

TEST_F(CommandsTest, ACancelledCaptureDialogLeavesCaptureOff) {
  RegisterCaptureDialog();
  Open();
  app_.CaptureMode = 1;
  ASSERT_TRUE(Click("CaptLabel"));
  ASSERT_TRUE(driver_.Click("SkCapt", "Cancel"));
  driver_.Tick();
  EXPECT_EQ(app_.CaptureOn, 0);
  EXPECT_EQ(Colour("CaptLabel"), ui::kRed);
  EXPECT_FALSE(std::filesystem::exists("SKYDRIFT.CAP"));
}

TEST_F(CommandsTest, LabelsOpenTheirWindowsOnceTheyExist) {
  for (const char* name : {"SkText", "Skbuff", "Skdir", "Skhelp", "SkCon", "Skdisc", "SkDOWN"})
    StandIn(name);
  Open();
  for (const char* label : {"SendLabel", "BufLabel", "DirLabel", "HelpLabel"}) {
    Click(label);
    Click(label);  // reloaded: its Load runs afresh
  }
  for (const char* label : {"ConLabel", "DiscLabel", "FilesLabel"}) {
    Click(label);
    Click(label);  // shown: loaded once
  }
  EXPECT_EQ(loads_, (std::map<std::string, int>{{"SkCon", 1},
                                                {"SkDOWN", 1},
                                                {"SkText", 2},
                                                {"Skbuff", 2},
                                                {"Skdir", 2},
                                                {"Skdisc", 1},
                                                {"Skhelp", 2}}));
}

TEST_F(CommandsTest, WithThePortInErrorSendTxtAndConOpenNothing) {
  // With both windows registered, a click that got past the guard would show up in the counts.
  StandIn("SkText");
  StandIn("SkCon");
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  Click("SendLabel");
  Click("ConLabel");
  EXPECT_EQ(loads_["SkText"] + loads_["SkCon"], 0);
}

TEST_F(CommandsTest, EdAndViewFileSetTheModeAndTheNameLabelsColour) {
  const int& loads = StandIn("SkEDFile");
  Open();
  // Set to 1 so that the reset can be seen: Ed puts it back to 0, while View File below leaves its
  // 1 alone.
  app_.EditorCreateNew = 1;
  Click("EdLabel");
  EXPECT_EQ(app_.EditorMode, 1);
  EXPECT_EQ(app_.EditorCreateNew, 0);
  EXPECT_EQ(ui_.form("SkEDFile").control("EdFileNamelab0").back_color(), ui::kLightCyan);
  EXPECT_TRUE(driver_.Visible("SkEDFile"));
  Click("MenuLabel");
  app_.EditorCreateNew = 1;
  Click("ViewFileLabel");
  EXPECT_EQ(app_.EditorMode, 2);
  EXPECT_EQ(app_.EditorCreateNew, 1);
  EXPECT_EQ(ui_.form("SkEDFile").control("EdFileNamelab0").back_color(), ui::kYellow);
  EXPECT_EQ(loads, 2);
}

TEST_F(CommandsTest, TheShellRunsAndTheTerminalComesBackAsItWas) {
  testing_support::WriteFile("shell.sh", "#!/bin/sh\necho ran > shell.out\n");
  std::filesystem::permissions("shell.sh", std::filesystem::perms::owner_all);
  const std::string shell = (std::filesystem::current_path() / "shell.sh").string();
  const char* old = std::getenv("SHELL");
  // A copy, since setenv may invalidate the pointer getenv returned; old then serves just to tell
  // whether SHELL was set at all.
  const std::string saved = old ? old : "";
  setenv("SHELL", shell.c_str(), 1);
  Open();
  Receive("on screen\r\n");
  ui_.Show("Skhelp");
  // Waits in the port while the shell runs and is shown after it, which moves "on screen" up from
  // row 16 to 15.
  ports_->incoming = "while away\r\n";
  ASSERT_TRUE(Click("DosLabel"));
  old ? setenv("SHELL", saved.c_str(), 1) : unsetenv("SHELL");
  driver_.Wait(0.06);
  EXPECT_EQ(testing_support::ReadFile("shell.out"), "ran\n");
  EXPECT_TRUE(driver_.Visible("Skterm"));
  EXPECT_FALSE(driver_.Visible("Skhelp"));
  EXPECT_EQ(Row(15), "on screen");
  EXPECT_EQ(Row(16), "while away");
}

// Ctrl-C three times, "d" twice, the KISS exit frame three times, each
// followed by a quarter second and each group by 1.25 s more; a CR ends it.
TEST_F(CommandsTest, TheKissExitSendsItsBytesOnTime) {
  Open();
  Click("MenuLabel");
  ports_->writes.clear();
  const double start = clock_.Now();
  ASSERT_TRUE(Click("KissLabel"));
  std::string got;
  for (const auto& [at, bytes] : ports_->writes) {
    char when[16];
    std::snprintf(when, sizeof when, "%.2f", at - start);
    got += std::string(when) + " ";
    // unsigned char keeps 192 from printing as -64 where char is signed.
    for (unsigned char b : bytes) got += std::to_string(b) + ",";
    got += ' ';
  }
  // The third Ctrl-C goes at 0.50, and 0.25 + 1.25 later the next group starts at 2.00; likewise
  // 2.25 + 1.50 = 3.75. The CR comes at 4.25 + 0.25 = 4.50, ahead of the last 1.25 s pause, so the
  // whole click takes 5.75 s.
  EXPECT_EQ(got,
            "0.00 3, 0.25 3, 0.50 3, "
            "2.00 100,13, 2.25 100,13, "
            "3.75 192,255,192, 4.00 192,255,192, 4.25 192,255,192, 4.50 13, ");
  EXPECT_NEAR(clock_.Now() - start, 4.50 + 1.25, 1e-6);
}

// The exit takes seconds in which nothing received is shown: the title says
// what goes on, and is the usual one again afterwards.
TEST_F(CommandsTest, TheTitleSaysWhileTheKissExitRuns) {
  Open();
  Click("MenuLabel");
  std::vector<std::string> seen;
  clock_.SetPauseHook([this, &seen] { seen.push_back(driver_.Caption("Skterm", "BARRASU")); });
  ASSERT_TRUE(Click("KissLabel"));
  clock_.SetPauseHook({});
  // Without this the loop below would pass with no title seen at all.
  ASSERT_FALSE(seen.empty());
  for (const auto& s : seen) EXPECT_EQ(s, "Bringing the TNC out of KISS mode…");
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"), core::TitleLine(app_));
}

}  // namespace
}  // namespace window_tests
