// Whole jobs against the simulated station: the path, the login, the files
// and their outcomes, the end of the job.
#include "autodownload/job_fixture.h"

namespace job_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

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
  EXPECT_TRUE(Holds("resume.tmp", partial.substr(512)));
  EXPECT_FALSE(std::filesystem::exists("gone.zip"));

  // The way there, hop by hop, then the BBS.
  const std::string& sent = log_->sent;
  const auto hop1 = sent.find("c RELAY-1\r");
  const auto hop2 = sent.find("c HILL-2\r");
  const auto bbs = sent.find("C N0BBS-1\r");
  ASSERT_NE(hop1, std::string::npos);
  EXPECT_LT(hop1, hop2);
  EXPECT_LT(hop2, bbs);
  EXPECT_NE(sent.find("\x03trans\r"), std::string::npos);
  // RF for the new file, the refusal, RE from 512 for the partial one.
  EXPECT_NE(sent.find("YD FRESH.BIN\r" + Bytes({6, 1, 6, 2})), std::string::npos);
  EXPECT_NE(sent.find(Bytes({24, 16}) + "Already Received\r"), std::string::npos);
  EXPECT_NE(sent.find(Bytes({6, 1, 21, 7, 'R', 0}) + " 512" + Bytes({0})), std::string::npos);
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

}  // namespace
}  // namespace job_test
