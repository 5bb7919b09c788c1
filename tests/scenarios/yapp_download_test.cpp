// A YAPP download as the user starts it: the transfer window hosts the
// receiver, its timer reads the port while the terminal's is off, and WAIT
// keeps the window with the figures at the end.
#include "autodownload/download_form.h"
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kYdRow = 3;  // "YD (+ RESUME) (FBB)"

class DownloadTest : public TransferTest {
 protected:
  using TransferTest::TransferTest;
  // A manual "YD" of Y.BIN resumed from the 1000 bytes on disk, quit once
  // at least 3000 bytes are in resume.tmp.
  void QuitAResumeHalfWay() {
    const std::string y = BinaryData(20000);
    testing_support::WriteFile("bbs/files/Y.BIN", y);
    testing_support::WriteFile("y.bin", y.substr(0, 1000));
    Connect();
    Open(false, kYdRow);
    Names("Y.BIN", "y.bin");
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
    const double end = clock_.Now() + 300;
    while (app_.transfer.BytesDone < 3000 && clock_.Now() < end) driver_.Wait(0.1);
    ASSERT_GE(app_.transfer.BytesDone, 3000);
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    ASSERT_TRUE(RunToEnd());
    ASSERT_GE(std::filesystem::file_size("resume.tmp"), 3000u);
  }
  // The job window, its entries and GO.
  void Go(const std::string& path, const std::string& remote, const std::string& local) {
    ui_.Unload(core::kDownloadJobWindow);
    ui_.Show(core::kDownloadJobWindow);
    const char* form = core::kDownloadJobWindow;
    driver_.Replace(form, "YappBBS", path);
    driver_.Replace(form, "YappRem", remote);
    driver_.Replace(form, "YappLoc", local);
    driver_.Replace(form, "YappTent", "1");
    ASSERT_TRUE(driver_.Click(form, "YappGoCMD"));
    driver_.Tick();
  }
  int JobState() {
    return ui_.form_as<autodownload::DownloadForm>(core::kDownloadJobWindow)
        .engine()
        .job()
        .JobState;
  }
  void RunJob(double seconds) {
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end && JobState() != autodownload::state::kIdle) driver_.Wait(0.05, 50);
  }
};

