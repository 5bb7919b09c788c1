// The link against peers that keep to the protocol but make the moves a busy
// channel brings: resets, long busy spells, polls answered without progress,
// long frames, the 2.2 frames of a newer stack, a peer that vanishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ax25/kiss.h"
#include "hand_peer.h"

namespace {

using ax25::DisconnectReason;
using ax25_test::Bench;
using ax25_test::Call;
using ax25_test::Frame;
using ax25_test::FrameType;
using ax25_test::Kind;

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

bool IsPoll(const Frame& f) {
  return f.type == FrameType::kRR && f.command && f.poll;
}

std::string IData(const std::vector<Frame>& fs) {
  std::string out;
  for (const Frame& f : fs)
    if (f.type == FrameType::kI) out += f.info;
  return out;
}

// A reset in the middle of a transfer, by either side: whatever the peer had
// not acknowledged goes again from the start of the new sequence, so the
// stream has no gap, and the terminal hears of it once.
TEST(LegalPeers, AResetLeavesNoGapInWhatWeSend) {
  enum class By { kPeerSabm, kOutOfWindow, kFrmr };
  for (By by : {By::kPeerSabm, By::kOutOfWindow, By::kFrmr}) {
    SCOPED_TRACE(static_cast<int>(by));
    Bench b;
    b.Connected();
    const std::string data = Pattern(1000);
    b.me.Send(Call("N0BBS-1"), data, b.now);
    ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 4);
    b.now += 1;
    b.Feed(b.From(FrameType::kRR, false, false, 0, 1));  // the first 128 bytes are in
    ASSERT_EQ(IData(b.Out()), data.substr(4 * 128, 128));
    std::vector<Frame> after;
    if (by == By::kPeerSabm) {
      b.Feed(b.From(FrameType::kSABM, true, true));
      after = b.Out();
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after[0].type, FrameType::kUA);
      EXPECT_TRUE(after[0].poll);
    } else {
      if (by == By::kOutOfWindow) {
        b.Feed(b.From(FrameType::kRR, false, false, 0, 7));
      } else {
        b.Feed(b.From(FrameType::kFRMR, false, false, 0, 0, std::string("\x00\x00\x01", 3)));
      }
      const auto sabm = b.Out();
      ASSERT_EQ(sabm.size(), 1u);
      EXPECT_EQ(sabm[0].type, FrameType::kSABM);
      b.Feed(b.From(FrameType::kUA, false, true));
      after = b.Out();
    }
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[after.size() - 4].ns, 0);  // the first of the new sequence
    // The rest arrives as the peer acknowledges: nothing missing, nothing twice.
    std::string sent = IData(after);
    for (int nr = 4, round = 0; sent.size() < data.size() - 128 && round < 5;
         nr = (nr + 4) & 7, ++round) {
      b.now += 1;
      b.Feed(b.From(FrameType::kRR, false, false, 0, nr));
      sent += IData(b.Out());
    }
    EXPECT_EQ(sent, data.substr(128));
    EXPECT_EQ(b.log.Count(Kind::kReset), 1);
    EXPECT_EQ(b.log.Count(Kind::kConnected), 1);
    EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
  }
}

// A caller that calls again before anything else came from it: our UA was
// lost, or crossed its repeated SABM. That is no reset: what we sent
// meanwhile goes on in sequence, once, whether the caller had it or not.
TEST(LegalPeers, ACallersRepeatedSabmIsNoReset) {
  for (const bool had_it : {false, true}) {
    SCOPED_TRACE(had_it);
    Bench b;
    b.Feed(b.From(FrameType::kSABM, true, true));
    ASSERT_EQ(b.Out().size(), 1u);
    b.me.Send(Call("N0BBS-1"), "Welcome\r", b.now);
    ASSERT_EQ(IData(b.Out()), "Welcome\r");
    b.Feed(b.From(FrameType::kSABM, true, true));
    const auto again = b.Out();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].type, FrameType::kUA);
    bool got = had_it;
    b.peer = [&](const Frame& f) {
      if (f.type == FrameType::kI) got = true;
      if (IsPoll(f) || f.type == FrameType::kI)
        b.Feed(b.From(FrameType::kRR, false, IsPoll(f), 0, got ? 1 : 0));
    };
    if (had_it) b.Feed(b.From(FrameType::kRR, false, false, 0, 1));
    const auto later = b.Wait(30);
    EXPECT_EQ(IData(later), had_it ? "" : "Welcome\r");
    if (!had_it) {
      EXPECT_EQ(later.back().ns, 0);
    }
    EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
    EXPECT_EQ(b.log.Count(Kind::kReset), 0);
    EXPECT_EQ(b.log.Count(Kind::kConnected), 1);
  }
}

