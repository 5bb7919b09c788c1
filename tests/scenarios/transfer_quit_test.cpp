// Quit in the middle of a transfer, against the simulated BBS: whatever the
// state, the BBS is told, is left taking commands, and nothing of the
// transfer reaches the terminal or the BBS's command line.
#include "autodownload/download_form.h"
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kTextRow = 0;  // "D" / "U"
constexpr int kYappRow = 2;  // "Yapp (D)" / "YAPP (U)"
constexpr int kYdRow = 3;    // "YD (+ RESUME) (FBB)" / "YU (FBB)"

const std::string kToConverse =
    "\x03\x03\x03"
    "conv\r";
const std::string kCancel = Bytes({24, 21}) + "Cancelled by the user\r";

class TransferQuitTest : public TransferTest {
 protected:
  // What the BBS said that shows it took something for a command.
  bool BbsSawACommand() { return tap_->read.find("Invalid command") != std::string::npos; }
  // Ticks until the TNC has been sent `tail`, so a Quit comes right after it.
  void TickUntilSent(const std::string& tail) {
    for (int i = 0; i < 2000 && !tap_->written.ends_with(tail); ++i) {
      clock_.Advance(0.01);
      driver_.Tick();
    }
    ASSERT_TRUE(tap_->written.ends_with(tail));
  }
  // Nothing but text in the review, and the BBS's prompt on the screen.
  void ExpectTheTerminalShowsOnlyText() {
    for (const std::string& line : app_.LineBuffer)
      for (const char c : line) ASSERT_TRUE(c >= ' ' && c <= '~') << line;
    EXPECT_NE(Screen().find(kBbsPrompt), std::string::npos) << Screen();
  }
  // The BBS reads commands again: it answers H at once.
  void ExpectTheBbsTakesCommands() {
    app_.tnc.SendLine("H");
    EXPECT_FALSE(ReadUntil("Commands:", 10).empty());
  }
};

// The escape brings the TNC to command mode, one "conv" to converse mode; a
// second would reach the BBS as a command.
TEST_F(TransferQuitTest, QuitSendsOneConv) {
  Connect();
  Open(false, kYappRow);
  Names("", "a.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(5);
  const std::size_t from = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_EQ(tap_->written.substr(from), kToConverse);
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  driver_.Wait(5);
  EXPECT_EQ(tap_->written.substr(from), kToConverse);
  EXPECT_FALSE(BbsSawACommand()) << tap_->read;
}

// Right after the YD command the BBS offers the file, and would go on
// offering it every 20 s: Quit tells it with CN, and its CA ends the wait.
TEST_F(TransferQuitTest, QuitRightAfterTheDownloadCommandCancelsIt) {
  testing_support::WriteFile("bbs/files/A.BIN", BinaryData(3000));
  Connect();
  Open(false, kYdRow);
  Names("A.BIN", "a.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  TickUntilSent("YD A.BIN\r");
  const std::size_t from = tap_->written.size();
  const std::size_t read_from = tap_->read.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_EQ(tap_->written.substr(from), kCancel);
  ASSERT_TRUE(RunToEnd(30));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_EQ(tap_->written.substr(from), kCancel + kToConverse);
  EXPECT_NE(tap_->read.find(Bytes({6, 5}), read_from), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("a.bin"));
  driver_.Wait(25);
  EXPECT_EQ(tap_->read.find(Bytes({5, 1}), tap_->read.find(Bytes({6, 5}), read_from)),
            std::string::npos);
  ExpectTheTerminalShowsOnlyText();
  ExpectTheBbsTakesCommands();
}

// Quit once the YU command is out but before the BBS has asked for the
// description: the BBS gets its description when it asks, then the cancel;
// a BBS that refuses the name instead is told nothing more.
TEST_F(TransferQuitTest, QuitBeforeTheUploadQuestionAnswersItThenCancels) {
  testing_support::WriteFile("UP.BIN", BinaryData(600));
  Connect();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    if (refused) {
      std::filesystem::create_directories("bbs/upload");
      testing_support::WriteFile("bbs/upload/UP.BIN", "theirs");
    }
    Open(true, kYdRow);
    Names("UP.BIN", "UP.BIN");
    ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2DesFiltext", "B"));
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
    TickUntilSent("YU UP.BIN\r");
    const std::size_t from = tap_->written.size();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    EXPECT_EQ(tap_->written.substr(from), "");
    ASSERT_TRUE(RunToEnd(30));
    EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
    EXPECT_EQ(tap_->written.substr(from), (refused ? "" : "B\r" + kCancel) + kToConverse);
    driver_.Wait(5);
    ExpectTheTerminalShowsOnlyText();
    if (refused) {
      EXPECT_NE(Screen().find("*** Error"), std::string::npos) << Screen();
    }
    ExpectTheBbsTakesCommands();
  }
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), "theirs");
  EXPECT_EQ(app_.LinkState, core::kLinkUp);
}

