// The link against peers that keep to the protocol but make the moves a busy
// channel brings: resets, long busy spells, polls answered without progress,
// long frames, the 2.2 frames of a newer stack, a peer that vanishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
  enum class By { kPeerSabm, kOutOfWindow, kSrejOutOfWindow, kFrmr };
  for (const bool v22 : {false, true})
    for (By by : {By::kPeerSabm, By::kOutOfWindow, By::kSrejOutOfWindow, By::kFrmr}) {
      SCOPED_TRACE(testing::Message() << (v22 ? "2.2 " : "2.0 ") << static_cast<int>(by));
      ax25::LinkSettings s = v22 ? Bench::Settings22() : Bench::Settings();
      s.maxframe_ext = 4;
      Bench b(s);
      b.Connected();
      const FrameType sabm_type = v22 ? FrameType::kSABME : FrameType::kSABM;
      const int modulus = v22 ? 128 : 8;
      const std::string data = Pattern(1000);
      b.me.Send(Call("N0BBS-1"), data, b.now);
      ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 4);
      b.now += 1;
      b.Feed(b.From(FrameType::kRR, false, false, 0, 1));  // the first 128 bytes are in
      ASSERT_EQ(IData(b.Out()), data.substr(4 * 128, 128));
      std::vector<Frame> after;
      if (by == By::kPeerSabm) {
        b.Feed(b.From(sabm_type, true, true));
        after = b.Out();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after[0].type, FrameType::kUA);
        EXPECT_TRUE(after[0].poll);
      } else {
        if (by == By::kOutOfWindow) {
          b.Feed(b.From(FrameType::kRR, false, false, 0, 7));
        } else if (by == By::kSrejOutOfWindow) {
          b.Feed(b.From(FrameType::kSREJ, false, false, 0, 7));
        } else {
          b.Feed(b.From(FrameType::kFRMR, false, false, 0, 0, std::string("\x00\x00\x01", 3)));
        }
        const auto sabm = b.Out();
        ASSERT_EQ(sabm.size(), 1u);
        EXPECT_EQ(sabm[0].type, sabm_type);
        b.Feed(b.From(FrameType::kUA, false, true));
        after = b.Out();
      }
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after[after.size() - 4].ns, 0);  // the first of the new sequence
      // The rest arrives as the peer acknowledges: nothing missing, nothing twice.
      std::string sent = IData(after);
      for (int nr = 4, round = 0; sent.size() < data.size() - 128 && round < 5;
           nr = (nr + 4) % modulus, ++round) {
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

// AX.25 2.2: the call, and its answers by a 2.2 station, by a 2.0 station
// that sends DM or FRMR, and by one that stays silent to SABME (it gets
// SABME to the end: a late UA could not be told from the answer to a SABM);
// under k20 the call is SABM from the start.
TEST(V22, TheCallAndItsAnswers) {
  enum class Answer { kUa, kDm, kFrmr, kSilent };
  struct Case {
    const char* name;
    ax25::Version version;
    Answer to_sabme;
    std::vector<FrameType> calls;  // what we send until the UA
    bool extended;
  } cases[] = {
      {"2.2 peer", ax25::Version::k22, Answer::kUa, {FrameType::kSABME}, true},
      {"DM", ax25::Version::k22, Answer::kDm, {FrameType::kSABME, FrameType::kSABM}, false},
      {"FRMR", ax25::Version::k22, Answer::kFrmr, {FrameType::kSABME, FrameType::kSABM}, false},
      {"silent", ax25::Version::k22, Answer::kSilent, std::vector<FrameType>(4, FrameType::kSABME),
       false},
      {"k20", ax25::Version::k20, Answer::kUa, {FrameType::kSABM}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ax25::LinkSettings s = Bench::Settings();
    s.version = c.version;
    Bench b(s);
    std::vector<FrameType> calls;
    std::vector<Frame> after;
    bool up = false;
    b.peer = [&](const Frame& f) {
      if (up) {
        after.push_back(f);
        return;
      }
      if (f.type != FrameType::kSABM && f.type != FrameType::kSABME) return;
      calls.push_back(f.type);
      if (f.type == FrameType::kSABM || c.to_sabme == Answer::kUa) {
        up = true;
        b.Feed(b.From(FrameType::kUA, false, true));
      } else if (c.to_sabme == Answer::kDm) {
        b.Feed(b.From(FrameType::kDM, false, true));
      } else if (c.to_sabme == Answer::kFrmr) {
        b.Feed(b.From(FrameType::kFRMR, false, false, 0, 0, std::string("\x7F\x00\x01", 3)));
      }
    };
    auto pump = [&] {
      for (auto fs = b.Out(); !fs.empty(); fs = b.Out())
        for (const Frame& f : fs) b.peer(f);
    };
    b.me.Connect(Call("N0BBS-1"), {}, b.now);
    pump();
    b.Wait(30);
    pump();
    EXPECT_EQ(calls, c.calls);
    if (c.to_sabme == Answer::kSilent && c.version == ax25::Version::k22) {
      EXPECT_EQ(b.log.Count(Kind::kConnected), 0);
      ASSERT_NE(b.log.Last(Kind::kDisconnected), nullptr);
      EXPECT_EQ(b.log.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
      continue;
    }
    ASSERT_EQ(b.log.Count(Kind::kConnected), 1);
    const ax25::DataLink* link = b.me.Find(Call("N0BBS-1"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->extended(), c.extended);
    EXPECT_EQ(link->srej(), c.extended);
    EXPECT_EQ(link->window(), c.extended ? 32 : 4);
    // After a UA to SABME our XID follows at once; a 2.0 link has none.
    EXPECT_EQ(Bench::Count(after, FrameType::kXID), c.extended ? 1 : 0);
    if (c.extended) {
      EXPECT_EQ(after.at(0).type, FrameType::kXID);
    }
  }
}

// A peer's SABME: a 2.2 station takes it (UA) and runs the link modulo 128,
// a 2.0 one answers DM and makes no link; a SABM is a 2.0 link either way.
TEST(V22, APeersCallIsTakenInItsModulo) {
  for (const auto version : {ax25::Version::k22, ax25::Version::k20})
    for (const FrameType call : {FrameType::kSABME, FrameType::kSABM}) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(version) << " " << static_cast<int>(call));
      ax25::LinkSettings s = Bench::Settings();
      s.version = version;
      Bench b(s);
      b.Feed(b.From(call, true, true));
      const auto answer = b.Out();
      ASSERT_EQ(answer.size(), 1u);
      const bool taken = call == FrameType::kSABM || version == ax25::Version::k22;
      EXPECT_EQ(answer[0].type, taken ? FrameType::kUA : FrameType::kDM);
      EXPECT_TRUE(answer[0].poll);
      ASSERT_EQ(b.me.links(), taken ? 1u : 0u);
      if (!taken) continue;
      b.ext = call == FrameType::kSABME;
      EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->extended(), b.ext);
      // Its I frames are read, and ours answered, in the link's modulo.
      b.Feed(b.From(FrameType::kI, true, false, 0, 0, "one"));
      b.Feed(b.From(FrameType::kI, true, true, 1, 0, "two"));
      const auto ack = b.Out();
      ASSERT_EQ(ack.size(), 1u);
      EXPECT_EQ(ack[0].type, FrameType::kRR);
      EXPECT_EQ(ack[0].nr, 2);
      EXPECT_EQ(ack[0].modulo128, b.ext);
      EXPECT_EQ(b.log.data, "onetwo");
    }
}

// Frames from a 2.2 peer with some of a window lost: each missing frame is
// asked for once by SREJ (the first, V(R), with F=1), what came after it is
// kept, and once the gaps are filled the data goes up in order, exactly as
// sent, and is acknowledged at once. Where the SREJs (or their answers) are
// lost too, the peer's poll is answered with the SREJs again. Near the wrap
// of the sequence numbers as well.
TEST(V22, SrejKeepsWhatCameAfterAGap) {
  struct Case {
    const char* name;
    int base;               // in-sequence frames before the window
    int frames;             // the window the peer sends
    std::vector<int> lost;  // of the window, by offset
    bool srej_lost;         // the peer hears none of our SREJs and polls
  } cases[] = {
      {"one lost", 0, 6, {2}, false},
      {"the first lost", 0, 6, {0}, false},
      {"three lost", 0, 6, {1, 3, 4}, false},
      {"the last but one lost", 0, 8, {6}, false},
      {"across the wrap", 124, 8, {2, 3, 6}, false},
      {"the SREJ lost", 0, 6, {2}, true},
      {"SREJs lost across the wrap", 125, 7, {1, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(Bench::Settings22());
    b.Connected();
    b.Out();
    std::string expected;
    for (int i = 0; i < c.base; ++i) {
      const std::string info = "base " + std::to_string(i) + "\r";
      b.Feed(b.From(FrameType::kI, true, i + 1 == c.base, i % 128, 0, info));
      expected += info;
    }
    b.Out();
    auto info_of = [&](int i) { return Pattern(100 + i) + std::to_string(i); };
    std::vector<std::pair<int, bool>> srejs;  // N(R), F
    for (int i = 0; i < c.frames; ++i) {
      expected += info_of(i);
      if (std::count(c.lost.begin(), c.lost.end(), i)) continue;
      b.Feed(b.From(FrameType::kI, true, false, (c.base + i) % 128, 0, info_of(i)));
      for (const Frame& f : b.Out()) {
        EXPECT_NE(f.type, FrameType::kREJ);
        if (f.type == FrameType::kSREJ) srejs.emplace_back(f.nr, f.poll);
      }
    }
    // Every lost frame that has one after it was asked for once, in order.
    std::vector<std::pair<int, bool>> want;
    for (std::size_t k = 0; k < c.lost.size(); ++k)
      if (c.lost[k] < c.frames - 1 || k + 1 < c.lost.size())
        want.emplace_back((c.base + c.lost[k]) % 128, k == 0);
    EXPECT_EQ(srejs, want);
    EXPECT_EQ(b.log.data.size(), expected.find(info_of(c.lost[0])));
    if (c.srej_lost) {
      b.Feed(b.From(FrameType::kRR, true, true, 0, 0));
      srejs.clear();
      for (const Frame& f : b.Out()) {
        ASSERT_EQ(f.type, FrameType::kSREJ);
        EXPECT_FALSE(f.command);
        srejs.emplace_back(f.nr, f.poll);
      }
      EXPECT_EQ(srejs, want);  // the first with F=1: the poll's answer
    }
    std::vector<Frame> acks;
    for (const int i : c.lost) {
      b.Feed(b.From(FrameType::kI, true, false, (c.base + i) % 128, 0, info_of(i)));
      for (const Frame& f : b.Out()) acks.push_back(f);
    }
    EXPECT_EQ(b.log.data, expected);
    ASSERT_FALSE(acks.empty()) << "the filled window was not acknowledged at once";
    EXPECT_EQ(acks.back().type, FrameType::kRR);
    EXPECT_EQ(acks.back().nr, (c.base + c.frames) % 128);
    EXPECT_EQ(b.log.Count(Kind::kReset), 0);
  }
}

// Repeats of frames handed up already, and frames beyond the window we take,
// are dropped; nothing is asked for on their account.
TEST(V22, RepeatsAndFramesBeyondTheWindowAreDropped) {
  Bench b(Bench::Settings22());
  b.Connected();
  b.Out();
  for (int i = 0; i < 3; ++i)
    b.Feed(b.From(FrameType::kI, true, i == 2, i, 0, "f" + std::to_string(i)));
  b.Out();
  b.Feed(b.From(FrameType::kI, true, false, 1, 0, "again"));
  b.Feed(b.From(FrameType::kI, true, false, 3 + 63, 0, "too far"));
  EXPECT_TRUE(b.Out().empty());
  b.Feed(b.From(FrameType::kI, true, true, 3, 0, "f3"));
  const auto ack = b.Out();
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].type, FrameType::kRR);
  EXPECT_EQ(ack[0].nr, 4);
  EXPECT_EQ(b.log.data, "f0f1f2f3");
}

// As a sender: each SREJ brings that one frame again, several in a row as
// well, and nothing else goes again; with F=1 it acknowledges what comes
// before it, also as the answer to our poll.
TEST(V22, EachSrejBringsItsFrameAlone) {
  Bench b(Bench::Settings22());
  b.Connected();
  b.Out();
  const std::string data = Pattern(128 * 10);
  b.me.Send(Call("N0BBS-1"), data, b.now);
  ASSERT_EQ(Bench::Count(b.Out(), FrameType::kI), 10);
  std::vector<int> again;
  for (const int nr : {2, 5, 7}) {
    b.Feed(b.From(FrameType::kSREJ, false, nr == 2, 0, nr));
    for (const Frame& f : b.Out()) {
      ASSERT_EQ(f.type, FrameType::kI);
      EXPECT_EQ(f.info, data.substr(128 * static_cast<std::size_t>(nr), 128));
      again.push_back(f.ns);
    }
  }
  EXPECT_EQ(again, (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 8);  // 0 and 1 acknowledged
  // T1 runs out: the poll is answered by a SREJ with F=1, and only that frame goes.
  std::vector<Frame> out = b.Wait(20);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(IsPoll(out[0]));
  b.Feed(b.From(FrameType::kSREJ, false, true, 0, 9));
  out = b.Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ns, 9);
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 1);
  b.Feed(b.From(FrameType::kRR, false, false, 0, 10));
  EXPECT_TRUE(b.Out().empty());
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
  EXPECT_EQ(b.log.Count(Kind::kReset), 0);
}

