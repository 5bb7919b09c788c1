// The simulated world over KISS: the stations answer as AX.25 stations on a
// channel of their own, digipeat, fail as the world says, and carry bytes
// exactly over a channel that loses and corrupts frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ax25/frame.h"
#include "kiss_client.h"
#include "support/temp_dir.h"

namespace sim_test {
namespace {

using Kind = ax25::StationEvent::Kind;
using ax25::DisconnectReason;

constexpr std::string_view kKissWorld = R"([kiss]
bit_rate 9600
txdelay 0.05
frack 2
retry 4
[node RELAY-1]
[echo N0ECHO]
greeting {call} here.
[echo N0BUSY]
answer busy
[echo N0GONE]
answer no
[probe PROBE]
)";

ax25::Address Call(const char* text) {
  return *ax25::ParseAddress(text);
}

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
  return s;
}

TEST(KissWorld, EchoThroughADigipeater) {
  KissClient c{kKissWorld};
  ASSERT_TRUE(c.Connect("N0ECHO", {Call("RELAY-1")}));
  ASSERT_TRUE(c.RunUntil([&] { return c.received == "N0ECHO here.\r"; }, 10));
  c.Send("N0ECHO", "over the hill\r");
  ASSERT_TRUE(c.RunUntil([&] { return c.received.size() > 13; }, 10));
  EXPECT_EQ(c.received, "N0ECHO here.\rover the hill\r");
  c.me.Disconnect(Call("N0ECHO"), c.clock.Now());
  ASSERT_TRUE(c.RunUntil([&] { return c.Count(Kind::kDisconnected) == 1; }, 10));
  EXPECT_EQ(c.Last(Kind::kDisconnected)->reason, DisconnectReason::kNormal);
  // The TNC heard the station through the digipeater, and the digipeater itself.
  const auto& heard = c.me.heard().stations();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0].call.Text(), "RELAY-1");
  EXPECT_EQ(heard[1].call.Text(), "N0ECHO");
  ASSERT_EQ(heard[1].path.size(), 1u);
  EXPECT_EQ(heard[1].path[0].Text(), "RELAY-1");
}

TEST(KissWorld, CallsThatFail) {
  const struct {
    const char* call;
    const char* via;
    DisconnectReason reason;
  } cases[] = {
      {"N0BUSY", nullptr, DisconnectReason::kBusy},
      {"N0GONE", nullptr, DisconnectReason::kRetryCount},
      {"NOBODY", nullptr, DisconnectReason::kRetryCount},
      {"N0ECHO", "N0GONE", DisconnectReason::kRetryCount},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.call);
    KissClient c{kKissWorld};
    std::vector<ax25::Address> via;
    if (t.via) via.push_back(Call(t.via));
    EXPECT_FALSE(c.Connect(t.call, via));
    ASSERT_TRUE(c.RunUntil([&] { return c.Count(Kind::kDisconnected) == 1; }, 600));
    EXPECT_EQ(c.Last(Kind::kDisconnected)->reason, t.reason);
  }
}

TEST(KissWorld, BytesBothWaysOverALossyChannel) {
  std::string world(kKissWorld);
  world.insert(world.find("[node"), "loss 0.05\ncorrupt 0.05\nseed 7\nretry 10\n");
  ax25::LinkSettings settings = KissClient::Settings();
  settings.retry = 10;
  KissClient c{world, settings};
  ASSERT_TRUE(c.Connect("PROBE"));
  const std::string up = Pattern(30000);
  const std::string down = Pattern(25000).substr(99);
  c.Send("PROBE", up);
  c.probe->link->Send(down);
  ASSERT_TRUE(c.RunUntil(
      [&] { return c.probe->received.size() >= up.size() && c.received.size() >= down.size(); },
      600));
  EXPECT_EQ(c.probe->received, up);
  EXPECT_EQ(c.received, down);
  EXPECT_EQ(c.Count(Kind::kDisconnected), 0);
  const auto& counts = c.channel->world().air().counts();
  EXPECT_GT(counts.lost, 0u);
  EXPECT_GT(counts.corrupted, 0u);
}

