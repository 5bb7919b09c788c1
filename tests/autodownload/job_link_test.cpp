// The job's way to the BBS: the TNC's and the nodes' failure reports, and a
// TNC whose lines end in CR alone.
#include "autodownload/job_fixture.h"
#include "core/text.h"
#include "support/file_size_limit.h"
#include "yapp/link_loss.h"

namespace job_test {
namespace {

// A call that a node or the TNC refuses ends the try as soon as the report's
// line is in, long before the time-out, and the report is shown as the
// try's reason until the next try begins on its schedule.
struct RefusalCase {
  const char* name;
  const char* path;
  const char* reason;  // the second row below the panels
  double within;       // seconds from GO
};

class CallRefusalTest : public JobTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CallRefusalTest, ARefusedCallEndsTheTryAtOnceWithItsReason) {
  world_ = World("", "frack 1\nretry 2\n") + "[echo N0BUSY]\nanswer busy\n";
  OpenForm(180);
  Go(GetParam().path, "X.TXT", "", "2", "", "1");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, GetParam().within)) << Message();
  const double failed = static_cast<double>(clock_.WholeSeconds());
  driver_.Tick();
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 0).substr(0, 37),
            "Try 1 failed / Tentativo 1 fallito:  ");
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 1),
            core::FitWidth(GetParam().reason, 46));
  EXPECT_TRUE(ui_.form(core::kDownloadJobWindow).control("YappWhy").visible());
  EXPECT_EQ(Job().NextTryTime, failed + 60);
  EXPECT_EQ(State(), autodownload::state::kWaitTryTime);

  // The next try clears the reason as it begins.
  ASSERT_TRUE(RunUntil([&] { return State() == autodownload::state::kWaitReset; }, 90));
  EXPECT_FALSE(ui_.form(core::kDownloadJobWindow).control("YappWhy").visible());
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CallRefusalTest,
    ::testing::Values(RefusalCase{"BusyBehindANode", "RELAY-1/N0BUSY", " RELAY-1} Busy from N0BUSY", 20},
                      RefusalCase{"NodeGivesUp", "RELAY-1/N0GONE", " RELAY-1} Failure with N0GONE", 40},
                      RefusalCase{"BusyBbs", "N0BUSY", " *** N0BUSY busy", 20},
                      RefusalCase{"TncGivesUp", "N0GONE", " *** retry count exceeded", 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up fails the try with the system's reason.
TEST_F(JobTest, AFullDiskFailsTheTryWithItsReason) {
  PutBbsFile("BIG.BIN", FileData(3000, 5));
  OpenForm(180);
  Go("N0BBS-1", "BIG.BIN", "", "2", "", "1");
  {
    testing_support::FileSizeLimit full(1000);
    ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 120)) << Message();
  }
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 1) +
                driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 2),
            core::FitWidth(" ERROR writing Disk File / Errore di scrittura del File (File too large)",
                           92));
}

// The time-out is a reason too.
TEST_F(JobTest, AHopThatNeverAnswersIsNamedAtItsDeadline) {
  world_ = World() + "[node N0DEAF]\nanswer no\n";
  OpenForm(30);
  Go("N0DEAF/N0BBS-1", "X.TXT");
  RunJob(120);
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 1),
            core::FitWidth(" No answer from N0DEAF / Nessuna risposta da N0DEAF", 46));
}

// A callsign that holds a failure word is no failure: N0BUSY, echoed by the
// TNC and named in its connect report, is reached.
TEST_F(JobTest, ACallsignHoldingAFailureWordIsReached) {
  world_ = World() +
           "[bbs N0BUSY]\nconnect_delay 1\npassword LIGHTHOUSE7\nchallenge md2\n"
           "challenge_text N0BBS-1 password\nfiles_dir bbs/files\n";
  const std::string data = FileData(300);
  PutBbsFile("A.BIN", data);
  OpenForm(60);
  Go("RELAY-1/N0BUSY", "A.BIN");
  RunJob(300);
  EXPECT_TRUE(Holds("A.BIN", data));
  EXPECT_EQ(Job().TryNumber, 1);
}

// With AUTOLF off the TNC ends each line with CR alone: the login, by MD2 or
// by positions, is answered all the same and the file comes.
class CrAloneTest : public JobTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CrAloneTest, TheJobLogsInOnLinesEndedByCrAlone) {
  world_ = World(GetParam(), "autolf off\n");
  const std::string data = FileData(700, 3);
  PutBbsFile("NEWS.BIN", data);
  OpenForm(60);
  Go("RELAY-1/N0BBS-1", "NEWS.BIN");
  RunJob(300);
  EXPECT_TRUE(Holds("NEWS.BIN", data)) << Message();
  // No LF on the way in, up to the BBS's SI.
  const std::string login = log_->read.substr(0, log_->read.find("\x05\x01"));
  EXPECT_NE(login.find("\r"), std::string::npos);
  EXPECT_EQ(login.find('\n'), std::string::npos);
  EXPECT_EQ(Job().TryNumber, 1);
}

