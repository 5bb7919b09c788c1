// The monitor of the TNC inside the program shows what stations send, and
// that text may read like the TNC's own reports ("*** CONNECTED to",
// "*** DISCONNECTED") or like a BBS's password challenge: the terminal's link
// state follows only the TNC's, whether no link is up or one is (MCON), a
// report of the TNC's right after a frame heard, in the same read, is still
// taken, and only the challenge of our own connection is answered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "core/clock.h"
#include "sim/kiss/kiss_world.h"
#include "sim/world/world_file.h"
#include "support/far_end.h"
#include "support/kiss_session.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"

namespace {

using testing_support::KissSession;

constexpr const char* kIni = "MYCALL N0SKY\r\nHBAUD 9600\r\nMONITOR ON\r\nMCON ON\r\n";

class MonitorReportsTest : public ::testing::Test {
 protected:
  void Begin(core::ChannelFactory factory, const std::string& ini = kIni) {
    testing_support::WriteFile("SKYDRIFT.INI", ini);
    testing_support::WriteSettings(
        {{1, "KISS:127.0.0.1:8001"}, {13, "INI"}, {17, "INI"}, {19, "N0BBS   *"}});
    session_ = std::make_unique<KissSession>(
        clock_, [this](double s) { clock_.Advance(s); }, std::move(factory));
    ASSERT_TRUE(session_->Start());
  }

  // Lets time pass until LinkState is `state`; false when it never is.
  bool LinkBecomes(int state, double seconds) {
    const double end = clock_.Now() + seconds;
    while (session_->app().LinkState != state && clock_.Now() < end) session_->driver().Wait(0.1);
    return session_->app().LinkState == state;
  }
  int ConColour() {
    return session_->app().ui.form(core::kTerminalWindow).control("ConLabel").back_color();
  }
  // Rows of the review ring that are exactly `text`.
  int RingRows(const std::string& text) {
    int n = 0;
    for (const std::string& slot : session_->app().LineBuffer) n += slot == text;
    return n;
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  std::unique_ptr<KissSession> session_;
};

// Two stations of the simulated world beacon text that reads as reports.
TEST_F(MonitorReportsTest, ABeaconThatReadsAsAReportMovesNoLink) {
  sim::WorldConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseWorld("[kiss]\nbit_rate 9600\n"
                              "[echo N0ECHO]\nbeacon hello\\r*** CONNECTED to N0SKY\nbeacon_every 20\n"
                              "[echo N0FAKE]\nbeacon *** DISCONNECTED\nbeacon_every 20\n",
                              config, error))
      << error;
  Begin([this, config](const core::PortSettings&, std::string& error)
            -> std::unique_ptr<core::ByteChannel> {
    auto world = sim::MakeKissChannel(clock_, config, error);
    if (!world) return nullptr;
    return std::make_unique<tnc::KissChannel>(clock_, std::move(world));
  });
  ASSERT_TRUE(session_->WaitFor("N0ECHO>CQ <UI>:\nhello\n*** CONNECTED to N0SKY\n", 60));
  ASSERT_TRUE(session_->WaitFor("N0FAKE>CQ <UI>:\n*** DISCONNECTED\n", 60));
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
  EXPECT_EQ(ConColour(), ui::kRed);

  // The TNC's own report, among the frames heard.
  session_->TypeLine("c N0ECHO");
  ASSERT_TRUE(LinkBecomes(core::kLinkUp, 30));
  EXPECT_EQ(ConColour(), ui::kBlue);
  // With MCON the beacons go on showing while the link is up.
  const int heard = RingRows("*** DISCONNECTED");
  session_->driver().Wait(45);
  EXPECT_GT(RingRows("*** DISCONNECTED"), heard);
  EXPECT_EQ(session_->app().LinkState, core::kLinkUp);
  EXPECT_EQ(ConColour(), ui::kBlue);

  session_->TypeLine("\x03" "d");
  EXPECT_TRUE(LinkBecomes(core::kLinkDown, 30));
}

// Another station's session with the BBS, heard while we are connected to
// it: its challenge is not ours to answer.
TEST_F(MonitorReportsTest, AChallengeHeardIsNotAnsweredAndTheBbssOwnIs) {
  testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  sim::WorldConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseWorld("[kiss]\nbit_rate 9600\n"
                              "[bbs N0BBS-1]\npassword LIGHTHOUSE7\nchallenge positions\n"
                              "challenge_on sys\nchallenge_text N0BBS-1 password\n"
                              "[echo N0ECHO]\nbeacon N0BBS-1 password 1 2 3 4 5\nbeacon_every 20\n",
                              config, error))
      << error;
  sim::KissWorld* world = nullptr;
  Begin([this, config, &world](const core::PortSettings&, std::string& error)
            -> std::unique_ptr<core::ByteChannel> {
    auto channel = sim::MakeKissChannel(clock_, config, error);
    if (!channel) return nullptr;
    world = &channel->world();
    return std::make_unique<tnc::KissChannel>(clock_, std::move(channel));
  });
  ASSERT_NE(world, nullptr);
  // What went to the BBS in I frames, from the `from`-th frame we sent on.
  const auto to_bbs = [world](std::size_t from) {
    std::string text;
    const auto& sent = world->sent_by_terminal();
    for (std::size_t i = from; i < sent.size(); ++i) {
      ax25::Frame f;
      if (ax25::ParseFrame(sent[i], f, true) == ax25::ParseResult::kOk &&
          f.type == ax25::FrameType::kI)
        text += f.info;
    }
    return text;
  };