// drop_after: the station falls silent; the terminal's link finds out by its
// retries once it has something to say.
TEST(KissWorld, StationThatDropsTheLink) {
  std::string world(kKissWorld);
  world += "drop_after 600\n";
  KissClient c{world};
  ASSERT_TRUE(c.Connect("PROBE"));
  c.probe->link->Send(Pattern(2000));
  c.Run(10);
  EXPECT_EQ(c.received, Pattern(600));
  EXPECT_EQ(c.probe->disconnects, 1);
  c.Send("PROBE", "anyone?\r");
  ASSERT_TRUE(c.RunUntil([&] { return c.Count(Kind::kDisconnected) == 1; }, 300));
  EXPECT_EQ(c.Last(Kind::kDisconnected)->reason, DisconnectReason::kRetryCount);
  EXPECT_EQ(c.probe->received, "");
}

// Parameter frames are taken, garbage is dropped, and the link goes on.
TEST(KissWorld, ParametersAndGarbageFromTheTerminal) {
  KissClient c{kKissWorld};
  c.Raw(ax25::KissParameter(ax25::KissCommand::kTxDelay, 30) +
        ax25::KissParameter(ax25::KissCommand::kPersistence, 63) +
        ax25::KissParameter(ax25::KissCommand::kSlotTime, 10));
  EXPECT_EQ(c.channel->world().parameters().at(1), 30);
  EXPECT_EQ(c.channel->world().parameters().at(2), 63);
  EXPECT_EQ(c.channel->world().parameters().at(3), 10);
  ASSERT_TRUE(c.Connect("N0ECHO"));
  c.Raw(std::string("\xC0\x00\x01\x02\xDB\xC0", 6) + std::string(3000, '\xC0') + "noise\xC0");
  c.Send("N0ECHO", "still here\r");
  ASSERT_TRUE(c.RunUntil([&] { return c.received.find("still here\r") != std::string::npos; }, 10));
  EXPECT_EQ(c.channel->world().dropped(), 1u);
}

// The BBS behind the KISS air: a YAPP download of a file larger than many
// windows, over a channel that loses frames, arrives whole.
TEST(KissWorld, YappDownloadFromTheBbs) {
  testing_support::TempDir dir;
  std::filesystem::create_directory("files");
  const std::string data = Pattern(12000);
  testing_support::WriteFile("files/DATA.BIN", data);
  std::string world(kKissWorld);
  world.insert(world.find("[node"), "loss 0.05\nretry 10\n");
  world += "[bbs N0BBS-1]\nfiles_dir files\nupload_dir files\n";
  KissClient c{world};
  ASSERT_TRUE(c.Connect("N0BBS-1"));
  auto wait_for = [&](const std::string& text) {
    return c.RunUntil([&] { return c.received.find(text) != std::string::npos; }, 120);
  };
  ASSERT_TRUE(wait_for("BBS (H for help) >\r"));
  c.received.clear();
  c.Send("N0BBS-1", "YD DATA.BIN\r");
  ASSERT_TRUE(wait_for(std::string("\x05\x01", 2)));
  c.received.clear();
  c.Send("N0BBS-1", std::string("\x06\x01", 2));  // RR: the header comes
  ASSERT_TRUE(c.RunUntil(
      [&] {
        return c.received.size() >= 2 &&
               c.received.size() >= 2u + static_cast<unsigned char>(c.received[1]);
      },
      60));
  ASSERT_EQ(c.received[0], '\x01');
  c.received.clear();
  c.Send("N0BBS-1", std::string("\x06\x02", 2));  // RF: the data
  // Data blocks (STX, length, bytes) up to EOF (ETX 1).
  std::string got;
  ASSERT_TRUE(c.RunUntil(
      [&] {
        got.clear();
        std::size_t at = 0;
        while (at + 2 <= c.received.size() && c.received[at] == '\x02') {
          const std::size_t n = static_cast<unsigned char>(c.received[at + 1]);
          const std::size_t len = n == 0 ? 256 : n;
          if (at + 2 + len > c.received.size()) return false;
          got += c.received.substr(at + 2, len);
          at += 2 + len;
        }
        return c.received.compare(at, 2, "\x03\x01") == 0;
      },
      600));
  EXPECT_EQ(got, data);
  EXPECT_EQ(c.Count(Kind::kDisconnected), 0);
}

}  // namespace
}  // namespace sim_test
