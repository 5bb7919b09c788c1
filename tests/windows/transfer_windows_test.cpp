// The transfer command dialog and the transfer window through the headless
// driver: the lists and options, what OK opens, the start checks, Quit and
// the keyboard.
#include <filesystem>

#include "core/text_charset.h"
#include "core/window_links.h"
#include "window_fixture.h"
#include "yapp/transfer_view.h"

namespace window_tests {
namespace {

using Items = std::vector<std::string>;

// The list of a freshly loaded dialog. The four lists have six entries each, so a selected row
// stays valid when one replaces another.
const Items kDownload = {"D",  "GET", "Yapp (D)", "YD (+ RESUME) (FBB)", "YGET (+ RESUME) (FBB)",
                         "TPK"};
// What a return to receiving builds: the same as the first list, but with an empty entry where TPK
// was.
const Items kReceive = {"D", "GET", "Yapp (D)", "YD (+ RESUME) (FBB)", "YGET (+ RESUME) (FBB)", ""};
const Items kSend = {"U", "PUT", "YAPP (U)", "YU (FBB)", "YPUT (FBB)", ""};
// With the job only YD can be chosen. The blanks are as wide as the receive entries of those rows:
// 3 for GET, 8 for Yapp (D), 19 for YD and 21 for YGET.
const Items kJob = {"YD (+ RESUME) (FBB)", "   ", "        ", std::string(19, ' '),
                    std::string(21, ' '),  ""};

class TransferWindowsTest : public WindowTest {
 protected:
  // Tests begin with the terminal running, a link up and the dialog loaded. The link matters
  // because a transfer without one is refused before the other steps can be seen.
  TransferWindowsTest() {
    WriteSettings({});
    StartTerminal();
    app_.LinkState = core::kLinkUp;
    ui_.Reload("SkDOWN");
  }
  // Looks the list up in the loaded dialog at each call, so a check made after a click sees the
  // new entries.
  const Items& Modes() { return Get<ui::ListBox>("SkDOWN", "ModeList").items(); }
  int ModeIndex() { return Get<ui::ListBox>("SkDOWN", "ModeList").list_index(); }
  // OK with the mode of `row` after the direction.
  void Choose(bool send, int row) {
    // The direction comes first because changing it refills ModeList, and the row has to be picked
    // from the new list. OK then unloads the dialog and, for an entry with a transfer behind it,
    // opens Skdown2.
    ASSERT_TRUE(driver_.Click("SkDOWN", send ? "TXDownOPT" : "RXDownOpt"));
    ASSERT_TRUE(driver_.Select("SkDOWN", "ModeList", row));
    ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
  }
  std::string Status() { return driver_.Caption("Skdown2", "D2MsgLAB"); }
};

TEST_F(TransferWindowsTest, FilesOnTheTerminalOpensTheDialog) {
  // The fixture has already loaded the dialog. Unloading it makes the click on FILES do the
  // loading.
  ui_.Unload("SkDOWN");
  ASSERT_TRUE(driver_.Click("Skterm", "FilesLabel"));
  EXPECT_TRUE(driver_.Visible("SkDOWN"));
  EXPECT_EQ(ui_.active_form(), &ui_.form("SkDOWN"));
}

TEST_F(TransferWindowsTest, ListsFollowTheDirectionAndTheJobChoice) {
  EXPECT_EQ(driver_.PictureRow("SkDOWN", "DownTitPic", 1).substr(0, 18), " FILES -//----->>>");
  EXPECT_EQ(Modes(), kDownload);
  EXPECT_EQ(ModeIndex(), 0);
  EXPECT_EQ(Get<ui::ListBox>("SkDOWN", "AutoList").items(), (Items{"Manual", "SKYDRIFT"}));
  ASSERT_TRUE(driver_.Select("SkDOWN", "ModeList", 3));
  ASSERT_TRUE(driver_.Click("SkDOWN", "TXDownOPT"));
  EXPECT_EQ(Modes(), kSend);
  EXPECT_EQ(ModeIndex(), 3);  // the row stays
  ASSERT_TRUE(driver_.Click("SkDOWN", "RXDownOpt"));
  // Not kDownload: once the direction has changed, TPK is gone until the dialog is loaded again.
  EXPECT_EQ(Modes(), kReceive);

  ASSERT_TRUE(driver_.Select("SkDOWN", "AutoList", 1));
  EXPECT_EQ(Modes(), kJob);
  EXPECT_TRUE(Get<ui::OptionButton>("SkDOWN", "RXDownOpt").value());
  // The job only receives, so this click must not take effect. Going back to Manual below shows
  // that it left no trace: the list and the option are still those for receiving.
  ASSERT_TRUE(driver_.Click("SkDOWN", "TXDownOPT"));
  EXPECT_EQ(Modes(), kJob);  // no manual send with the job
  ASSERT_TRUE(driver_.Select("SkDOWN", "AutoList", 0));
  EXPECT_EQ(Modes(), kReceive);
  EXPECT_TRUE(Get<ui::OptionButton>("SkDOWN", "RXDownOpt").value());
}

TEST_F(TransferWindowsTest, OkOpensTheWindowWithItsCentredTitle) {
  // Row 4 is YGET when receiving and YPUT when sending, so the same row serves both halves of this
  // test.
  Choose(false, 4);
  EXPECT_FALSE(ui_.IsLoaded("SkDOWN"));
  ASSERT_TRUE(driver_.Visible("Skdown2"));
  // 45 characters: (62 - 45) / 2 = 8 blanks.
  EXPECT_EQ(driver_.Caption("Skdown2", "D2TitLab"),
            std::string(8, ' ') + "FILE TRANSFER  Command: YGET (+ RESUME) (FBB)");
  EXPECT_EQ(Status(), "Msg: None");
  EXPECT_FALSE(driver_.Visible("Skdown2", "D2DesFiltext"));
  EXPECT_TRUE(driver_.Visible("Skdown2", "D2WorkLa2"));

  // An FBB upload asks for the description in place of the bar.
  ui_.Reload("SkDOWN");
  // The blanks match centring in 60 columns: (60 - 46) / 2 = 7 for this prompt and (60 - 19) / 2 =
  // 20, rounded down, for the bar's caption further down.
  Choose(true, 4);
  EXPECT_EQ(driver_.Caption("Skdown2", "D2WorkLab"),
            std::string(7, ' ') + "Uploading File Description (max 40 characters)");
  EXPECT_TRUE(driver_.Visible("Skdown2", "D2DesFiltext"));
  EXPECT_FALSE(driver_.Visible("Skdown2", "D2WorkLa2"));
  // Starting brings the bar back.
  testing_support::WriteFile("a.bin", "abc");
  // Start looks for the local file before it sends, so a.bin has to exist for the transfer to
  // begin.
  ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "A.BIN"));
  ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "a.bin"));
  ASSERT_TRUE(driver_.Click("Skdown2", "D2GOExCMD"));
  EXPECT_FALSE(driver_.Visible("Skdown2", "D2DesFiltext"));
  EXPECT_TRUE(driver_.Visible("Skdown2", "D2WorkLa2"));
  EXPECT_EQ(driver_.Caption("Skdown2", "D2WorkLab"), std::string(20, ' ') + "Percent Working Bar");
  // Ends the running transfer before the dialog is used for the next one.
  ASSERT_TRUE(driver_.Click("Skdown2", "D2QuitCMD"));

  // TPK (only in the first list) and the empty entry have no transfer behind them.
  ui_.Reload("SkDOWN");
  // Picked without Choose, since TPK is in neither of the lists that a change of direction builds.
  ASSERT_TRUE(driver_.Select("SkDOWN", "ModeList", 5));
  EXPECT_EQ(Modes()[5], "TPK");
  ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
  EXPECT_FALSE(driver_.Visible("SkDOWN"));
  EXPECT_FALSE(ui_.IsLoaded("Skdown2"));
  ui_.Reload("SkDOWN");
  Choose(true, 5);
  EXPECT_FALSE(driver_.Visible("SkDOWN"));
  EXPECT_FALSE(ui_.IsLoaded("Skdown2"));
}

