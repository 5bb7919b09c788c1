// The link against a peer played by hand: what each kind of bad or odd input
// leads to.
#include <gtest/gtest.h>

#include <string>

#include "hand_peer.h"

namespace {

using ax25::DisconnectReason;
using ax25::Frame;
using ax25::FrameType;
using ax25_test::Bench;
using ax25_test::Call;
using Kind = ax25::StationEvent::Kind;

TEST(LinkFaults, PeerAnswersSabmWithDm) {
  Bench b;
  b.me.Connect(Call("N0BBS-1"), {}, b.now);
  b.Out();
  b.Feed(b.From(FrameType::kDM, false, true));
  b.Out();
  ASSERT_EQ(b.log.Count(Kind::kDisconnected), 1);
  EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kBusy);
  EXPECT_EQ(b.me.links(), 0u);
}

// A silent peer: SABM, RETRY more tries with T1 between them growing, then
// "retry count exceeded".
TEST(LinkFaults, PeerThatNeverAnswers) {
  Bench b;
  b.me.Connect(Call("N0BBS-1"), {}, b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kSABM), 1);
  const auto tries = b.Wait(600);
  EXPECT_EQ(Bench::Count(tries, FrameType::kSABM), 3);
  ASSERT_EQ(b.log.Count(Kind::kDisconnected), 1);
  EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
  EXPECT_EQ(b.me.NextDeadline(), ax25::kNever);
}

// Connected, then the peer falls silent with data outstanding: polls, not the
// window again, then "retry count exceeded".
TEST(LinkFaults, PeerGoesSilentWhileDataIsOutstanding) {
  Bench b;
  b.Connected();
  b.me.Send(Call("N0BBS-1"), std::string(300, 'x'), b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 3);
  const auto later = b.Wait(600);
  EXPECT_EQ(Bench::Count(later, FrameType::kI), 0);
  EXPECT_EQ(Bench::Count(later, FrameType::kRR), 3);
  for (const auto& f : later) {
    if (f.type == FrameType::kRR) {
      EXPECT_TRUE(f.command && f.poll);
    }
  }
  EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
}

// An RNR that clears with RR: the rest follows, from where the peer stopped.
TEST(LinkFaults, RnrThenRrResumes) {
  Bench b;
  b.Connected();
  b.me.Send(Call("N0BBS-1"), std::string(300, 'x'), b.now);
  b.Out();
  b.Feed(b.From(FrameType::kRNR, false, false, 0, 1));
  EXPECT_TRUE(b.Out().empty());
  b.Feed(b.From(FrameType::kRR, false, false, 0, 1));
  const auto resent = b.Out();
  ASSERT_EQ(Bench::Count(resent, FrameType::kI), 2);
  EXPECT_EQ(resent[0].ns, 1);
}

TEST(LinkFaults, DuplicateAndOutOfSequenceIFrames) {
  Bench b;
  b.Connected();
  b.Feed(b.From(FrameType::kI, true, false, 0, 0, "one"));
  b.Feed(b.From(FrameType::kI, true, false, 0, 0, "one"));  // a repeat
  auto out = b.Out();
  ASSERT_EQ(Bench::Count(out, FrameType::kREJ), 1);
  EXPECT_EQ(out.back().nr, 1);
  b.Feed(b.From(FrameType::kI, true, false, 2, 0, "three"));  // a gap: REJ already sent
  b.Feed(b.From(FrameType::kI, true, true, 3, 0, "four"));    // a poll is answered
  out = b.Out();
  EXPECT_EQ(Bench::Count(out, FrameType::kREJ), 0);
  ASSERT_EQ(Bench::Count(out, FrameType::kRR), 1);
  EXPECT_TRUE(out.back().poll);
  EXPECT_EQ(out.back().nr, 1);
  b.Feed(b.From(FrameType::kI, true, false, 1, 0, "two"));
  b.Feed(b.From(FrameType::kI, true, false, 2, 0, "three"));
  b.Out();
  EXPECT_EQ(b.log.data, "onetwothree");
  EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
}

// What is not for this link changes nothing on it.
TEST(LinkFaults, FramesNotForUsAreOnlyHeard) {
  Bench b;
  b.Connected();
  Frame other = b.From(FrameType::kI, true, true, 0, 0, "not yours");
  other.dest = Call("N0ELSE");
  b.Feed(other);
  Frame on_its_way = b.From(FrameType::kI, true, true, 0, 0, "not yet");
  on_its_way.digis = {Call("RELAY")};
  b.Feed(on_its_way);
  b.me.Receive("\x01\x02garbage", b.now);
  EXPECT_TRUE(b.Out().empty());
  EXPECT_EQ(b.log.data, "");
  EXPECT_EQ(b.me.heard().stations().front().call.Text(), "N0BBS-1");
}

