// Whole jobs against the simulated station: the path, the login, the files
// and their outcomes, the end of the job.
#include <sstream>

#include "autodownload/job_fixture.h"

namespace job_test {
namespace {

using testing_support::WriteFile;

using transfer_test::Bytes;
// A new file, one complete on disk, one partly received and one the BBS does
// not have. The complete one is refused; the BBS shows its prompt 3.4 s
// later and reads the next request only after it, so the partial file
// that follows is resumed only if the job waited for that prompt.
TEST_F(JobTest, FourFilesThroughTwoNodes) {
  const std::string fresh = FileData(1300, 1);
  const std::string complete = FileData(700, 2);
  const std::string partial = FileData(3000, 3);
  PutBbsFile("FRESH.BIN", fresh);
  PutBbsFile("DONE.TXT", complete);
  PutBbsFile("PART.BIN", partial);
  WriteFile("done.txt", complete);
  WriteFile("part.bin", partial.substr(0, 1000));

  OpenForm();
  Go("RELAY-1/HILL-2/N0BBS-1", "FRESH.BIN\r\nDONE.TXT\r\nPART.BIN\r\nGONE.ZIP",
     "fresh.bin\r\ndone.txt\r\npart.bin\r\ngone.zip");
  RunJob(600);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();

  EXPECT_TRUE(Holds("fresh.bin", fresh));
  EXPECT_TRUE(Holds("done.txt", complete));
  EXPECT_TRUE(Holds("part.bin", partial));
  EXPECT_TRUE(Holds("part.old", partial.substr(0, 1000)));
  EXPECT_FALSE(std::filesystem::exists("resume.tmp"));  // joined, so gone
  EXPECT_FALSE(std::filesystem::exists("gone.zip"));

  // The way there, hop by hop, then the BBS.
  const std::string& sent = log_->written;
  const auto hop1 = sent.find("c RELAY-1\r");
  const auto hop2 = sent.find("c HILL-2\r");
  const auto bbs = sent.find("C N0BBS-1\r");
  ASSERT_NE(hop1, std::string::npos);
  EXPECT_LT(hop1, hop2);
  EXPECT_LT(hop2, bbs);
  EXPECT_NE(sent.find("\x03trans\r"), std::string::npos);
  // RF for the new file, the refusal, RE from 512 for the partial one.
  EXPECT_NE(sent.find("YD FRESH.BIN\r" + Bytes({6, 1, 6, 6})), std::string::npos);
  EXPECT_NE(sent.find(Bytes({24, 16}) + "Already Received\r"), std::string::npos);
  EXPECT_NE(sent.find(Bytes({6, 1, 21, 9, 'R', 0}) + " 512" + Bytes({0, 'C', 0})),
            std::string::npos);
  EXPECT_NE(sent.find("YD GONE.ZIP\r"), std::string::npos);
  // Good-bye, then three Ctrl-C out of transparent mode.
  EXPECT_TRUE(sent.ends_with("b\r\x03\x03\x03")) << sent.substr(sent.size() - 20);

  EXPECT_EQ(Status(0).substr(0, 24), " Target BBS      N0BBS-1");
  EXPECT_EQ(Status(5).substr(0, 24), " File #            4 / 4");
  EXPECT_EQ(Status(7).substr(0, 16), " End Job:       ");
  EXPECT_EQ(Status(7)[18], ':');
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_EQ(app_.PwdReplyCount, 0);
}

// The job waits for its start time without a byte on the line, then logs in
// by positions: the password's characters at the positions asked, and CR.
TEST_F(JobTest, WaitsForItsStartTimeThenAnswersAPositionChallenge) {
  world_ = World("challenge positions\n");
  const std::string data = FileData(600);
  PutBbsFile("NEWS.TXT", data);
  OpenForm();
  Go("N0BBS-1", "NEWS.TXT", "", "", "08:30");
  ASSERT_TRUE(RunUntil([&] { return clock_.Now() >= 8 * 3600 + 29 * 60 + 59; }, 3600));
  EXPECT_EQ(State(), autodownload::state::kWaitTryTime);
  EXPECT_EQ(log_->written, "");
  EXPECT_EQ(Message().substr(0, 57), " Next try at: 08:30:00 / Nuovo tentativo alle: 08:30:00  ");

  RunJob(600);
  EXPECT_TRUE(Holds("NEWS.TXT", data));
  EXPECT_GE(log_->written.find("\x03\x03\x03"), 0u);
  const auto ask = log_->read.find("N0BBS-1 password ");
  ASSERT_NE(ask, std::string::npos);
  const auto end = log_->read.find('\r', ask);
  std::string picked;
  std::istringstream numbers(log_->read.substr(ask + 17, end - ask - 17));
  for (int k; numbers >> k;) picked += std::string("LIGHTHOUSE7")[static_cast<std::size_t>(k) - 1];
  EXPECT_NE(log_->written.find("C N0BBS-1\r" + picked + "\r"), std::string::npos)
      << "challenge " << log_->read.substr(ask, end - ask);
  EXPECT_NE(Status(3).find("Link init      08:30:0"), std::string::npos) << Status(3);
}

// A link that fails in the data phase fails the try; the next one starts half
// a minute after the failure and resumes the file, which ends up whole. The
// same across midnight, where the clock counts on past 24:00.
struct DropCase {
  const char* name;
  double start;
  const char* interval;  // minutes, as typed
  double retry_after;    // seconds
};

class DropTest : public JobTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, ALinkDropInTheDataPhaseIsResumedOnTheNextTry) {
  clock_.AdvanceTo(GetParam().start);
  world_ = World("drop_after 2200\n");
  const std::string data = FileData(3000, 4);
  PutBbsFile("BIG.BIN", data);
  OpenForm();
  Go("RELAY-1/N0BBS-1", "BIG.BIN", "", "3", "", GetParam().interval);

  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 900)) << Message();
  const double failed = static_cast<double>(clock_.WholeSeconds());
  EXPECT_EQ(Job().NextTryTime, failed + GetParam().retry_after);
  EXPECT_EQ(Message().substr(0, 47), "END of Job with ERRORS / Fine lavoro con ERRORI");
  const std::string kept = testing_support::ReadFile("BIG.BIN");
  // What the TNC reported about the lost link may have filled the last block;
  // that block is what the next try fetches again.
  ASSERT_GT(kept.size(), 1000u);
  EXPECT_EQ(kept.compare(0, kept.size() - 256, data, 0, kept.size() - 256), 0);
  driver_.Tick();
  EXPECT_EQ(Status(2).substr(0, 24), " Try #             2 / 3");

  RunJob(900);
  EXPECT_EQ(Job().TryNumber, 2);
  EXPECT_TRUE(Holds("BIG.BIN", data));
  EXPECT_EQ(Status(7).substr(0, 9), " End Job:");
  if (GetParam().start > 86000) {
    EXPECT_LT(failed, 86400);
    EXPECT_GE(Job().NextTryTime, 86400);
    EXPECT_EQ(Job().NextTryText.substr(0, 3), "00:");
  }
}