TEST_F(TransferWindowsTest, TheJobWindowOnlyWithoutAConnection) {
  bool shown = false;
  // Registered under the job window's name, this small form records in shown that it was built.
  // The test can thus tell a refused job from an opened one without running a job.
  struct JobWindow final : ui::Form {
    JobWindow(ui::Application& ui, bool& shown)
        : Form(ui, core::kDownloadJobWindow, "job", {0, 0, 40, 10}) {
      shown = true;
    }
  };
  // The count includes earlier beeps, so only the difference is compared.
  const int beeps = ui_.beeps();
  ui_.Register(core::kDownloadJobWindow,
               [&shown](ui::Application& ui) { return std::make_unique<JobWindow>(ui, shown); });
  app_.LinkState = core::kLinkUp;
  ui_.Reload("SkDOWN");
  ASSERT_TRUE(driver_.Select("SkDOWN", "AutoList", 1));
  ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
  EXPECT_EQ(ui_.beeps(), beeps + 1);
  EXPECT_FALSE(shown);
  // The dialog stays, on its manual lists, and says why; what is typed next
  // does not reach the typing line.
  EXPECT_TRUE(driver_.Visible("SkDOWN"));
  EXPECT_EQ(ui_.active_form(), &ui_.form("SkDOWN"));
  EXPECT_EQ(driver_.Caption("SkDOWN", "DownMsgLab"),
            "Disconnect first: the job makes its own link");
  EXPECT_EQ(Modes(), kDownload);
  ASSERT_TRUE(driver_.Click("SkDOWN", "DownQuitCMD"));

  // The same choice with the link down must open the job window, which leaves the link state as
  // the deciding condition.
  app_.LinkState = core::kLinkDown;
  ui_.Reload("SkDOWN");
  ASSERT_TRUE(driver_.Select("SkDOWN", "AutoList", 1));
  ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
  EXPECT_TRUE(driver_.Visible(core::kDownloadJobWindow));
  EXPECT_FALSE(ui_.IsLoaded("Skdown2"));
}

