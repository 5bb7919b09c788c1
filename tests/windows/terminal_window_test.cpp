/*
 * Drives the terminal window through the headless driver, on a virtual clock and fake ports.
 * Settings and start-up files are written before StartTerminal, because the terminal opens its
 * port and sends its start-up file while coming up. From there a test clicks, presses keys or lets
 * virtual time pass, then reads captions, timers, the receive area and the bytes the port log
 * recorded. Two timers tell the state apart: TermTimer runs with an open port, NoComTimer while
 * the error panel is up.
 */
#include <string>
#include <vector>

#include "core/program.h"
#include "core/text.h"
#include "core/window_links.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

class TerminalWindowTest : public WindowTest {
 protected:
  // The four controls have to agree. With three visible and one hidden, both all and none end up
  // false, so the test fails, and the result is false as well.
  bool PanelShown() {
    bool all = true, none = true;
    for (const char* name : {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"}) {
      const bool v = driver_.Visible("Skterm", name);
      all = all && v;
      none = none && !v;
    }
    // An EXPECT, since a gtest ASSERT returns without a value and cannot stand in a function
    // returning bool.
    EXPECT_TRUE(all || none) << "the panel is shown in part";
    return all;
  }
};

TEST_F(TerminalWindowTest, AGoodOpenStartsReceivingAndTheClockRuns) {
  StartTerminal();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
  EXPECT_FALSE(Enabled("Skterm", "NoComTimer"));
  // A channel counts itself in when built and out when closed, so 1 means one open port with no
  // second one left behind.
  EXPECT_EQ(ports_->open_channels, 1);
  const auto& area = Get<ui::Picture>("Skterm", "AreaRX");
  EXPECT_EQ(area.rect().width, 80);
  EXPECT_EQ(area.rect().height, 18);
  driver_.Wait(2.5);
  EXPECT_EQ(driver_.Caption("Skterm", "Orologio"), core::TimeText(clock_.Now()));
  // The fixed text is checked besides TimeText, so an error shared by the label and that function
  // would still show.
  EXPECT_EQ(driver_.Caption("Skterm", "Orologio"), "08:00:02");
}

TEST_F(TerminalWindowTest, APortThatDoesNotOpenShowsTheErrorPanelAndTheClockStillRuns) {
  WriteSettings({{1, "/dev/ttyUSB42"}});
  StartTerminal();
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(driver_.Caption("Skterm", "Comerror"),
            "\r  Communication Port ERROR on opening: /dev/ttyUSB42\r  no such port");
  EXPECT_EQ(driver_.Caption("Skterm", "ComTryCMD"), "Try  again");
  EXPECT_EQ(driver_.Caption("Skterm", "ComSetCMD"), "Set Com");
  EXPECT_EQ(driver_.Caption("Skterm", "ComFineCMD"), "End");
  EXPECT_FALSE(Enabled("Skterm", "TermTimer"));
  EXPECT_TRUE(Enabled("Skterm", "NoComTimer"));
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  // The clock label has to move on although TermTimer is off.
  driver_.Wait(1.5);
  EXPECT_EQ(driver_.Caption("Skterm", "Orologio"), "08:00:01");
}

TEST_F(TerminalWindowTest, TryAgainRereadsTheSettingsFile) {
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  EXPECT_EQ(ui_.form("Skterm").focus()->name(), "ComTryCMD");  // the keyboard is on the panel
  // The first try leaves the file alone and must fail again. After that only the file changes, not
  // the set of working ports, so the success below shows that the file was read again.
  ASSERT_TRUE(driver_.Click("Skterm", "ComTryCMD"));
  EXPECT_TRUE(PanelShown());  // still COM2:
  WriteSettings({{1, "COM1:"}});
  ASSERT_TRUE(driver_.AccessKey("Skterm", 'T'));
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(app_.tnc.ComOpenFailed, 0);
  EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
  EXPECT_FALSE(Enabled("Skterm", "NoComTimer"));
  EXPECT_TRUE(driver_.Visible("Skterm"));
  EXPECT_EQ(ui_.form("Skterm").focus()->name(), "AreaTX");  // and back to the typing line
}

TEST_F(TerminalWindowTest, SetComOpensTheDialogOnlyWithoutAConnection) {
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  // No port is open here, so the refusal depends on LinkState alone.
  app_.LinkState = core::kLinkUp;  // as a connect report sets it
  ASSERT_TRUE(driver_.Click("Skterm", "ComSetCMD"));
  EXPECT_EQ(ui_.beeps(), 1);
  EXPECT_FALSE(driver_.Visible("SkCom"));
  app_.LinkState = core::kLinkDown;
  ASSERT_TRUE(driver_.Click("Skterm", "ComSetCMD"));
  // The beep count runs on through the test: still 1 means that the second click was accepted
  // silently.
  EXPECT_EQ(ui_.beeps(), 1);
  EXPECT_TRUE(driver_.Visible("SkCom"));
}

TEST_F(TerminalWindowTest, EndOnThePanelEndsTheProgramWithoutTheClosingFile) {
  WriteSettings({{1, "COM2:"}, {14, "END"}});
  testing_support::WriteFile("SKYDRIFT.END", "MYCALL N0CALL\r\n");
  StartTerminal();
  // Set Com is opened first so that End has another window to unload besides the terminal.
  ASSERT_TRUE(driver_.Click("Skterm", "ComSetCMD"));
  ASSERT_TRUE(driver_.Click("Skterm", "ComFineCMD"));
  EXPECT_TRUE(ui_.quit_requested());
  EXPECT_FALSE(ui_.IsLoaded("SkCom"));
  EXPECT_FALSE(driver_.Visible("Skterm"));
  EXPECT_EQ(ports_->sent, "");
}

// A new user must not think the program froze while the start-up file goes
// out (seconds on a slow line).
TEST_F(TerminalWindowTest, TheTitleSaysWhileTheStartUpFileIsSent) {
  WriteSettings({{13, "INI"}, {17, "INI"}});
  testing_support::WriteFile("SKYDRIFT.INI", "ECHO ON\r\nMYCALL N0SKY\r\n");
  std::vector<std::string> seen;
  // The hook must be in place before StartTerminal, which returns only when the sending is over.
  // The pauses between lines are the moments when the title can be seen in between.
  clock_.SetPauseHook([this, &seen] {
    const bool shown = driver_.Visible("Skterm");
    // The prefix makes a title that was set on a window not yet visible fail the comparison below.
    seen.push_back((shown ? "" : "hidden: ") + driver_.Caption("Skterm", "BARRASU"));
  });
  StartTerminal();
  ASSERT_EQ(seen.size(), 3u);  // after each line, then the closing second
  for (const auto& s : seen) EXPECT_EQ(s, "Sending SKYDRIFT.INI to the TNC…");
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"), core::TitleLine(app_));
  // Each CR LF of the file goes out as a single CR.
  EXPECT_EQ(ports_->sent, "ECHO ON\rMYCALL N0SKY\r");
}

// A TNC that gives no answer at all to the start-up file (switched off, on
// another port) is named in the terminal after a few seconds, once, with the
// way to another port; one that answers, or a start with no start-up file,
// gets no note.
TEST_F(TerminalWindowTest, ATncSilentAfterTheStartUpFileGetsANote) {
  struct Case {
    const char* name;
    const char* line13;
    const char* answer;  // what the TNC says after the start-up file
    bool note;
  };
  const Case cases[] = {
      {"silent", "INI", "", true},
      {"answers", "INI", "MYCALL N0SKY\r\ncmd:", false},
      {"no start-up file", "NOT", "", false},
  };
  const std::string first =
      "The TNC on COM1: has not answered the start-up commands (SKYDRIFT.INI).";
  const std::string second =
      "Is it on, and on this port? F10 End, Restart, then Set COM chooses the port.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings({{13, c.line13}, {17, "INI"}});
    testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
    // The answer is queued before the start, so it is there as soon as the terminal begins to
    // read.
    ports_->incoming = c.answer;
    // The silent case leaves its note in AreaRX. Without a new window the later cases would still
    // find it and their count of 0 would fail.
    ui_.Unload("Skterm");
    StartTerminal();
    auto rows = [this] {
      std::vector<std::string> shown;
      for (int r = 0; r < 18; ++r)
        shown.push_back(core::TrimRight(driver_.PictureRow("Skterm", "AreaRX", r)));
      return shown;
    };
    // Four seconds is too soon for a note in any case. By 16 seconds the silent case must show it
    // exactly once, so it may not be repeated meanwhile.
    driver_.Wait(4);
    const auto early = rows();
    EXPECT_EQ(std::count(early.begin(), early.end(), first), 0);
    driver_.Wait(12);
    const auto shown = rows();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), first), c.note ? 1 : 0);
    if (c.note) {
      const auto at = std::find(shown.begin(), shown.end(), first);
      // An ASSERT, because the next line dereferences the row after the one found.
      ASSERT_TRUE(at != shown.end() && at + 1 != shown.end());
      EXPECT_EQ(*(at + 1), second);
    }
  }
}

