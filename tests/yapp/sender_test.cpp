// The sender alone against a scripted peer: flow control inside a block and
// the waits that the peer can leave unanswered.
#include <gtest/gtest.h>

#include "receiver_fixture.h"
#include "scripted_link.h"
#include "support/temp_dir.h"
#include "yapp/frames.h"
#include "yapp/link_loss.h"
#include "yapp/yapp_sender.h"

namespace yapp_test {
namespace {

class SenderTest : public ::testing::Test {
 protected:
  SenderTest() { yapp::InitYappFrames(frames_); }

  // A plain sender of `data` that has had its RR and RF.
  void StartPlain(const std::string& data) {
    testing_support::WriteFile("F.BIN", data);
    ASSERT_EQ(sender_.Start({"YAPP", "F.BIN", "F.BIN", "", 180, 0.0005}),
              yapp::Sender::Opened::kOk);
    link_.incoming = std::string("\x06\x01\x06\x02", 4);
  }
  void TickUntil(double state, int ticks = 1000) {
    for (int i = 0; i < ticks && sender_.TxState() != state; ++i) {
      clock_.Advance(0.05);
      sender_.Tick();
    }
    ASSERT_EQ(sender_.TxState(), state);
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  ScriptedLink link_{clock_};
  RecordingView view_;
  core::YappFrames frames_;
  core::TransferFigures figures_;
  yapp::Sender sender_{link_, clock_, view_, frames_, figures_};
};

// XOFF after the 100th byte of the first block: nothing more is written
// until XON, and no byte goes twice.
TEST_F(SenderTest, XoffInsideABlockHoldsUntilXon) {
  const std::string data = std::string(300, 'a');
  StartPlain(data);
  TickUntil(yapp::kTxData);
  const std::size_t from = link_.written.size();
  double held_from = 0;
  link_.on_write = [&] {
    if (link_.written.size() == from + 2 + 100 && held_from == 0) {
      held_from = clock_.Now();
      link_.incoming += '\x13';
      link_.ArriveAt(held_from + 7, "x\x11");
    }
  };
  std::string when_released;
  sender_.Tick();
  link_.on_write = nullptr;
  ASSERT_GT(held_from, 0);
  EXPECT_EQ(link_.written.substr(from), std::string("\x02\x00", 2) + std::string(256, 'a'));
  // 156 more byte pauses, the hold and the second after the block.
  EXPECT_NEAR(clock_.Now() - held_from, 7 + 156 * 0.0005 + 1, 0.05);
  TickUntil(yapp::kTxSendEF);
  EXPECT_EQ(link_.written.substr(from + 258), "\x02\x2c" + std::string(44, 'a'));
}

// An XOFF that comes in the pause after a block holds the next one.
TEST_F(SenderTest, XoffBetweenBlocksHoldsTheNextBlock) {
  StartPlain(std::string(600, 'b'));
  TickUntil(yapp::kTxData);
  const double start = clock_.Now();
  link_.ArriveAt(start + 0.5, "\x13");
  link_.ArriveAt(start + 5, "\x11");
  sender_.Tick();  // the first block, the second after it, the XOFF
  const std::size_t after_first = link_.written.size();
  sender_.Tick();
  EXPECT_GE(clock_.Now(), start + 5 + 1);
  EXPECT_EQ(link_.written.size(), after_first + 258);
}

// The waits the protocol leaves open end after YappTimeout with a message.
TEST_F(SenderTest, NoXonEndsTheTransferAfterTheTimeOut) {
  StartPlain(std::string(300, 'c'));
  TickUntil(yapp::kTxData);
  const std::size_t from = link_.written.size();
  link_.incoming += '\x13';
  const double start = clock_.Now();
  sender_.Tick();
  EXPECT_NEAR(clock_.Now() - start, 180, 0.1);
  EXPECT_EQ(view_.status(), " TimeOut waiting for XON / TimeOut in attesa di XON");
  EXPECT_EQ(link_.written.substr(from), std::string("\x02\x00", 2) + "c");
  sender_.Tick();  // state 99: the end
  EXPECT_TRUE(view_.hidden);
  EXPECT_TRUE(view_.timers[yapp::TransferTimer::kTermTimer]);
  EXPECT_FALSE(sender_.running());
  EXPECT_EQ(link_.written.substr(from + 3), "<converse>");
}

// The TNC's report that the link has ended ends the upload within a second
// or two instead of at the time-out: as the last thing come, or at once with
// the report of a new link right after it in the same read (the station
// called again). The reports, and the new link's text, are the terminal's.
TEST_F(SenderTest, TheDisconnectReportEndsTheUpload) {
  for (const std::string& reports :
       {std::string("*** DISCONNECTED\rcmd:"),
        std::string("*** DISCONNECTED\rcmd:*** CONNECT request: N0BBS-1\r"
                    "*** CONNECTED to N0BBS-1\r[FBB-7.0.12-AB1FHMRX$]\r"),
        std::string("*** DISCONNECTED\r\ncmd:\r\n*** CONNECTED to N0BBS-1\r\n")}) {
    SCOPED_TRACE(reports);
    StartPlain(std::string(300, 'd'));
    TickUntil(yapp::kTxAwaitAF);
    link_.incoming += std::string("\x02\x10more data ") + reports;
    const double start = clock_.Now();
    TickUntil(yapp::kTxIdle, 100);
    EXPECT_LT(clock_.Now() - start, 2);
    EXPECT_EQ(view_.status(), yapp::kMsgLinkLost);
    EXPECT_EQ(link_.incoming, reports);
    link_.incoming.clear();
  }
}

// A write that times out while the port stays open is tried again a second
// later; a port that has gone ends the transfer.
TEST_F(SenderTest, AWriteThatTimesOutIsRetriedEachSecond) {
  StartPlain("xyz");
  TickUntil(yapp::kTxData);
  const std::size_t from = link_.written.size();
  link_.fail_writes = 3;
  const double start = clock_.Now();
  sender_.Tick();
  EXPECT_EQ(link_.written.substr(from), "\x02\x03xyz");
  EXPECT_NEAR(clock_.Now() - start, 3 + 1 + 3 * 0.0005, 0.01);

  link_.open = false;
  sender_.Tick();  // EF cannot go
  EXPECT_EQ(view_.status(),
            " ERROR writing to the TNC port / ERRORE scrivendo sulla porta del TNC");
  EXPECT_EQ(sender_.TxState(), yapp::kTxEnd);
}

// Sizes are exact past the 24 bits a single-precision real holds.
TEST_F(SenderTest, A20MbFileIsAnnouncedWithItsExactSize) {
  testing_support::WriteFile("BIG.BIN", "");
  std::filesystem::resize_file("BIG.BIN", 20 * 1024 * 1024 + 1);
  ASSERT_EQ(sender_.Start({"YAPP", "BIG.BIN", "BIG.BIN", "", 180, 0}), yapp::Sender::Opened::kOk);
  EXPECT_EQ(figures_.BlockCount, 81921);
  link_.incoming = "\x06\x01";
  TickUntil(yapp::kTxAwaitRF);
  EXPECT_TRUE(
      link_.written.ends_with(std::string("\x01\x13"
                                          "BIG.BIN\0"
                                          "20971521\0\r\r",
                                          21)))
      << link_.written;
}

}  // namespace
}  // namespace yapp_test
