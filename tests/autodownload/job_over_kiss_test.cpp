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

}  // namespace
}  // namespace job_test