INSTANTIATE_TEST_SUITE_P(Times, DropTest,
                         ::testing::Values(DropCase{"Morning", 8 * 3600, "0.5", 30},
                                           DropCase{"BeforeMidnight", 23 * 3600 + 56 * 60, "5",
                                                    300}),
                         [](const auto& info) { return std::string(info.param.name); });

// A BBS that never answers: each try ends at its deadline; after the last
// one the end line shows, in either language.
struct EndCase {
  const char* name;
  int language;
  const char* bbs_row;
  const char* try_row;
  const char* end_row;  // up to the time
};

class TriesRunOutTest : public JobTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriesRunOutTest, TheEndLineFollowsTheLastTry) {
  app_.UiLanguage = GetParam().language;
  world_ = World("answer no\n");
  OpenForm(40);
  Go("N0BBS-1", "X.TXT", "", "2", "", "1");
  RunJob(900);
  EXPECT_EQ(State(), autodownload::state::kIdle);
  EXPECT_EQ(Job().TryNumber, 3);
  std::size_t calls = 0;
  for (auto at = log_->written.find("C N0BBS-1\r"); at != std::string::npos;
       at = log_->written.find("C N0BBS-1\r", at + 1))
    ++calls;
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(Status(0).substr(0, 24), GetParam().bbs_row);
  EXPECT_EQ(Status(2).substr(0, 24), GetParam().try_row);
  const std::string end = GetParam().end_row;
  EXPECT_EQ(Status(7).substr(0, end.size()), end);
  EXPECT_EQ(Message().substr(0, 47), "END of Job with ERRORS / Fine lavoro con ERRORI");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TriesRunOutTest,
    ::testing::Values(EndCase{"English", core::kEnglish, " Target BBS      N0BBS-1",
                              " Try #             2 / 2", " End Job:       "},
                      EndCase{"Italian", core::kItalian, " BBS             N0BBS-1",
                              " Tentativo n.      2 / 2", " Fine Download  "}),
    [](const auto& info) { return std::string(info.param.name); });