TEST_F(DownloadTest, YdThroughTheWindowWritesTheFileAndShowsItsFigures) {
  const std::string data = BinaryData(3000);
  testing_support::WriteFile("bbs/files/DATA.BIN", data);
  Connect();
  Open(false, kYdRow);
  Names("DATA.BIN", "data.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  EXPECT_FALSE(TermTimerOn());
  EXPECT_TRUE(ui_.form(core::kTransferWindow).control("D2YappRxTimer").enabled());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_EQ(Shown("D2BytesShow", 0).substr(0, 13), "      3000/12");
  EXPECT_EQ(driver_.Caption(core::kTransferWindow, "D2WorkLa3"), yapp::kProgressScale);
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  // The prompt that ended the transfer is on the terminal, so the user sees
  // that the BBS is ready.
  driver_.Wait(2);
  bool prompt_shown = false;
  for (const std::string& line : app_.LineBuffer)
    prompt_shown = prompt_shown || line.find(kBbsPrompt) != std::string::npos;
  EXPECT_TRUE(prompt_shown);
}

// Quit while the BBS is sending tells it with CN and waits for its CA, while
// the rest of the file still on its way is dropped; then the window goes, the
// terminal shows no binary and the BBS takes commands again.
TEST_F(DownloadTest, QuitDuringADownloadCancelsItWithTheBbs) {
  testing_support::WriteFile("bbs/files/BIG.BIN", BinaryData(200000));
  Connect();
  Open(false, kYdRow);
  Names("BIG.BIN", "big.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(8);
  ASSERT_GT(app_.transfer.BytesDone, 0);
  const std::size_t before = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_EQ(tap_->written.substr(before), Bytes({24, 21}) + "Cancelled by the user\r");
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_EQ(Status(),
            " QUIT: cancelling the transfer [CN] / QUIT: annullamento del trasferimento [CN]");
  ASSERT_TRUE(RunToEnd(300));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  driver_.Wait(5);  // the terminal reads what came after
  for (const std::string& line : app_.LineBuffer)
    for (const char c : line) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << line;
  app_.tnc.SendLine("DIR");
  EXPECT_FALSE(ReadUntil("BIG.BIN", 20).empty());
}

// A resume the user left with Quit is that transfer's alone: Quit leaves clean
// figures, and neither a job that is quit at once nor one whose try fails
// joins the manual "resume.tmp" into its own file.
TEST_F(DownloadTest, AResumeLeftByQuitIsNeverJoinedIntoAJobFile) {
  QuitAResumeHalfWay();
  EXPECT_EQ(app_.transfer.Resuming, 0);
  EXPECT_NE(app_.transfer.ResumeAllowed, "Y");

  const std::string x(1000, 'X');
  testing_support::WriteFile("x.bin", x);
  testing_support::WriteFile("bbs/files/X.BIN", std::string(4000, 'X'));
  Go("N0BBS-1", "X.BIN", "x.bin");
  ASSERT_TRUE(driver_.Escape(core::kDownloadJobWindow));
  driver_.Tick();
  EXPECT_TRUE(testing_support::ReadFile("x.bin") == x);

  Go("N0GONE", "X.BIN", "x.bin");  // nobody answers: the one try fails
  RunJob(1200);
  EXPECT_EQ(JobState(), autodownload::state::kIdle);
  EXPECT_TRUE(testing_support::ReadFile("x.bin") == x);
  EXPECT_FALSE(std::filesystem::exists("x.old"));
}

// Quit after a job whose ten files were all missing: the index is past the
// last file, which is no file, and nothing escapes the click.
TEST_F(DownloadTest, QuitAfterACompletedTenFileJobIsNoFile) {
  QuitAResumeHalfWay();
  std::string names;
  for (int i = 0; i < 10; ++i) names += "NONE" + std::to_string(i) + ".BIN\r\n";
  Go("N0BBS-1", names, "");
  RunJob(1200);
  ASSERT_EQ(JobState(), autodownload::state::kIdle);
  EXPECT_NO_THROW(driver_.Click(core::kDownloadJobWindow, "YappQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded(core::kDownloadJobWindow));
  EXPECT_EQ(std::filesystem::file_size("y.bin"), 1000u);
}

}  // namespace
}  // namespace transfer_test

namespace transfer_test {
namespace {

// Stumble: 3790 B/s for a 379-byte file "in 0 s", 836114 B/s for a text
// download. A rate is shown only once a second of the transfer has passed,
// from the time with its fraction; then it is never above the line's.
TEST_F(DownloadTest, RatesAreShownOnlyWhenTheyMeanSomething) {
  constexpr double kLineBytesPerSecond = 19200 / 10.0;
  const auto rate = [this] { return core::TrimRight(Shown("D2BytesShow", yapp::kRowRate)); };
  Connect();
  for (const std::size_t size : {379u, 20000u}) {
    SCOPED_TRACE(size);
    testing_support::WriteFile("bbs/files/R.BIN", BinaryData(size));
    std::filesystem::remove("r.bin");
    Open(false, kYdRow);
    Names("R.BIN", "r.bin");
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(std::filesystem::file_size("r.bin"), size);
    const double seconds = app_.transfer.Elapsed;
    if (size < kLineBytesPerSecond) {
      EXPECT_EQ(rate(), "");
    } else {
      ASSERT_GE(seconds, 1);
      const double shown = core::NumericValue(rate());
      EXPECT_GT(shown, 0.8 * kLineBytesPerSecond);
      EXPECT_LE(shown, kLineBytesPerSecond);
    }
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    driver_.Wait(5);
  }
}

}  // namespace
}  // namespace transfer_test

namespace transfer_test {
namespace {

// A BBS whose prompt follows a text download a moment after its Ctrl-Z.
class BackToBackTest : public DownloadTest {
 protected:
  BackToBackTest() : DownloadTest("text_prompt_delay 2\n") {}
};

// Stumble: a YD started straight after the last transfer (the keys typed
// while that one returned to converse mode) took the BBS's prompt of that
// transfer, not yet on the terminal or still on its way, for its own
// answer: " File to donwload NOT found" before the SI came. What came before
// the command is not its answer; what the terminal had not shown yet it
// shows after.
TEST_F(BackToBackTest, AYdStartedAtOnceAfterTheLastTransferWaitsForItsOwnAnswer) {
  const std::string data = BinaryData(3000);
  testing_support::WriteFile("bbs/files/A.BIN", data);
  testing_support::WriteFile("bbs/files/B.TXT", "text\r\n");
  Connect();
  constexpr int kDRow = 0;
  for (const int first : {kDRow, kYdRow}) {
    SCOPED_TRACE(first);
    Open(false, first);
    Names(first == kYdRow ? "A.BIN" : "B.TXT", "first.bin");
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    std::filesystem::remove("a.bin");
    Open(false, kYdRow);  // no tick of the terminal in between
    Names("A.BIN", "a.bin");
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
    EXPECT_TRUE(testing_support::ReadFile("a.bin") == data);
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
    driver_.Wait(5);
  }
  // The prompt after each of the four transfers reached the terminal.
  int prompts = 0;
  for (const std::string& line : app_.LineBuffer)
    if (line.find(kBbsPrompt) != std::string::npos) ++prompts;
  EXPECT_EQ(prompts, 4);
}

// A YD so started and then quit twice while the file comes: the text set
// aside for the terminal does not stop the dropping of the rest of the file.
TEST_F(BackToBackTest, QuitTwiceAfterAnAtOnceStartShowsNoBinary) {
  testing_support::WriteFile("bbs/files/A.BIN", BinaryData(3000));
  testing_support::WriteFile("bbs/files/BIG.BIN", BinaryData(100000));
  Connect();
  Open(false, kYdRow);
  Names("A.BIN", "a.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd());
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  Open(false, kYdRow);
  Names("BIG.BIN", "big.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  while (app_.transfer.BytesDone < 5000 && clock_.Now() < 30000 * 3) driver_.Wait(0.1);
  ASSERT_GE(app_.transfer.BytesDone, 5000);
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  driver_.Wait(0.2);
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  driver_.Wait(90);
  bool prompt = false;
  for (const std::string& line : app_.LineBuffer) {
    prompt = prompt || line.find(kBbsPrompt) != std::string::npos;
    for (const char c : line) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << line;
  }
  EXPECT_TRUE(prompt);
}

}  // namespace
}  // namespace transfer_test