// A peer busy for half an hour that answers every poll with RNR: the link
// stays, the peer is asked again every T3, nothing is sent into its busy
// spell, and once it clears the rest follows from where it stopped.
TEST(LegalPeers, ABusyPeerThatAnswersIsKept) {
  ax25::LinkSettings s = Bench::Settings();
  s.check = 120;
  Bench b(s);
  b.Connected();
  const std::string data = Pattern(500);
  b.me.Send(Call("N0BBS-1"), data, b.now);
  b.Out();
  b.Feed(b.From(FrameType::kRNR, false, false, 0, 1));
  EXPECT_TRUE(b.Out().empty());
  b.peer = [&](const Frame& f) {
    if (IsPoll(f)) b.Feed(b.From(FrameType::kRNR, false, true, 0, 1));
  };
  const auto spell = b.Wait(1800);
  EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
  EXPECT_EQ(Bench::Count(spell, FrameType::kI), 0);
  int polls = 0;
  for (const Frame& f : spell) polls += IsPoll(f);
  EXPECT_GE(polls, 1800 / 120 - 1);
  EXPECT_LE(polls, 1800 / 120 + 2);
  b.peer = nullptr;
  b.Feed(b.From(FrameType::kRR, false, false, 0, 1));
  const auto rest = b.Out();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest[0].ns, 1);
  EXPECT_EQ(IData(rest), data.substr(128));

  // Busy, and then gone: the polls run out as for any silent peer.
  Bench c(s);
  c.Connected();
  c.me.Send(Call("N0BBS-1"), data, c.now);
  c.Out();
  c.Feed(c.From(FrameType::kRNR, false, false, 0, 1));
  c.Wait(600);
  ASSERT_EQ(c.log.Count(Kind::kDisconnected), 1);
  EXPECT_EQ(c.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
}

// A peer that answers every poll and never acknowledges is given up after
// RETRY tries; one that acknowledges a frame a poll is not.
TEST(LegalPeers, AnAnswerWithoutProgressIsATry) {
  for (const bool progress : {false, true}) {
    SCOPED_TRACE(progress);
    Bench b;
    b.Connected();
    b.me.Send(Call("N0BBS-1"), Pattern(400), b.now);
    b.Out();
    int nr = 0;
    b.peer = [&](const Frame& f) {
      if (!IsPoll(f)) return;
      if (progress) nr = std::min(nr + 1, 4);
      b.Feed(b.From(FrameType::kRR, false, true, 0, nr));
    };
    b.Wait(600);
    if (progress) {
      EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
      EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
    } else {
      ASSERT_EQ(b.log.Count(Kind::kDisconnected), 1);
      EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
    }
  }
}

// Information fields up to 2048 bytes are taken, also through the KISS
// decoder; a longer one (or a control field we do not know) resets the link
// instead of going unanswered.
TEST(LegalPeers, LongFramesAreTakenAndTooLongOnesAnswered) {
  Bench b;
  b.Connected();
  const std::string big = Pattern(2048);
  const std::string bytes = ax25::EncodeFrame(b.From(FrameType::kI, true, true, 0, 0, big));
  ax25::KissDecoder kiss;
  std::vector<ax25::KissReceived> got;
  kiss.Feed(ax25::KissData(bytes), got);
  ASSERT_EQ(got.size(), 1u);
  b.me.Receive(got[0].payload, b.now);
  auto out = b.Out();
  EXPECT_EQ(b.log.data, big);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kRR);
  EXPECT_TRUE(out[0].poll);
  EXPECT_EQ(out[0].nr, 1);

  for (const std::string& refused :
       {ax25::EncodeFrame(b.From(FrameType::kI, true, true, 1, 0, big)) + "x",
        ax25::EncodeFrame(b.From(FrameType::kRR, true, true)).substr(0, 14) + "\x07"}) {
    b.me.Receive(refused, b.now);
    out = b.Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, FrameType::kSABM);
    b.Feed(b.From(FrameType::kUA, false, true));
    b.Out();
  }
  EXPECT_EQ(b.log.data, big);
  EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
}

// A 2.2 stack calling over a link that is up (it restarted): DM to its
// SABME, so it falls back to SABM, which resets the link.
TEST(LegalPeers, SabmeOnALinkThatIsUp) {
  Bench b;
  b.Connected();
  b.Feed(b.From(FrameType::kI, true, false, 0, 0, "hello"));
  b.me.Send(Call("N0BBS-1"), "one", b.now);
  b.Out();
  b.Feed(b.From(FrameType::kSABME, true, true));
  auto out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kDM);
  EXPECT_TRUE(out[0].poll);
  EXPECT_TRUE(b.me.Find(Call("N0BBS-1"))->up());
  b.Feed(b.From(FrameType::kSABM, true, true));
  out = b.Out();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, FrameType::kUA);
  EXPECT_EQ(out[1].info, "one");
  EXPECT_EQ(b.log.Count(Kind::kReset), 1);
}