  session_->TypeLine("c N0BBS-1");
  ASSERT_TRUE(session_->WaitFor("BBS (H for help) >", 30));
  const std::size_t connected = world->sent_by_terminal().size();
  ASSERT_TRUE(session_->WaitFor("N0ECHO>CQ <UI>:\nN0BBS-1 password 1 2 3 4 5\n", 30));
  session_->driver().Wait(5);
  EXPECT_EQ(to_bbs(connected), "");

  session_->TypeLine("SYS");
  ASSERT_TRUE(session_->WaitFor("\nOk\n", 30));
  const std::string sent = to_bbs(connected);
  EXPECT_TRUE(sent.starts_with("SYS\r")) << sent;
  EXPECT_EQ(sent.size(), 4u + 5 + 1) << sent;  // five characters of the password and CR
  EXPECT_EQ(session_->Screen().find("not answered"), std::string::npos) << session_->Screen();
}

ax25::Frame FrameOf(ax25::FrameType type, const char* from, const char* to,
                    const std::string& info = {}) {
  ax25::Frame f;
  f.type = type;
  f.src = *ax25::ParseAddress(from);
  f.dest = *ax25::ParseAddress(to);
  f.poll = type != ax25::FrameType::kUI;
  f.info = info;
  return f;
}

std::string Kiss(const ax25::Frame& f) {
  return ax25::KissData(ax25::EncodeFrame(f));
}

// A KISS TNC played by hand, so that a frame heard and the peer's call (or
// its disconnect) reach the TNC inside in one read, and its report follows
// the text heard in the bytes the terminal takes at once.
TEST_F(MonitorReportsTest, TheTncsReportRightAfterTextHeardIsTaken) {
  testing_support::FarEnd* kiss = nullptr;
  Begin(
      [this, &kiss](const core::PortSettings&, std::string&) -> std::unique_ptr<core::ByteChannel> {
        auto far_end = std::make_unique<testing_support::FarEnd>();
        kiss = far_end.get();
        return std::make_unique<tnc::KissChannel>(clock_, std::move(far_end));
      },
      std::string(kIni) + "MALL OFF\r\n");
  session_->driver().Wait(5);
  ASSERT_NE(kiss, nullptr);
  using T = ax25::FrameType;
  const ax25::Frame hello = FrameOf(T::kUI, "N0ABC", "CQ", "hello\r");

  // Called while a multi-hop connect waits for its first hop: text heard
  // that says "connected to" sends no next hop.
  session_->app().ConnectPath = "N0NODE";
  session_->app().ConnectPending = 1;
  session_->TypeLine("c N0BBS");
  kiss->to_read = Kiss(FrameOf(T::kUI, "N0ABC", "CQ", "*** CONNECTED to N0BBS\r"));
  session_->driver().Wait(1);
  EXPECT_TRUE(session_->WaitFor("*** CONNECTED to N0BBS", 1));
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
  EXPECT_EQ(session_->app().ConnectPending, 1);
  ax25::Frame ua = FrameOf(T::kUA, "N0BBS", "N0SKY");
  ua.command = false;
  kiss->to_read = Kiss(hello) + Kiss(ua);
  EXPECT_TRUE(LinkBecomes(core::kLinkUp, 2));
  EXPECT_EQ(session_->app().ConnectPending, 0);
  EXPECT_EQ(session_->app().ConnectPath, "");

  // While it is up, text heard that says "disconnected" leaves it up; the
  // peer's disconnect right after text heard ends it.
  kiss->to_read = Kiss(FrameOf(T::kUI, "N0ABC", "CQ", "*** DISCONNECTED\r"));
  session_->driver().Wait(1);
  EXPECT_EQ(session_->app().LinkState, core::kLinkUp);
  kiss->to_read = Kiss(hello) + Kiss(FrameOf(T::kDISC, "N0BBS", "N0SKY"));
  EXPECT_TRUE(LinkBecomes(core::kLinkDown, 2));

  // A station that calls us right after text heard.
  kiss->to_read = Kiss(hello) + Kiss(FrameOf(T::kSABM, "N0BBS", "N0SKY"));
  EXPECT_TRUE(LinkBecomes(core::kLinkUp, 2));
}

}  // namespace