// Quit during a text upload ends the text on the BBS too (Ctrl-Z), before
// the file or in the middle of it, and says plainly how much of the file the
// BBS has kept; what is typed next is a command again, not more of the file.
TEST_F(TransferQuitTest, QuitDuringATextUploadEndsItOnTheBbsAndSaysWhatItKept) {
  std::string text;
  for (int line = 1; text.size() < 20000; ++line) text += "line " + std::to_string(line) + "\r\n";
  text.resize(20000);
  testing_support::WriteFile("note.txt", text);
  Connect();
  for (const bool at_once : {true, false}) {
    SCOPED_TRACE(at_once);
    const std::string name = at_once ? "EARLY.TXT" : "PART.TXT";
    Open(true, kTextRow);
    Names(name, "note.txt");
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
    if (!at_once) {
      for (int i = 0; i < 2000 && tap_->written.find(text.substr(0, 500)) == std::string::npos;
           ++i)
        driver_.Wait(0.05);
    }
    const std::size_t from = tap_->written.size();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
    EXPECT_EQ(Status(), " QUIT: ending the upload on the BBS / QUIT: chiusura dell'invio sul BBS");
    ASSERT_TRUE(RunToEnd(30));
    driver_.Wait(3);
    const std::string kept = testing_support::ReadFile("bbs/upload/" + name);
    const std::string sent = tap_->written.substr(from);
    if (at_once) {
      EXPECT_EQ(sent, "\r\x1a\r");  // the empty answer to the question, then the end
      EXPECT_EQ(kept, "");
      EXPECT_EQ(Status(),
                " QUIT: the BBS has kept an empty file / QUIT: il BBS ha tenuto un file vuoto");
    } else {
      EXPECT_EQ(sent, "\x1a\r");
      ASSERT_GE(kept.size(), 500u);
      ASSERT_LT(kept.size(), text.size());
      EXPECT_EQ(kept, text.substr(0, kept.size()));
      EXPECT_EQ(Status(), " QUIT: the BBS has kept only " + std::to_string(kept.size()) +
                              " of the 20000 bytes / QUIT: il BBS ha tenuto solo " +
                              std::to_string(kept.size()) + " dei 20000 byte");
    }
    EXPECT_TRUE(driver_.Visible(core::kTransferWindow));  // the news stays in view
    EXPECT_TRUE(TermTimerOn());
    ExpectTheBbsTakesCommands();
    EXPECT_EQ(testing_support::ReadFile("bbs/upload/" + name), kept);
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  }
}

// A second Quit stops waiting for the BBS's answer; the rest of the file,
// still on its way, is dropped up to the answer and never reaches the
// terminal, whose next text is the BBS's prompt. A command typed meanwhile
// is answered after the transfer, and its answer is shown.
TEST_F(TransferQuitTest, ASecondQuitDropsTheRestOfTheFile) {
  testing_support::WriteFile("bbs/files/BIG.BIN", BinaryData(100000));
  Connect();
  Open(false, kYdRow);
  Names("BIG.BIN", "big.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(8);
  ASSERT_GT(app_.transfer.BytesDone, 0);
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  ASSERT_TRUE(driver_.Visible(core::kTransferWindow));
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
  driver_.Wait(1);
  ASSERT_TRUE(driver_.Type(core::kTerminalWindow, "AreaTX", "H\r"));
  driver_.Wait(60);
  ExpectTheTerminalShowsOnlyText();
  EXPECT_NE(Screen().find("Commands:"), std::string::npos) << Screen();
  ExpectTheBbsTakesCommands();
}

// The job's Quit while a file comes: the job takes the TNC out of
// transparent mode and ends the link; what of the file still arrives is
// dropped up to the TNC's report.
TEST_F(TransferQuitTest, TheJobsQuitInItsDataPhaseDropsTheRestOfTheFile) {
  testing_support::WriteFile("bbs/files/BIG.BIN", BinaryData(100000));
  ui_.Unload(core::kDownloadJobWindow);
  ui_.Show(core::kDownloadJobWindow);
  const char* form = core::kDownloadJobWindow;
  driver_.Replace(form, "YappBBS", "N0BBS-1");
  driver_.Replace(form, "YappRem", "BIG.BIN");
  driver_.Replace(form, "YappLoc", "big.bin");
  driver_.Replace(form, "YappTent", "1");
  ASSERT_TRUE(driver_.Click(form, "YappGoCMD"));
  const double end = clock_.Now() + 300;
  while (app_.transfer.BytesDone < 5000 && clock_.Now() < end) driver_.Wait(0.1);
  ASSERT_GE(app_.transfer.BytesDone, 5000);
  ASSERT_TRUE(driver_.Click(form, "YappQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded(form));
  EXPECT_TRUE(TermTimerOn());
  driver_.Wait(60);
  for (const std::string& line : app_.LineBuffer)
    for (const char c : line) ASSERT_TRUE(c >= ' ' && c <= '~') << line;
  EXPECT_NE(Screen().find("*** DISCONNECTED"), std::string::npos) << Screen();
}

}  // namespace
}  // namespace transfer_test
