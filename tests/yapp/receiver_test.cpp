// The receiver against the simulated FBB-style BBS in virtual time: what goes
// on the line byte for byte, what lands on disk and what the window shows.
#include "yapp/receiver.h"

#include <gtest/gtest.h>

#include "fake_link.h"
#include "receiver_fixture.h"

namespace yapp_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kConverse = "<converse>";

class FbbDownloadTest : public ReceiverTest {
 protected:
  void SetUp() override {
    SetUpWorld();
    Connect();
  }
};

TEST_F(FbbDownloadTest, WholeFileWithTheFbbHeaderAndItsDateField) {
  const std::string data = Pattern(3000);
  OfferFile("DATA.BIN", data);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  EXPECT_FALSE(view_.timers[yapp::TransferTimer::kTermTimer]);
  Run();

  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(ReadFile("data.bin"), data);
  // Transparent mode, the command, RR, RF (no CR), AF and AT as lines, back to
  // converse mode.
  EXPECT_EQ(link_.sent,
            "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 6, 2, 6, 3, 13, 6, 4, 13}) + kConverse);
  EXPECT_EQ(tnc_.TransparentOn, 0);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
  EXPECT_TRUE(view_.Showed(" Waiting for MB Prompt / In attesa del Prompt del MB"));
  EXPECT_TRUE(view_.buttons_disabled);
  EXPECT_EQ(view_.bytes[yapp::kRowDone], "3000/12");
  EXPECT_EQ(view_.bytes[yapp::kRowToCome], "0/0");
  EXPECT_EQ(view_.bytes[yapp::kRowSize], "3000/12");
  EXPECT_EQ(view_.bytes[yapp::kRowBlockLength], "250");
  EXPECT_EQ(view_.labels[yapp::kRowBlockLength], "Block Length");
  EXPECT_EQ(view_.bytes.count(yapp::kRowResume), 0u);
  ASSERT_FALSE(view_.bars.empty());
  EXPECT_EQ(view_.bars.front(), 5);  // 250 of 3000: 8 %, one character a 2 %, plus 1
  EXPECT_EQ(view_.bars.back(), 50);
  EXPECT_EQ(view_.times[yapp::kRowEndAt].size(), 8u);
  // The timers as the window must leave them; WAIT keeps the window up.
  EXPECT_FALSE(view_.timers[yapp::TransferTimer::kD2YappRxTimer]);
  EXPECT_TRUE(view_.timers[yapp::TransferTimer::kTermTimer]);
  EXPECT_FALSE(view_.hidden);
}

TEST_F(FbbDownloadTest, ResumeKeepsTheFirst512BytesAndJoinsTheRest) {
  const std::string remote = Pattern(3000);
  const std::string local = Pattern(1000, 99);  // differs, so the join's source shows
  OfferFile("DATA.BIN", remote);
  WriteFile("data.bin", local);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  ASSERT_TRUE(RunUntilState(yapp::kRxOpenRecordFile));
  EXPECT_EQ(figures_.ResumeOffset, 512);
  EXPECT_EQ(figures_.FileSize, 2488);
  EXPECT_EQ(figures_.BlockCount, 10);
  EXPECT_EQ(view_.bytes[yapp::kRowResume], "512/2");
  Run();

  const std::string z(1, '\0');
  EXPECT_NE(link_.sent.find(Bytes({6, 1, 21, 7}) + "R" + z + " 512" + z + Bytes({6, 3, 13})),
            std::string::npos);
  EXPECT_EQ(ReadFile("data.bin"), local.substr(0, 512) + remote.substr(512));
  EXPECT_EQ(ReadFile("data.old"), local);
  EXPECT_EQ(ReadFile("resume.tmp"), remote.substr(512));
  EXPECT_EQ(view_.status(), " File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK");
  EXPECT_EQ(figures_.Resuming, 0);
}

}  // namespace
}  // namespace yapp_test
