// The TNC inside the program runs on its own: while the program sits in one
// of its blocking pauses (the download job's 10 s after its good-bye, the way
// back to converse mode) the TNC answers polls, acknowledges what comes and
// sends what waits, within its timers. Against a hand-played peer, through
// the program's TNC link, in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/clock.h"
#include "core/settings.h"
#include "core/tnc_link.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"
#include "tnc/played_peer.h"

namespace {

using ax25::FrameType;
using tnc_test::PlayedPeer;

class TncDuringPausesTest : public ::testing::Test {
 protected:
  TncDuringPausesTest() : link_(settings_, clock_, Factory()) {
    for (int n = 1; n <= core::kSettingFileLines; ++n) settings_[n] = core::DefaultSettingLine(n);
    settings_[1] = "KISS:127.0.0.1:8001";
    link_.OpenTncPort();
  }

  core::ChannelFactory Factory() {
    return [this](const core::PortSettings&, std::string&) -> std::unique_ptr<core::ByteChannel> {
      auto peer = std::make_unique<PlayedPeer>(clock_, "N0SKY", "N0BBS");
      peer_ = peer.get();
      return std::make_unique<tnc::KissChannel>(clock_, std::move(peer));
    };
  }

  std::string Read() {
    std::string out;
    while (link_.RxPending()) out += link_.ReadChar();
    return out;
  }

  // MYCALL, the given settings, and a link to N0BBS that the peer accepts.
  void Connect(const std::string& settings) {
    link_.SendLine("MYCALL N0SKY");
    for (std::size_t at = 0, end; at < settings.size(); at = end + 1) {
      end = settings.find(',', at);
      if (end == std::string::npos) end = settings.size();
      link_.SendLine(settings.substr(at, end - at));
    }
    link_.SendLine("c N0BBS");
    // A 2.0 station: DM to the SABME, UA to the SABM that follows.
    peer_->Play(clock_.Now() + 0.2, FrameType::kDM, false, true);
    peer_->Play(clock_.Now() + 0.5, FrameType::kUA, false, true);
    clock_.Advance(1);
    ASSERT_NE(Read().find("*** CONNECTED to N0BBS"), std::string::npos);
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  core::Settings settings_;
  PlayedPeer* peer_ = nullptr;
  core::TncLink link_;
};

// What the download job does after its good-bye, and the way back to converse
// mode: blocking pauses of the clock.
struct PauseCase {
  const char* name;
  void (*pause)(core::TncLink&, core::Clock&);
  double seconds;
};
const PauseCase kPauses[] = {
    {"the job's 10 s", [](core::TncLink&, core::Clock& c) { core::PauseSeconds(c, 10); }, 10},
    {"ReturnToConverse", [](core::TncLink& l, core::Clock&) { l.ReturnToConverse(); }, 4.5},
};

TEST_F(TncDuringPausesTest, PollsAreAnsweredAndDataAcknowledgedWhileTheProgramPauses) {
  Connect("RESPTIME 5");  // 0.5 s
  int ns = 0;
  for (const PauseCase& c : kPauses) {
    const double t0 = clock_.Now();
    peer_->Play(t0 + 1, FrameType::kRR, true, true);
    peer_->Play(t0 + 2, FrameType::kI, true, false, 0, ns++, "hello\r");
    c.pause(link_, clock_);
    EXPECT_NEAR(clock_.Now() - t0, c.seconds, 0.01) << c.name;

    const auto answers = peer_->HeardSince(t0, FrameType::kRR);
    ASSERT_FALSE(answers.empty()) << c.name;
    // The poll's answer goes at once, F=1; the I frame is acknowledged
    // within RESPTIME and the frame's airtime.
    bool final_seen = false;
    bool acked = false;
    for (const auto& h : answers) {
      if (h.frame.poll && !h.frame.command) {
        EXPECT_NEAR(h.at, t0 + 1, 0.01) << c.name;
        final_seen = true;
      }
      if (h.at >= t0 + 2 && !acked) {
        EXPECT_LE(h.at, t0 + 2 + 0.5 + 0.3) << c.name;
        acked = true;
      }
    }
    EXPECT_TRUE(final_seen) << c.name;
    EXPECT_TRUE(acked) << c.name;
    // What came waits for the program to read it.
    EXPECT_NE(Read().find("hello"), std::string::npos) << c.name;
  }
}

TEST_F(TncDuringPausesTest, WaitingFramesGoAndASilentPeerIsPolledWhileTheProgramPauses) {
  Connect("MAXFRAME 1,FRACK 3");
  link_.SendLine("one");
  link_.SendLine("two");
  ASSERT_EQ(peer_->HeardSince(clock_.Now(), FrameType::kI).size(), 1u);
  clock_.Advance(0.1);
  const double t0 = clock_.Now();
  // The peer acknowledges the first frame 2 s into the pause, and then stays
  // silent.
  peer_->Play(t0 + 2, FrameType::kRR, false, false, 1);
  core::PauseSeconds(clock_, 10);

  const auto sent = peer_->HeardSince(t0, FrameType::kI);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].frame.info, "two\r");
  EXPECT_NEAR(sent[0].at, t0 + 2, 0.01);
  // Unanswered, it is polled once T1 (FRACK) has run out.
  bool polled = false;
  for (const auto& h : peer_->HeardSince(t0 + 2, FrameType::kRR))
    if (h.frame.command && h.frame.poll) polled = polled || h.at <= t0 + 2 + 3 + 1;
  EXPECT_TRUE(polled);
}

}  // namespace
