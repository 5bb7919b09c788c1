// A link that ends in the middle of a transfer: the TNC's report is the last
// thing that arrives, and the transfer ends on it at once, with what has
// come kept for a resume and the terminal showing no link.
#include "core/text.h"
#include "transfer_fixture.h"
#include "yapp/link_loss.h"

namespace transfer_test {
namespace {

constexpr int kYdRow = 3;  // "YD (+ RESUME) (FBB)"

// The BBS's link fails after 2500 bytes; the TNC gives up on it 3 s later.
class LinkLostTest : public TransferTest {
 protected:
  LinkLostTest() : TransferTest("drop_after 2500\n[tnc]\nfrack 1\nretry 2\n") {}
};

TEST_F(LinkLostTest, ADownloadEndsOnTheDisconnectReport) {
  const std::string data = BinaryData(20000);
  testing_support::WriteFile("bbs/files/DATA.BIN", data);
  Connect();
  Open(false, kYdRow);
  Names("DATA.BIN", "data.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  // Far less than the time-out of 180 s.
  ASSERT_TRUE(RunToEnd(30)) << Status();
  EXPECT_EQ(Status(), yapp::kMsgLinkLost);
  EXPECT_NE(tap_->read.find("*** DISCONNECTED"), std::string::npos);
  const std::string kept = testing_support::ReadFile("data.bin");
  EXPECT_GE(kept.size(), 1500u);
  EXPECT_EQ(kept, data.substr(0, kept.size()));
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  driver_.Wait(0.5);
  EXPECT_EQ(ui_.form(core::kTerminalWindow).control("ConLabel").back_color(), ui::kRed);
}

// The words alone, in a file's data, do not end a transfer: they count
// only as the last thing come, with a second's quiet after them.
TEST(LinkLossWatchTest, TheReportCountsAtTheEndAfterAQuietSecond) {
  for (const char* tail : {"*** DISCONNECTED", "*** DISCONNECTED\r", "*** DISCONNECTED\r\ncmd:",
                           "*** LINK RESET\r", "*** LINK RESET\r\n"})
    EXPECT_TRUE(yapp::EndsWithDisconnectReport(std::string("\x02\xff") + tail)) << tail;
  EXPECT_FALSE(yapp::EndsWithDisconnectReport("*** DISCONNECTED\r\x02\x10more"));
  EXPECT_FALSE(yapp::EndsWithDisconnectReport("*** CONNECTED to N0BBS-1\r"));

  yapp::LinkLossWatch watch;
  std::string rx = "data *** DISCONNECTED\r";
  EXPECT_FALSE(watch.Lost(rx, 10.0));
  EXPECT_FALSE(watch.Lost(rx, 10.9));
  rx += "more data";  // it was data after all
  EXPECT_FALSE(watch.Lost(rx, 11.5));
  rx += "*** DISCONNECTED\r";
  EXPECT_FALSE(watch.Lost(rx, 12.0));
  EXPECT_TRUE(watch.Lost(rx, 13.0));
}

}  // namespace
}  // namespace transfer_test