TEST(LinkFaults, StrangersGetDm) {
  Bench b;
  const Frame cases[] = {
      b.From(FrameType::kDISC, true, true),
      b.From(FrameType::kI, true, true, 0, 0, "x"),
      b.From(FrameType::kRR, true, true),
      b.From(FrameType::kSABME, true, true),
  };
  for (const Frame& f : cases) {
    b.Feed(f);
    const auto out = b.Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, FrameType::kDM);
    EXPECT_TRUE(out[0].poll);
  }
  // Answers are not answered.
  b.Feed(b.From(FrameType::kUA, false, true));
  b.Feed(b.From(FrameType::kDM, false, true));
  EXPECT_TRUE(b.Out().empty());
  EXPECT_EQ(b.me.links(), 0u);
}

TEST(LinkFaults, IncomingConnectsAcceptedOrRefused) {
  Bench b;
  b.me.SetAcceptIncoming(false);
  b.Feed(b.From(FrameType::kSABM, true, true));
  auto out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kDM);
  EXPECT_EQ(b.log.Last(Kind::kRefused)->peer.Text(), "N0BBS-1");

  b.me.SetAcceptIncoming(true);
  Frame via = b.From(FrameType::kSABM, true, true);
  via.digis = {Call("RELAY-1"), Call("RELAY-2")};
  via.digis[0].flag = via.digis[1].flag = true;
  b.Feed(via);
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kUA);
  EXPECT_EQ(ax25::Describe(out[0]), "N0SKY>N0BBS-1,RELAY-2,RELAY-1");
  EXPECT_TRUE(b.log.Last(Kind::kConnected)->incoming);

  // A second caller while one link is up.
  Frame other = b.From(FrameType::kSABM, true, true);
  other.src = Call("N0ELSE");
  b.Feed(other);
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kDM);
}

// A quiet link is checked after T3 and stays up when the peer answers.
TEST(LinkFaults, T3ChecksAQuietLink) {
  ax25::LinkSettings s = Bench::Settings();
  s.check = 60;
  Bench b(s);
  b.Connected();
  EXPECT_TRUE(b.Wait(59).empty());
  const auto poll = b.Wait(2);
  ASSERT_EQ(poll.size(), 1u);
  EXPECT_EQ(poll[0].type, FrameType::kRR);
  EXPECT_TRUE(poll[0].command && poll[0].poll);
  b.Feed(b.From(FrameType::kRR, false, true));
  EXPECT_TRUE(b.Wait(59).empty());
  EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
}

// The peer disconnecting, and our disconnect asked for twice.
TEST(LinkFaults, Disconnects) {
  Bench b;
  b.Connected();
  b.Feed(b.From(FrameType::kDISC, true, true));
  auto out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kUA);
  EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kNormal);

  Bench c;
  c.Connected();
  c.me.Send(Call("N0BBS-1"), "bye", c.now);
  c.me.Disconnect(Call("N0BBS-1"), c.now);
  out = c.Out();
  ASSERT_EQ(out.size(), 1u);  // the DISC waits for the data to be acknowledged
  EXPECT_EQ(out[0].type, FrameType::kI);
  c.me.Disconnect(Call("N0BBS-1"), c.now);
  out = c.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kDM);
  EXPECT_EQ(c.me.links(), 0u);
  EXPECT_EQ(c.log.Count(Kind::kDisconnected), 1);
}

// T1 starts when the last frame queued is off the air: seven long frames at
// 1200 baud keep it from running out before the peer could have answered.
TEST(LinkFaults, T1GrowsWithTheAirtimeOutstanding) {
  ax25::LinkSettings s = Bench::Settings();
  s.bit_rate = 1200;
  s.maxframe = 7;
  s.paclen = 256;
  Bench b(s);
  b.Connected();
  b.me.Send(Call("N0BBS-1"), std::string(7 * 256, 'x'), b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 7);
  const double airtime = 7 * ax25::Airtime(16 + 256, 1200);
  EXPECT_GT(airtime, 12);
  EXPECT_TRUE(b.Wait(airtime).empty());
  b.Feed(b.From(FrameType::kRR, false, false, 0, 7));
  EXPECT_TRUE(b.Out().empty());
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
}

// A peer that sends four full frames and waits has a window of four: after
// one such burst has been acknowledged by T2, the next is acknowledged as
// soon as its fourth frame is in.
TEST(LinkFaults, AcknowledgesAtOnceOnceThePeersWindowIsKnown) {
  Bench b;
  b.Connected();
  const std::string full(256, 'x');
  int ns = 0;
  auto burst = [&](int frames, std::size_t last_size) {
    for (int i = 0; i < frames; ++i) {
      b.now += 0.25;
      b.Feed(b.From(FrameType::kI, true, false, ns, 0,
                    i + 1 == frames ? full.substr(0, last_size) : full));
      ns = (ns + 1) & 7;
    }
    return b.Out();
  };
  EXPECT_TRUE(burst(4, 256).empty());
  auto acks = b.Wait(2);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].type, FrameType::kRR);
  EXPECT_EQ(acks[0].nr, 4);
  acks = burst(4, 256);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].nr, 0);
  EXPECT_TRUE(b.Wait(2).empty());
  // The data ran out on a short frame: that burst teaches nothing.
  b.Wait(5);
  EXPECT_TRUE(burst(2, 10).empty());
  ASSERT_EQ(b.Wait(2).size(), 1u);
  EXPECT_EQ(burst(4, 256).size(), 1u);
}

