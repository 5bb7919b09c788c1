#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "air.h"
#include "ax25/station.h"

namespace {

using ax25::DisconnectReason;
using ax25::FrameType;
using ax25::StationEvent;
using ax25_test::Air;
using ax25_test::Call;
using ax25_test::Log;
using Kind = ax25::StationEvent::Kind;

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

struct Pair {
  explicit Pair(ax25::LinkSettings s = {}, double bit_rate = 1200)
      : air(bit_rate), a(Call("N0SKY"), s), b(Call("N0BBS-1"), s) {
    air.Add(a);
    air.Add(b);
  }
  bool Run(const std::function<bool()>& done, double limit = 600) {
    return air.RunUntil(
        [&] {
          la.Take(a);
          lb.Take(b);
          return done();
        },
        limit);
  }
  bool Connect() {
    a.Connect(Call("N0BBS-1"), {}, air.now());
    return Run([&] { return la.Count(Kind::kConnected) == 1 && lb.Count(Kind::kConnected) == 1; });
  }
  Air air;
  ax25::Station a;
  ax25::Station b;
  Log la;
  Log lb;
};

TEST(DataLink, ConnectSendDisconnect) {
  Pair p;
  ASSERT_TRUE(p.Connect());
  EXPECT_TRUE(p.lb.events[0].incoming);
  EXPECT_FALSE(p.la.events[0].incoming);
  p.a.Send(Call("N0BBS-1"), "hello\r", p.air.now());
  p.b.Send(Call("N0SKY"), "welcome\r", p.air.now());
  ASSERT_TRUE(p.Run([&] { return p.lb.data == "hello\r" && p.la.data == "welcome\r"; }));
  p.a.Disconnect(Call("N0BBS-1"), p.air.now());
  ASSERT_TRUE(p.Run([&] { return p.a.links() == 0 && p.b.links() == 0; }));
  EXPECT_EQ(p.la.Last(Kind::kDisconnected)->reason, DisconnectReason::kNormal);
  EXPECT_EQ(p.lb.Last(Kind::kDisconnected)->reason, DisconnectReason::kNormal);
  EXPECT_EQ(p.air.Count(FrameType::kDISC), 1);
  EXPECT_EQ(p.air.Count(FrameType::kUA), 2);
}

// Bytes both ways over a channel that loses frames now and then, in either
// direction and of any kind: everything arrives once and in order.
TEST(DataLink, TransferWithLossBothWays) {
  struct Case {
    ax25::Version version;
    int maxframe;  // MAXFRAME under 2.0, MAXFRAME_EXT under 2.2
    int paclen;
    int lose_every;  // 0: none
  };
  using ax25::Version;
  for (const Case c :
       {Case{Version::k20, 7, 256, 0}, Case{Version::k20, 7, 256, 11},
        Case{Version::k20, 4, 128, 7}, Case{Version::k20, 1, 64, 5}, Case{Version::k22, 32, 256, 0},
        Case{Version::k22, 32, 256, 11}, Case{Version::k22, 127, 128, 7},
        Case{Version::k22, 1, 64, 5}, Case{Version::k22, 32, 64, 13}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.version) << ": " << c.maxframe << "/"
                                    << c.paclen << "/" << c.lose_every);
    ax25::LinkSettings s;
    s.version = c.version;
    s.maxframe = c.maxframe;
    s.maxframe_ext = c.maxframe;
    s.paclen = c.paclen;
    Pair p(s, 9600);
    if (c.lose_every) p.air.lose = [&](const ax25::Frame&, int n) { return n % c.lose_every == 3; };
    ASSERT_TRUE(p.Connect());
    const std::string up = Pattern(20000);
    const std::string down = Pattern(15000).substr(77);
    p.a.Send(Call("N0BBS-1"), up, p.air.now());
    p.b.Send(Call("N0SKY"), down, p.air.now());
    ASSERT_TRUE(p.Run(
        [&] { return p.lb.data.size() >= up.size() && p.la.data.size() >= down.size(); }, 3600));
    EXPECT_EQ(p.lb.data, up);
    EXPECT_EQ(p.la.data, down);
    EXPECT_EQ(p.la.Count(Kind::kDisconnected), 0);
    p.air.Run(30);
    EXPECT_EQ(p.a.Find(Call("N0BBS-1"))->BytesQueued(), 0u);
    EXPECT_EQ(p.a.Find(Call("N0BBS-1"))->FramesOutstanding(), 0);
  }
}