// Once the job was chosen, whether its window opened or a link refused it,
// FILES offers the manual transfers again.
TEST_F(TransferWindowsTest, FilesComesBackManualAfterTheJob) {
  // The link is down in the first round, so the job window opens. In the second it is up, the job
  // is refused and the dialog stays on screen.
  for (const int link : {core::kLinkDown, core::kLinkUp}) {
    app_.LinkState = link;
    ui_.Unload("SkDOWN");
    ASSERT_TRUE(driver_.Click("Skterm", "FilesLabel"));
    ASSERT_TRUE(driver_.Select("SkDOWN", "AutoList", 1));
    ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
    // One comparison covers both rounds: loaded without a link, not loaded with one.
    EXPECT_EQ(ui_.IsLoaded(core::kDownloadJobWindow), link == core::kLinkDown);
    if (link == core::kLinkDown) {
      // The job window has to be closed before FILES is clicked again.
      ASSERT_TRUE(driver_.Click(core::kDownloadJobWindow, "YappQuitCMD"));
    }
    ASSERT_TRUE(driver_.Click("Skterm", "FilesLabel"));
    EXPECT_TRUE(driver_.Visible("SkDOWN")) << link;
    EXPECT_EQ(Modes(), kDownload) << link;
    EXPECT_EQ(Get<ui::ListBox>("SkDOWN", "AutoList").list_index(), 0) << link;
  }
}