// XID both ways on a 2.2 link. Ours, after the UA, offers what we take; the
// peer's answer sets the window, the field length and SREJ. A peer's XID is
// answered with the values both then use (the smaller window and field, the
// longer T1 and RETRY; the 2.2 defaults where it says nothing). One that
// cannot be read, or an FRMR to ours, changes nothing.
TEST(V22, XidBothWays) {
  using ax25::XidParams;
  // Ours, and the answer to it.
  {
    Bench b(Bench::Settings22());
    b.me.Connect(Call("N0BBS-1"), {}, b.now);
    b.Out();
    b.Feed(b.From(FrameType::kUA, false, true));
    b.ext = true;
    const auto xid = b.Out();
    ASSERT_EQ(xid.size(), 1u);
    EXPECT_EQ(xid[0].type, FrameType::kXID);
    EXPECT_TRUE(xid[0].command);
    EXPECT_TRUE(xid[0].poll);
    XidParams offered;
    ASSERT_TRUE(ax25::ParseXid(xid[0].info, offered));
    EXPECT_EQ(offered.modulo128, true);
    EXPECT_EQ(offered.srej, true);
    EXPECT_EQ(offered.info_bytes, 128);
    EXPECT_EQ(offered.window, 32);
    EXPECT_EQ(offered.ack_ms, 2000);
    EXPECT_EQ(offered.retries, 3);
    XidParams answer;
    answer.modulo128 = true;
    answer.srej = false;
    answer.info_bytes = 64;
    answer.window = 8;
    b.Feed(b.From(FrameType::kXID, false, true, 0, 0, ax25::EncodeXid(answer, false)));
    const ax25::DataLink* link = b.me.Find(Call("N0BBS-1"));
    EXPECT_EQ(link->window(), 8);
    EXPECT_FALSE(link->srej());
    EXPECT_TRUE(link->extended());
    b.me.Send(Call("N0BBS-1"), Pattern(1000), b.now);
    const auto out = b.Out();
    ASSERT_EQ(Bench::Count(out, FrameType::kI), 8);
    for (const Frame& f : out) EXPECT_EQ(f.info.size(), 64u);
    // Without SREJ a gap brings REJ, modulo 128 still.
    b.Feed(b.From(FrameType::kI, true, false, 1, 0, "x"));
    const auto rej = b.Out();
    ASSERT_EQ(rej.size(), 1u);
    EXPECT_EQ(rej[0].type, FrameType::kREJ);
  }
  // The peer's, answered.
  struct Case {
    const char* name;
    std::string info;
    bool answered;
    XidParams agreed;
  };
  XidParams asks;
  asks.modulo128 = true;
  asks.srej = true;
  asks.info_bytes = 1024;
  asks.window = 100;
  asks.ack_ms = 5000;
  asks.retries = 20;
  XidParams no_srej = asks;
  no_srej.srej = false;
  no_srej.window = 7;
  no_srej.ack_ms = 1000;
  no_srej.retries = 2;
  auto agreed = [](bool srej, int info, int window, int ack, int retries) {
    XidParams p;
    p.full_duplex = false;
    p.modulo128 = true;
    p.srej = srej;
    p.info_bytes = info;
    p.window = window;
    p.ack_ms = ack;
    p.retries = retries;
    return p;
  };
  const Case cases[] = {
      {"asks for more", ax25::EncodeXid(asks, true), true, agreed(true, 1024, 32, 5000, 20)},
      {"asks for less", ax25::EncodeXid(no_srej, true), true, agreed(false, 1024, 7, 2000, 3)},
      {"says nothing", "", true, agreed(true, 256, 32, 3000, 10)},
      {"not XID", "\x81\x80\x00\x00", false, {}},
      {"too short", std::string("\x82\x80\x00\x05\x08\x01\x07", 7), false, {}},
      {"a parameter of 0 bytes", std::string("\x82\x80\x00\x02\x08\x00", 6), false, {}},
      {"a parameter of 5 bytes",
       std::string("\x82\x80\x00\x07\x09\x05\x01\x02\x03\x04\x05", 11),
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(Bench::Settings22());
    b.Connected();
    b.Out();
    b.Feed(b.From(FrameType::kXID, true, true, 0, 0, c.info));
    const auto out = b.Out();
    const ax25::DataLink* link = b.me.Find(Call("N0BBS-1"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->up());
    if (!c.answered) {
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(link->window(), 32);
      EXPECT_TRUE(link->srej());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, FrameType::kXID);
    EXPECT_FALSE(out[0].command);
    EXPECT_TRUE(out[0].poll);
    XidParams got;
    ASSERT_TRUE(ax25::ParseXid(out[0].info, got));
    EXPECT_EQ(got, c.agreed);
    EXPECT_EQ(link->window(), *c.agreed.window);
    EXPECT_EQ(link->srej(), *c.agreed.srej);
  }
  // An FRMR to our XID: an older stack's answer; the link goes on, no reset.
  Bench b(Bench::Settings22());
  b.Connected();
  b.Feed(b.From(FrameType::kFRMR, false, true, 0, 0, std::string("\xBF\x00\x00\x00\x01", 5)));
  EXPECT_TRUE(b.Out().empty());
  EXPECT_EQ(b.log.Count(Kind::kReset), 0);
  EXPECT_EQ(b.me.Find(Call("N0BBS-1"))->window(), 32);
}