// In a folder this run began there is no start-up file: a TNC that says
// nothing at all since the port opened is named all the same.
TEST_F(TerminalWindowTest, ANewFoldersSilentTncGetsANote) {
  StartTerminal();
  // Guards the premise: no settings file was written, so this run made its own.
  ASSERT_TRUE(app_.settings.made_here);
  driver_.Wait(6);
  std::vector<std::string> shown;
  for (int r = 0; r < 18; ++r)
    shown.push_back(core::TrimRight(driver_.PictureRow("Skterm", "AreaRX", r)));
  const auto at = std::find(shown.begin(), shown.end(),
                            "Nothing has come from the TNC on COM1: since the port opened.");
  ASSERT_TRUE(at != shown.end() && at + 1 != shown.end());
  EXPECT_EQ(*(at + 1),
            "Is it on, and on this port? F10 End, Restart, then Set COM chooses the port.");
}

TEST_F(TerminalWindowTest, OtherWindowsSwitchTheReceiveTimerByName) {
  StartTerminal();
  // Only the application object is passed, so callers need no pointer to the terminal window.
  core::SetTerminalReceiving(ui_, false);
  EXPECT_FALSE(Enabled("Skterm", "TermTimer"));
  core::SetTerminalReceiving(ui_, true);
  EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
}

TEST_F(TerminalWindowTest, EndShowsTheExitWindowAfresh) {
  WriteSettings({{16, "ITA"}});
  StartTerminal();
  ASSERT_TRUE(driver_.FunctionKey("Skterm", 10));
  EXPECT_TRUE(driver_.Visible("Skend"));
  EXPECT_EQ(driver_.Caption("Skend", "EndYesCMD"), "SI");
  EXPECT_EQ(driver_.Caption("Skterm", "BARRASU"),
            "SKYDRIFT dal gruppo SKYDRIFT  -  SKYDRIFT Terminale Packet  Versione 1.0");
}

}  // namespace
}  // namespace window_tests