// One frame lost inside a window: the frames after it bring a REJ, and the
// window goes again from there without waiting for T1.
TEST(DataLink, LostFrameInAWindowIsRecoveredByReject) {
  ax25::LinkSettings s;
  s.version = ax25::Version::k20;
  s.maxframe = 7;
  s.paclen = 100;
  Pair p(s, 9600);
  ASSERT_TRUE(p.Connect());
  bool lost = false;
  p.air.lose = [&](const ax25::Frame& f, int) {
    if (lost || f.type != FrameType::kI || f.ns != 1) return false;
    return lost = true;
  };
  const std::string data = Pattern(700);
  const double start = p.air.now();
  p.a.Send(Call("N0BBS-1"), data, start);
  ASSERT_TRUE(p.Run([&] { return p.lb.data.size() >= data.size(); }));
  EXPECT_EQ(p.lb.data, data);
  EXPECT_EQ(p.air.Count(FrameType::kREJ, "N0BBS-1"), 1);
  EXPECT_EQ(p.air.Count(FrameType::kI, "N0SKY"), 7 + 6);
  EXPECT_LT(p.air.now() - start, p.a.Find(Call("N0BBS-1"))->t1() + 2 * 7 * 0.1);
}

// The same under 2.2: the frames after the lost one are kept, the lost one
// alone goes again on one SREJ, and nothing else is sent twice.
TEST(DataLink, LostFramesInAWindowAreRecoveredBySrej) {
  for (const std::vector<int>& lost : {std::vector<int>{1}, std::vector<int>{0, 5, 6, 30}}) {
    SCOPED_TRACE(lost.size());
    ax25::LinkSettings s;
    s.paclen = 100;
    Pair p(s, 9600);
    ASSERT_TRUE(p.Connect());
    std::vector<int> to_lose = lost;
    p.air.lose = [&](const ax25::Frame& f, int) {
      if (f.type != FrameType::kI) return false;
      const auto it = std::find(to_lose.begin(), to_lose.end(), f.ns);
      if (it == to_lose.end()) return false;
      to_lose.erase(it);
      return true;
    };
    const std::string data = Pattern(100 * 32);
    const double start = p.air.now();
    p.a.Send(Call("N0BBS-1"), data, start);
    ASSERT_TRUE(p.Run([&] { return p.lb.data.size() >= data.size(); }));
    EXPECT_EQ(p.lb.data, data);
    EXPECT_EQ(p.air.Count(FrameType::kSREJ, "N0BBS-1"), static_cast<int>(lost.size()));
    EXPECT_EQ(p.air.Count(FrameType::kREJ), 0);
    EXPECT_EQ(p.air.Count(FrameType::kI, "N0SKY"), 32 + static_cast<int>(lost.size()));
    EXPECT_LT(p.air.now() - start, p.a.Find(Call("N0BBS-1"))->t1() + 2 * 34 * 0.1);
  }
}

// Two frames of a window lost, and the second SREJ too: the peer's next
// transmission brings the first frame again and new ones but not the second,
// so once it ends that one is asked for again, without waiting for the
// sender's T1 and poll.
TEST(DataLink, ALostSrejIsAskedAgainOnceThePeersNextTransmissionEnds) {
  ax25::LinkSettings s;
  s.paclen = 100;
  Pair p(s, 9600);
  ASSERT_TRUE(p.Connect());
  std::vector<int> lost_i = {5, 10};
  bool srej_lost = false;
  p.air.lose = [&](const ax25::Frame& f, int) {
    if (f.type == FrameType::kI && !lost_i.empty() && f.ns == lost_i.front()) {
      lost_i.erase(lost_i.begin());
      return true;
    }
    if (f.type == FrameType::kSREJ && f.nr == 10 && !srej_lost) return srej_lost = true;
    return false;
  };
  const std::string data = Pattern(100 * 64);
  p.a.Send(Call("N0BBS-1"), data, p.air.now());
  ASSERT_TRUE(p.Run([&] { return p.lb.data.size() >= data.size(); }));
  EXPECT_EQ(p.lb.data, data);
  int polls = 0;
  for (const auto& f : p.air.sent) polls += f.type == FrameType::kRR && f.command && f.poll;
  EXPECT_EQ(polls, 0);
  EXPECT_EQ(p.air.Count(FrameType::kSREJ, "N0BBS-1"), 3);  // 5, 10, and 10 again
  EXPECT_EQ(p.air.Count(FrameType::kI, "N0SKY"), 64 + 2);
}