// A BBS greets with one frame and then sends windows of seven: the greeting
// does not make us acknowledge every frame after it. The first window of
// seven teaches its size on the way; each after it gets one RR.
TEST(LinkFaults, AGreetingAloneTeachesNoWindowOfOne) {
  Bench b;
  b.Connected();
  int ns = 0;
  auto burst = [&](int frames, std::size_t size) {
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
      b.now += 0.25;
      b.Feed(b.From(FrameType::kI, true, false, ns, 0, std::string(size, 'x')));
      ns = (ns + 1) & 7;
      for (auto& f : b.Out()) out.push_back(f);
    }
    for (auto& f : b.Wait(2)) out.push_back(f);
    return out;
  };
  ASSERT_EQ(burst(1, 40).size(), 1u);
  EXPECT_LE(burst(7, 256).size(), 2u);
  for (int window = 0; window < 5; ++window) {
    const auto acks = burst(7, 256);
    ASSERT_EQ(acks.size(), 1u) << window;
    EXPECT_EQ(acks[0].type, FrameType::kRR);
    EXPECT_EQ(acks[0].nr, ns);
  }
}

// A 2.2 peer sends bursts of fourteen, as far as its own data lets it within
// our window of 32: the first is acknowledged once, at its end, and each
// after it once, as its last frame comes in. An RR after a seventh frame
// would reach the air only after the burst, with a stale N(R).
TEST(LinkFaults, A22PeersLongBurstsGetOneAcknowledgementEach) {
  Bench b(Bench::Settings22());
  b.Connected();
  ASSERT_TRUE(b.ext);
  int ns = 0;
  for (int burst = 0; burst < 4; ++burst) {
    std::vector<Frame> acks;
    auto keep_rr = [&](const std::vector<Frame>& fs) {
      for (const Frame& f : fs)
        if (f.type == FrameType::kRR) acks.push_back(f);
    };
    for (int i = 0; i < 14; ++i) {
      b.now += 0.25;
      b.Feed(b.From(FrameType::kI, true, false, ns, 0, std::string(256, 'x')));
      ns = (ns + 1) % 128;
      keep_rr(b.Out());
    }
    // From the second burst on, the acknowledgement goes with its last frame.
    if (burst > 0) {
      EXPECT_EQ(acks.size(), 1u) << burst;
    }
    keep_rr(b.Wait(2));
    ASSERT_EQ(acks.size(), 1u) << burst;
    EXPECT_EQ(acks[0].nr, ns) << burst;
  }
}

// At 1200 bit/s a full I frame takes almost two seconds on the air. After
// round trips of short frames, T1 still waits for an answer in one.
TEST(LinkFaults, T1WaitsForAnAnswerInAFullFrame) {
  ax25::LinkSettings s = Bench::Settings();
  s.bit_rate = 1200;
  Bench b(s);
  b.Connected();
  int vs = 0;
  for (int i = 0; i < 20; ++i) {
    b.me.Send(Call("N0BBS-1"), "x\r", b.now);
    ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 1);
    vs = (vs + 1) & 7;
    b.now += 0.3;
    b.Feed(b.From(FrameType::kRR, false, false, 0, vs));
    ASSERT_TRUE(b.Out().empty());
  }
  EXPECT_LT(b.me.Find(Call("N0BBS-1"))->srt(), 0.5);
  b.me.Send(Call("N0BBS-1"), "x\r", b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 1);
  vs = (vs + 1) & 7;
  // The answer starts a little after ours is out and ends a frame's airtime later.
  const double answer = 0.2 + ax25::Airtime(14 + 2 + 256, 1200);
  EXPECT_GT(answer, 2);
  EXPECT_TRUE(b.Wait(answer).empty());
  b.Feed(b.From(FrameType::kI, true, false, 0, vs, std::string(256, 'y')));
  b.Wait(5);
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->state(), ax25::DataLink::kConnected);
}

// A 2.2 peer that answers our poll with SREJ F=1 has answered it: T1 comes
// back from its back-off then, not at a round trip of frames never sent
// twice, which a lossy link may not see again.
TEST(LinkFaults, AnSrejThatAnswersOurPollEndsTheBackOff) {
  Bench b(Bench::Settings22());
  b.Connected();
  ASSERT_TRUE(b.ext);
  const ax25::DataLink* link = b.me.Find(Call("N0BBS-1"));
  b.me.Send(Call("N0BBS-1"), std::string(7 * 128, 'x'), b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 7);
  const double t1 = link->t1();
  // Every answer was lost: T1 runs out, we poll, and T1 is longer.
  std::vector<Frame> out = b.Wait(t1 + 2);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].type == FrameType::kRR && out[0].command && out[0].poll);
  const double backed_off = link->t1();
  EXPECT_GT(backed_off, 1.5 * t1);
  b.now += 0.2;
  b.Feed(b.From(FrameType::kSREJ, false, true, 0, 3));
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ns, 3);
  EXPECT_LT(link->t1(), 0.6 * backed_off);
}

}  // namespace