INSTANTIATE_TEST_SUITE_P(Challenges, CrAloneTest,
                         ::testing::Values("challenge md2\n", "challenge positions\n"));

// Quit while a try holds a link (the first hop up while the BBS is called,
// or the TNC transparent in the middle of a file) takes the link down: the
// TNC is back in command mode with no link, as the program then shows it,
// and what is typed next reaches the TNC, not the node.
struct QuitCase {
  const char* name;
  bool in_data;  // else while the BBS is being called
};

class QuitLinkTest : public JobTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitLinkTest, QuitTakesTheLinkDown) {
  world_ = World(GetParam().in_data ? "" : "connect_delay 40\n");
  PutBbsFile("LONG.BIN", FileData(20000));
  OpenForm(120);
  Go("RELAY-1/N0BBS-1", "LONG.BIN");
  if (GetParam().in_data) {
    ASSERT_TRUE(RunUntil([&] { return Form().engine().figures().BytesDone >= 1000; }, 300));
    ASSERT_EQ(app_.tnc.TransparentOn, 1);
  } else {
    ASSERT_TRUE(RunUntil([&] { return State() == autodownload::state::kAwaitBbs; }, 120));
    driver_.Wait(5, 100);
  }
  const std::size_t read_before = log_->read.size();
  ASSERT_TRUE(driver_.Click(core::kDownloadJobWindow, "YappQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded(core::kDownloadJobWindow));
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_EQ(app_.LinkState, core::kLinkDown);

  // What the TNC says from now on, and its answer to MH.
  const auto listen = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      clock_.Advance(0.1);
      while (app_.tnc.RxPending()) app_.tnc.ReadChar();
    }
  };
  listen(20);
  app_.tnc.SendLine("mh");
  listen(5);
  const std::string after = log_->read.substr(read_before);
  EXPECT_NE(after.find("*** DISCONNECTED"), std::string::npos) << after;
  EXPECT_EQ(after.find("Invalid command"), std::string::npos) << after;
  EXPECT_TRUE(after.ends_with("cmd:")) << after;
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitLinkTest,
                         ::testing::Values(QuitCase{"CallingTheBbs", false},
                                           QuitCase{"InTheDataPhase", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A BBS whose link fails in the middle of a file: the TNC's report ends the
// try as soon as it has come, the reason shown, and the next try resumes.
TEST_F(JobTest, ALostLinkEndsTheTryOnTheTncsReport) {
  world_ = World("drop_after 2200\n", "frack 1\nretry 2\n");
  const std::string data = FileData(3000, 8);
  PutBbsFile("BIG.BIN", data);
  OpenForm(180);
  Go("N0BBS-1", "BIG.BIN", "", "3", "", "1");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 60)) << Message();
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 1),
            core::FitWidth(yapp::kMsgLinkLost, 46));
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  RunJob(900);
  EXPECT_TRUE(Holds("BIG.BIN", data));
}

// A block whose checksum is wrong fails the try with CN and its message; the
// good blocks before it stay, and the next try resumes after them.
TEST_F(JobTest, ADamagedBlockFailsTheTryAndTheNextResumesIt) {
  world_ = World("fault_corrupt_block 8\n");
  const std::string data = FileData(3000, 9);
  PutBbsFile("BIG.BIN", data);
  OpenForm(180);
  Go("N0BBS-1", "BIG.BIN", "", "3", "", "1");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 120)) << Message();
  // Both halves of the reason, whole, over the panel's two rows.
  EXPECT_EQ(driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 1) +
                driver_.PictureRow(core::kDownloadJobWindow, "YappWhy", 2),
            core::FitWidth(
                " CHECKSUM ERROR in a data block [CN] / ERRORE di CHECKSUM in un blocco dati [CN]",
                92));
  EXPECT_NE(log_->written.find(std::string("\x18\x0e") + "Checksum error\r"), std::string::npos);
  EXPECT_TRUE(Holds("BIG.BIN", data.substr(0, 7 * 250)));
  // The second try asks from 1280 on: six blocks and a short one, all good.
  RunJob(900);
  EXPECT_NE(log_->written.find(transfer_test::Bytes({21, 10, 'R', 0}) + " 1280" +
                               transfer_test::Bytes({0, 'C', 0})),
            std::string::npos);
  EXPECT_TRUE(Holds("BIG.BIN", data));
}

}  // namespace
}  // namespace job_test