TEST_F(TransferWindowsTest, StartChecksStopBeforeAnythingIsSent) {
  // The row counts within the list of the chosen direction, so row 2 is Yapp either way. An empty
  // local_after means that the file field keeps what was typed. A missing file is reported in that
  // field, while the status stays at "Msg: None".
  struct Case {
    bool send;
    int row;
    std::string remote, local, status, local_after;
  } cases[] = {
      {false, 0, "", "", "File names required / Nomi dei files NON immessi ma necessari", ""},
      {false, 0, "A.TXT", "", "Local File name required / MANCA il nome del file LOCALE", ""},
      {false, 2, "A.TXT", "", "Local File name required / MANCA il nome del file LOCALE", ""},
      {false, 3, "A.TXT", "", "Local File name required / MANCA il nome del file LOCALE", ""},
      {true, 0, "A.TXT", "nodir/a.txt", "Msg: None", "*** FILE NOT FOUND ***"},
      {true, 3, "A.TXT", "nodir/a.txt", "Msg: None", "*** FILE NOT FOUND ***"},
      {true, 2, "A.TXT", "", "Msg: None", "*** FILE NOT FOUND ***"},
      {true, 2, "A.TXT", ".", "Msg: None", "*** FILE NOT FOUND ***"},  // a directory
      {true, 1, "A.TXT", ".", "Msg: None", "*** FILE NOT FOUND ***"},
      // A local file that is not there is refused, not created empty.
      {true, 0, "A.TXT", "nosuch.txt", "Msg: None", "*** FILE NOT FOUND ***"},
      {true, 2, "A.TXT", "nosuch.txt", "Msg: None", "*** FILE NOT FOUND ***"},
      {true, 3, "A.TXT", "nosuch.txt", "Msg: None", "*** FILE NOT FOUND ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status + " " + c.local);
    ui_.Reload("SkDOWN");
    Choose(c.send, c.row);
    ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", c.remote));
    ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", c.local));
    // Taken just before Start, so that the start-up traffic does not count.
    const std::size_t sent = ports_->sent.size();
    const int beeps = ui_.beeps();
    ASSERT_TRUE(driver_.Click("Skdown2", "D2GOExCMD"));
    // Lets a second pass, so that bytes sent later from a timer would be noticed too.
    driver_.Wait(1);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(driver_.Text("Skdown2", "D2LocFileText"),
              c.local_after.empty() ? c.local : c.local_after);
    EXPECT_EQ(ports_->sent.size(), sent);
    // A missing name beeps once; a file that is not found is reported without a beep.
    EXPECT_EQ(ui_.beeps(), beeps + (c.status == "Msg: None" ? 0 : 1));
    EXPECT_TRUE(driver_.Visible("Skdown2"));
    // After a refusal the user can correct the names and start again, and the terminal must not
    // have stopped receiving.
    EXPECT_TRUE(Enabled("Skdown2", "D2GOExCMD"));
    EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
    EXPECT_FALSE(std::filesystem::exists("nosuch.txt"));
  }
}

// Stumble: after the BBS had dropped the user, FILES, YD sent its command
// into nothing and said "TimeOut on sending File name" 183 s later.
TEST_F(TransferWindowsTest, NoTransferStartsWithoutALink) {
  // The file exists and both names are filled in, so the missing link is the only reason left to
  // refuse.
  testing_support::WriteFile("mine.txt", "mine\r\n");
  app_.LinkState = core::kLinkDown;
  for (const bool send : {false, true}) {
    // Rows 0 to 4 in both directions make ten starts. Row 5 is left out because its empty entry
    // opens no transfer window.
    for (int row = 0; row < 5; ++row) {
      SCOPED_TRACE(testing::Message() << send << " " << row);
      ui_.Reload("SkDOWN");
      Choose(send, row);
      ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "A.TXT"));
      ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "mine.txt"));
      const std::size_t sent = ports_->sent.size();
      const int beeps = ui_.beeps();
      // Uses the other start button, D2GObyCMD, so the two ways to start are both covered by these
      // tests.
      ASSERT_TRUE(driver_.Click("Skdown2", "D2GObyCMD"));
      driver_.Wait(1);
      EXPECT_EQ(Status(),
                "No connection is up: connect first / Nessuna connessione attiva: prima "
                "connettersi");
      EXPECT_EQ(ports_->sent.size(), sent);
      EXPECT_EQ(ui_.beeps(), beeps + 1);
      EXPECT_TRUE(Enabled("Skdown2", "D2GObyCMD"));
      EXPECT_TRUE(Enabled("Skterm", "TermTimer"));
    }
  }
  // The receiving rounds named this existing file as their target, so unchanged content shows that
  // a refused start did not open it for writing.
  EXPECT_EQ(testing_support::ReadFile("mine.txt"), "mine\r\n");
}