// No "DISCONNECTED" after the reset: the job stops at once, with no try
// more and no end line.
TEST_F(JobTest, ATncThatNeverSaysDisconnectedStopsTheJob) {
  world_ = World("", "fault_no_disconnected on\n");
  OpenForm();
  Go("N0BBS-1", "X.TXT", "", "3", "", "1");
  RunJob(120);
  EXPECT_EQ(State(), autodownload::state::kIdle);
  EXPECT_EQ(Message(), " You have a TNC problem ... / Hai problemi con il TNC ...        ");
  EXPECT_EQ(log_->written.find("C N0BBS-1"), std::string::npos);
  EXPECT_EQ(Status(7), std::string(26, ' '));
}

// Quit (here by Escape) in the middle of a resumed file joins what has come
// to the kept beginning, and the terminal reads the port again.
TEST_F(JobTest, QuitDuringAResumedFileJoinsWhatHasArrived) {
  const std::string data = FileData(8000, 5);
  PutBbsFile("LONG.BIN", data);
  WriteFile("long.bin", data.substr(0, 1000));
  ui_.form(core::kTerminalWindow);
  OpenForm();
  EXPECT_FALSE(ui_.form(core::kTerminalWindow).control("TermTimer").enabled());
  Go("N0BBS-1", "LONG.BIN");
  ASSERT_TRUE(RunUntil([&] { return Form().engine().figures().BytesDone >= 2000; }, 600));
  const auto received = static_cast<std::size_t>(Form().engine().figures().BytesDone);

  ASSERT_TRUE(driver_.Escape(core::kDownloadJobWindow));
  driver_.Tick();
  EXPECT_FALSE(ui_.IsLoaded(core::kDownloadJobWindow));
  EXPECT_TRUE(Holds("long.bin", data.substr(0, 512 + received)));
  EXPECT_TRUE(Holds("long.old", data.substr(0, 1000)));
  EXPECT_TRUE(ui_.form(core::kTerminalWindow).control("TermTimer").enabled());
}

// A BBS that talks on and on without its prompt: the job holds no more than
// its bound and fails the try when the bound is reached, long before the
// time-out would have.
TEST_F(JobTest, AFloodWithoutPromptFailsTheTryAtTheBufferBound) {
  world_ = World("welcome " + std::string(80000, 'x') + "\n");
  std::size_t most = 0;
  OpenForm(900);
  Form().engine().on_state = [&](int, int) {
    most = std::max(most, Form().engine().rx_buffer().size());
  };
  Go("N0BBS-1", "A.TXT");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 600)) << Message();
  EXPECT_LE(most, yapp::kRxBufferLimit);
  EXPECT_EQ(State(), autodownload::state::kIdle);
}

// Over a line far faster than the job's ticks, the blocks that wait together
// are all taken in the tick that finds them: after each tick of the data
// phase less than one block's frame is left over, and the file is whole.
std::string FastWorld() {
  std::string world = World();
  world.replace(world.find("baud 9600"), 9, "baud 460800");
  world.replace(world.find("rate 960"), 8, "rate 1000000");
  return world;
}

