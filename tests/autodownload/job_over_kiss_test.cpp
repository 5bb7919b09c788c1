// The download job with the TNC inside the program (KISS:) against the
// simulated stations over KISS: its reset, the hop through a node, the MD2
// login, YD with a resume, and the way out of transparent mode work as with a
// TNC2.
#include "job_fixture.h"

namespace job_test {
namespace {

class JobOverKissTest : public JobTest {
 protected:
  JobOverKissTest() {
    over_kiss_ = true;
    world_ = "[kiss]\nbit_rate 9600\n" + World();
    // Without a callsign the TNC inside transmits nothing.
    testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
  }
};

TEST_F(JobOverKissTest, FilesThroughANodeOneOfThemResumed) {
  const std::string fresh = FileData(5000, 1);
  const std::string partial = FileData(3000, 3);
  PutBbsFile("FRESH.BIN", fresh);
  PutBbsFile("PART.BIN", partial);
  testing_support::WriteFile("part.bin", partial.substr(0, 1000));

  OpenForm(60, true);
  Go("RELAY-1/N0BBS-1", "FRESH.BIN\r\nPART.BIN", "fresh.bin\r\npart.bin");
  RunJob(900);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  EXPECT_TRUE(Holds("fresh.bin", fresh));
  EXPECT_TRUE(Holds("part.bin", partial));
  EXPECT_TRUE(Holds("part.old", partial.substr(0, 1000)));
  // The TNC inside answered the reset, connected to the node, and reported
  // the end of the link after the job's good-bye (read here, as the
  // terminal would once back).
  driver_.Wait(30, 50);
  while (app_.tnc.RxPending()) app_.tnc.ReadChar();
  const std::string& read = log_->read;
  const auto reset = read.find("Not while disconnected");
  const auto up = read.find("*** CONNECTED to RELAY-1");
  ASSERT_NE(reset, std::string::npos);
  ASSERT_NE(up, std::string::npos);
  EXPECT_LT(reset, up);
  EXPECT_NE(read.find("*** DISCONNECTED", up), std::string::npos);
}

// The job's good-bye goes while it pauses 10 s after it: the TNC inside
// sends it, and answers the BBS's disconnect, within the pause.
TEST_F(JobOverKissTest, TheGoodbyeIsTakenWhileTheJobPauses) {
  PutBbsFile("FRESH.BIN", FileData(2000, 1));
  OpenForm(60, true);
  Go("N0BBS-1", "FRESH.BIN", "fresh.bin");
  RunJob(600);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  const OnAir* bye = nullptr;
  const OnAir* ua = nullptr;
  for (const OnAir& a : air_) {
    if (!bye && a.frame.type == ax25::FrameType::kI && a.frame.info == "b\r") bye = &a;
    if (bye && !ua && a.frame.type == ax25::FrameType::kUA) ua = &a;
  }
  ASSERT_NE(bye, nullptr);
  ASSERT_NE(ua, nullptr) << "the BBS's disconnect was never answered";
  EXPECT_LT(ua->at - bye->at, 3) << "answered " << ua->at - bye->at << " s after the good-bye";
}

// The KISS TNC goes away while a file comes: the try ends at once as a lost
// link, not at its time-out.
TEST_F(JobOverKissTest, AKissTncThatVanishesEndsTheTryAsALostLink) {
  PutBbsFile("BIG.BIN", FileData(60000, 2));
  OpenForm(60, true);
  Go("N0BBS-1", "BIG.BIN", "big.bin");
  ASSERT_TRUE(RunUntil([this] { return app_.transfer.BytesDone > 2000; }, 300));
  kiss_wire_->Close();
  const double lost = clock_.Now();
  RunJob(300);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  EXPECT_LT(clock_.Now() - lost, 30);
  EXPECT_NE(testing_support::ReadFile("SKYDRIFT.LOG").find("Link lost"), std::string::npos)
      << testing_support::ReadFile("SKYDRIFT.LOG");
}

// A BBS that restarts in a file and calls again, by the KISS TNC's window
// (`emaxframe`): with 7 it calls once, into the old link, which the TNC ends;
// with 32 its first call waits behind the old link's frames and the second
// reaches a TNC that ended the old link, and takes it at once, both reports
// in one read. Either way the try ends as on a lost link, with what came
// before the gap kept, and the next try resumes the file whole.
class JobOverKissRestartTest : public JobTest, public ::testing::WithParamInterface<int> {
 protected:
  JobOverKissRestartTest() {
    over_kiss_ = true;
    world_ = "[kiss]\nbit_rate 9600\nemaxframe " + std::to_string(GetParam()) + "\n" +
             World("restart_after 8000\n");
    testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
  }
};

TEST_P(JobOverKissRestartTest, ABbsThatRestartsInAFileEndsTheTryAsALostLink) {
  const std::string data = FileData(20000, 4);
  PutBbsFile("BIG.BIN", data);
  OpenForm(60, true);
  Go("N0BBS-1", "BIG.BIN", "big.bin", "2", "", "1");
  RunJob(1800);
  ASSERT_EQ(State(), autodownload::state::kIdle) << Message();
  const std::string log = testing_support::ReadFile("SKYDRIFT.LOG");
  EXPECT_NE(log.find("Link lost"), std::string::npos) << log;
  EXPECT_EQ(log.find("TimeOut"), std::string::npos) << log;
  EXPECT_TRUE(Holds("big.bin", data)) << log;
}

INSTANTIATE_TEST_SUITE_P(Window, JobOverKissRestartTest, ::testing::Values(7, 32));

}  // namespace
}  // namespace job_test