// The remote name is typed for the BBS: it goes out in the chosen set, and a
// character the set lacks is refused with a beep as it is typed.
TEST_F(TransferWindowsTest, TheRemoteNameGoesOutInTheChosenSet) {
  struct Case {
    const char* line20;
    std::string command;
    int beeps;
  };
  // The name typed has an é and a euro sign. The first two sets have a single byte for é (82 and
  // E9) but no euro sign, hence one beep and a name without it. UTF-8 sends two bytes and three,
  // with no beep.
  for (const Case& c : {Case{"NOT", "D R\x82.TXT\r", 1}, Case{"ISO-8859-1", "D R\xE9.TXT\r", 1},
                        Case{"UTF-8", "D R\xC3\xA9\xE2\x82\xAC.TXT\r", 0}}) {
    SCOPED_TRACE(c.line20);
    // The setting is changed in memory, so the dialog is loaded again and a new transfer window is
    // opened for each set.
    Line(core::kCharsetLine) = c.line20;
    ui_.Reload("SkDOWN");
    Choose(false, 0);
    const int beeps = ui_.beeps();
    ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "Ré€.TXT"));
    EXPECT_EQ(ui_.beeps() - beeps, c.beeps);
    ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "r.txt"));
    // Cleared so that the command stands at the very start of what is compared.
    ports_->sent.clear();
    ASSERT_TRUE(driver_.Click("Skdown2", "D2GOExCMD"));
    EXPECT_EQ(ports_->sent.substr(0, c.command.size()), c.command);
    ASSERT_TRUE(driver_.Click("Skdown2", "D2QuitCMD"));
    driver_.Wait(10);
  }
}

TEST_F(TransferWindowsTest, QuitAndEscapeCloseTheWindowAndTheTerminalReceivesAgain) {
  Choose(false, 0);
  ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "A.TXT"));
  ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "a.txt"));
  ASSERT_TRUE(driver_.Click("Skdown2", "D2GOExCMD"));
  // Six characters: the five of the name and the closing CR.
  EXPECT_EQ(ports_->sent.substr(ports_->sent.size() - 6), "A.TXT\r");
  // The port hands each byte to one reader only. While D2Timer runs for the transfer, the
  // terminal's timer must be off or it would take bytes of the file.
  EXPECT_FALSE(Enabled("Skterm", "TermTimer"));
  EXPECT_TRUE(Enabled("Skdown2", "D2Timer"));
  ASSERT_TRUE(driver_.Escape("Skdown2"));
  EXPECT_FALSE(driver_.Visible("Skdown2"));
  EXPECT_FALSE(Enabled("Skdown2", "D2Timer"));
  EXPECT_TRUE(Enabled("Skterm", "TermTimer"));

  // The keyboard alone: Alt+Q quits, Escape closes the dialog.
  ui_.Reload("SkDOWN");
  Choose(false, 0);
  // The access key works in lower case as well.
  ASSERT_TRUE(driver_.AccessKey("Skdown2", 'q'));
  EXPECT_FALSE(driver_.Visible("Skdown2"));
  ui_.Reload("SkDOWN");
  ASSERT_TRUE(driver_.Escape("SkDOWN"));
  EXPECT_FALSE(ui_.IsLoaded("SkDOWN"));
}

TEST_F(TransferWindowsTest, ItalianCaptions) {
  // The fixture loaded the dialog before the language changed, so it is loaded again to get the
  // Italian texts.
  app_.UiLanguage = core::kItalian;
  ui_.Reload("SkDOWN");
  EXPECT_EQ(driver_.PictureRow("SkDOWN", "DownTitPic", 2).substr(0, 18), " <<<-----//- FILES");
  EXPECT_EQ(driver_.Caption("SkDOWN", "DownQuitCMD"), "Esce");
  Choose(false, 0);
  // The title has 33 characters: (62 - 33) / 2 = 14.5, rounded down to 14 blanks.
  EXPECT_EQ(driver_.Caption("Skdown2", "D2TitLab"),
            std::string(14, ' ') + "TRASFERIMENTO FILES  - Comando: D");
  EXPECT_EQ(Status(), "Msg: Nessuno");
  EXPECT_EQ(driver_.Caption("Skdown2", "D2GObyCMD"), "Aspetta qui");
  // No names were typed, so the refusal appears. Its text holds both languages and is the same
  // whatever UiLanguage says.
  ASSERT_TRUE(driver_.Click("Skdown2", "D2GObyCMD"));
  EXPECT_EQ(Status(), "File names required / Nomi dei files NON immessi ma necessari");
}

}  // namespace
}  // namespace window_tests