TEST_F(JobTest, BlocksThatArriveTogetherAreAllTakenInOneTick) {
  world_ = FastWorld();
  const std::string data = FileData(60000, 4);
  PutBbsFile("FAST.BIN", data);
  OpenForm();
  Go("N0BBS-1", "FAST.BIN", "fast.bin");
  std::size_t most_left = 0;
  std::int64_t most_blocks = 0;
  const double end = clock_.Now() + 600;
  while (clock_.Now() < end && State() != autodownload::state::kIdle) {
    const std::int64_t had = Form().engine().figures().BlocksDone;
    driver_.Wait(0.05, 50);
    if (State() >= autodownload::state::kAwaitBlock && State() <= autodownload::state::kStoreBlock)
      most_left = std::max(most_left, Form().engine().rx_buffer().size());
    most_blocks = std::max(most_blocks, Form().engine().figures().BlocksDone - had);
  }
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  EXPECT_TRUE(Holds("fast.bin", data));
  EXPECT_LT(most_left, 2 + 256 + 1u);  // STX, length, data, checksum
  EXPECT_GT(most_blocks, 1);
}

// Quit while a burst of blocks waits keeps exactly what was stored.
TEST_F(JobTest, QuitInTheMiddleOfABurstKeepsWhatWasStored) {
  world_ = FastWorld();
  const std::string data = FileData(200000, 6);
  PutBbsFile("FAST.BIN", data);
  OpenForm();
  Go("N0BBS-1", "FAST.BIN", "fast.bin");
  ASSERT_TRUE(RunUntil([&] { return Form().engine().figures().BytesDone >= 50000; }, 600));
  const auto stored = static_cast<std::size_t>(Form().engine().figures().BytesDone);
  ASSERT_LT(stored, data.size());
  ASSERT_TRUE(driver_.Escape(core::kDownloadJobWindow));
  driver_.Tick();
  EXPECT_FALSE(ui_.IsLoaded(core::kDownloadJobWindow));
  EXPECT_TRUE(Holds("fast.bin", data.substr(0, stored)));
}

// A BBS that falls silent as soon as the resumed data should begin: the try
// fails, and the local file keeps all it had, since the join would be
// shorter than the file.
TEST_F(JobTest, AResumeThatBringsNothingLeavesTheFileWhole) {
  world_ = World("fault_stop_after 0\n");
  const std::string data = FileData(3000, 6);
  PutBbsFile("PART.BIN", data);
  WriteFile("part.bin", data.substr(0, 1000));
  OpenForm(30);
  Go("N0BBS-1", "PART.BIN", "part.bin");
  RunJob(600);
  EXPECT_EQ(Job().TryNumber, 2);
  EXPECT_TRUE(Holds("part.bin", data.substr(0, 1000)));
}

// A sender that gives up right after EF (CAN 6 "Abort"): all the data had
// come, so the file is done; no AF or AT goes out, and the job goes on after
// the prompt.
TEST_F(JobTest, ACancelAfterTheLastBlockStillCompletesTheFile) {
  world_ = World("fault_cancel_after_ef on\n");
  const std::string data = FileData(900, 7);
  PutBbsFile("A.BIN", data);
  PutBbsFile("B.BIN", data.substr(100));
  OpenForm();
  Go("N0BBS-1", "A.BIN\r\nB.BIN");
  RunJob(600);
  EXPECT_TRUE(Holds("A.BIN", data));
  EXPECT_TRUE(Holds("B.BIN", data.substr(100)));
  EXPECT_EQ(log_->written.find(Bytes({6, 3, 13})), std::string::npos);
  EXPECT_EQ(log_->written.find(Bytes({6, 4, 13})), std::string::npos);
}

}  // namespace
}  // namespace job_test

namespace job_test {
namespace {

// Stray bytes after each of the BBS's sends (a CR LF between SI and the
// header among them): every file still comes, whole and resumed alike.
TEST_F(JobTest, StrayBytesBetweenFramesStillFetchEveryFile) {
  world_ = World("extra_bytes \\r\\n\n");
  const std::string fresh = FileData(1300, 1);
  const std::string partial = FileData(3000, 3);
  PutBbsFile("FRESH.BIN", fresh);
  PutBbsFile("PART.BIN", partial);
  WriteFile("part.bin", partial.substr(0, 1000));
  OpenForm();
  Go("N0BBS-1", "FRESH.BIN\r\nPART.BIN");
  RunJob(600);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  EXPECT_TRUE(Holds("FRESH.BIN", fresh));
  EXPECT_TRUE(Holds("part.bin", partial));
  EXPECT_EQ(Job().TryNumber, 1);
}

}  // namespace
}  // namespace job_test