// A peer that has gone: with FRACK 3 and RETRY 10 at 1200 bit/s the link is
// given up within about two minutes, T1 growing between the polls.
TEST(LegalPeers, AVanishedPeerIsGivenUpWithinTwoMinutes) {
  ax25::LinkSettings s;
  s.frack = 3;
  s.retry = 10;
  s.bit_rate = 1200;
  s.txdelay = 0.3;
  s.version = ax25::Version::k20;
  Bench b(s);
  b.Connected();
  const double start = b.now;
  b.me.Send(Call("N0BBS-1"), "anyone there?\r", b.now);
  b.Out();
  std::vector<double> polls;
  b.peer = [&](const Frame& f) {
    if (IsPoll(f)) polls.push_back(b.now);
  };
  double end = 0;
  while (b.log.Count(Kind::kDisconnected) == 0 && b.now < start + 1000) {
    b.Wait(1);
    end = b.now;
  }
  ASSERT_EQ(b.log.Count(Kind::kDisconnected), 1);
  EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
  EXPECT_EQ(polls.size(), 10u);
  EXPECT_LE(end - start, 125);
  EXPECT_GE(end - start, 60);
  ASSERT_GE(polls.size(), 3u);
  EXPECT_GT(polls[2] - polls[1], polls[1] - polls[0] + 1);
}

// MYCALL changed while linked: the link keeps the call it was made with.
TEST(LegalPeers, ALinkKeepsItsOwnCall) {
  Bench b;
  b.Connected();
  b.me.SetMyCall(Call("N0NEW"));
  b.Feed(b.From(FrameType::kI, true, true, 0, 0, "still here"));
  auto out = b.Out();
  EXPECT_EQ(b.log.data, "still here");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].src.Text(), "N0SKY");
  b.me.Send(Call("N0BBS-1"), "me too", b.now);
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].src.Text(), "N0SKY");
  // The same peer calling the new call meanwhile: one link a peer.
  Frame call = b.From(FrameType::kSABM, true, true);
  call.dest = Call("N0NEW");
  b.Feed(call);
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, FrameType::kDM);
  EXPECT_EQ(out[0].src.Text(), "N0NEW");
  EXPECT_EQ(b.me.links(), 1u);
  EXPECT_EQ(b.log.Count(Kind::kDisconnected), 0);
}

// What the state machine asks of P/F and of the frames a 2.0 link meets.
TEST(LegalPeers, AnswersAsTheStateMachineHasThem) {
  // A call: UA and DM count only as the answer to our SABM (F=1).
  for (const FrameType answer : {FrameType::kUA, FrameType::kDM}) {
    Bench b;
    b.me.Connect(Call("N0BBS-1"), {}, b.now);
    b.Out();
    b.Feed(b.From(answer, false, false));
    b.Out();
    EXPECT_TRUE(b.log.events.empty());
    b.Feed(b.From(answer, false, true));
    b.Out();
    ASSERT_EQ(b.log.events.size(), 1u);
    EXPECT_EQ(b.log.events[0].kind,
              answer == FrameType::kUA ? Kind::kConnected : Kind::kDisconnected);
  }
  // SREJ: the one frame again; only with F=1 is what comes before it acknowledged.
  for (const bool f : {false, true}) {
    Bench b;
    b.Connected();
    b.me.Send(Call("N0BBS-1"), Pattern(300), b.now);
    b.Out();
    b.Feed(b.From(FrameType::kSREJ, false, f, 0, 1));
    const auto out = b.Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, FrameType::kI);
    EXPECT_EQ(out[0].ns, 1);
    EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), f ? 2 : 3);
  }
  Bench b;
  b.Connected();
  // An I frame sent as a response is data all the same.
  b.Feed(b.From(FrameType::kI, false, false, 0, 0, "as response"));
  b.Out();
  EXPECT_EQ(b.log.data, "as response");
  b.Wait(5);
  // Polls in UI, TEST and XID frames are answered.
  const struct {
    FrameType type;
    FrameType answer;
  } polls[] = {
      {FrameType::kUI, FrameType::kRR},
      {FrameType::kTEST, FrameType::kTEST},
      {FrameType::kXID, FrameType::kFRMR},
  };
  for (const auto& p : polls) {
    b.Feed(b.From(p.type, true, true, 0, 0, p.type == FrameType::kXID ? "" : "ping"));
    const auto out = b.Out();
    ASSERT_EQ(out.size(), 1u) << static_cast<int>(p.type);
    EXPECT_EQ(out[0].type, p.answer);
    EXPECT_TRUE(out[0].poll);
    EXPECT_FALSE(out[0].command);
    if (p.type == FrameType::kTEST) {
      EXPECT_EQ(out[0].info, "ping");
    }
  }
  EXPECT_TRUE(b.me.Find(Call("N0BBS-1"))->up());
  // A station we have no link with gets DM to a UI poll and to an XID.
  for (const FrameType t : {FrameType::kUI, FrameType::kXID}) {
    Frame f = b.From(t, true, true);
    f.src = Call("N0ELSE");
    b.Feed(f);
    const auto out = b.Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, FrameType::kDM);
  }
}

}  // namespace