// 100 KB over a channel that loses one frame in 40, each way and of any
// kind: SREJ (2.2) puts fewer bytes on the air than go-back-N (2.0) with the
// same window, and both deliver every byte in order.
TEST(DataLink, SrejMovesALossyTransferInFewerBytesThanGoBackN) {
  std::size_t bytes[2] = {0, 0};
  for (const ax25::Version v : {ax25::Version::k20, ax25::Version::k22}) {
    ax25::LinkSettings s;
    s.version = v;
    s.maxframe = 7;
    s.maxframe_ext = 7;
    s.paclen = 256;
    s.bit_rate = 9600;
    Pair p(s, 9600);
    ASSERT_TRUE(p.Connect());
    p.air.lose = [](const ax25::Frame&, int n) { return (n * 2654435761u) % 40 == 7; };
    const std::size_t before = p.air.bytes_sent;
    const std::string data = Pattern(100 * 1024);
    p.a.Send(Call("N0BBS-1"), data, p.air.now());
    ASSERT_TRUE(p.Run([&] { return p.lb.data.size() >= data.size(); }, 7200));
    EXPECT_EQ(p.lb.data, data);
    bytes[v == ax25::Version::k22] = p.air.bytes_sent - before;
  }
  RecordProperty("bytes_20", static_cast<int>(bytes[0]));
  RecordProperty("bytes_22", static_cast<int>(bytes[1]));
  std::printf("on the air for 100 KB: 2.0 %zu bytes, 2.2 %zu bytes\n", bytes[0], bytes[1]);
  EXPECT_LT(bytes[1], bytes[0]);
}

// A path of digipeaters makes the first T1 longer (FRACK × (2n + 1)).
TEST(DataLink, FirstT1CountsTheHops) {
  ax25::LinkSettings s;
  s.frack = 3;
  const ax25::DataLink direct(Call("N0SKY"), Call("N0BBS"), {}, s);
  const ax25::DataLink two_hops(Call("N0SKY"), Call("N0BBS"), {Call("A"), Call("B")}, s);
  EXPECT_DOUBLE_EQ(direct.t1(), 3);
  EXPECT_DOUBLE_EQ(two_hops.t1(), 15);
}

// A round trip far longer than FRACK suggests: the estimate grows to it, and
// after the first few the polls stop.
TEST(DataLink, T1FollowsTheRoundTrip) {
  ax25::LinkSettings s;
  s.version = ax25::Version::k20;
  s.frack = 1;
  s.maxframe = 4;
  s.paclen = 128;
  s.bit_rate = 9600;
  Pair p(s, 9600);
  p.air = Air(9600, 1.5);
  p.air.Add(p.a);
  p.air.Add(p.b);
  // T1 runs out before the UA can come back: the SABM goes more than once,
  // and each one after the first resets the far end's fresh link.
  p.a.Connect(Call("N0BBS-1"), {}, p.air.now());
  ASSERT_TRUE(p.Run([&] { return p.la.Count(Kind::kConnected) == 1; }));
  const std::string data = Pattern(128 * 4 * 20);
  p.a.Send(Call("N0BBS-1"), data, p.air.now());
  ASSERT_TRUE(p.Run([&] { return p.lb.data.size() >= data.size(); }, 3600));
  EXPECT_EQ(p.lb.data, data);
  const ax25::DataLink* link = p.a.Find(Call("N0BBS-1"));
  EXPECT_GT(link->srt(), 2.0);
  EXPECT_GE(link->t1(), 2 * link->srt() - 1e-9);
  int polls = 0;
  for (const auto& f : p.air.sent)
    polls += f.type == FrameType::kRR && f.command && f.poll && f.src.Text() == "N0SKY";
  EXPECT_LE(polls, 6);
}

}  // namespace
