// The KISS: channel: what it sends the KISS TNC when it opens, how it reads
// what comes back (garbage included), the serial and TCP forms of line 1 and
// a KISS TNC that goes away.
#include "tnc/kiss_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "core/clock.h"
#include "core/port_settings.h"

namespace {

// The KISS TNC's side: what the channel wrote, and bytes for it to read.
struct FakeKiss final : core::ByteChannel {
  std::string written;
  std::string to_read;
  bool gone = false;
  bool Write(std::string_view bytes) override {
    written.append(bytes);
    return !gone;
  }
  long Read(char* out, std::size_t max) override {
    if (to_read.empty()) return gone ? -1 : 0;
    const std::size_t n = std::min(max, to_read.size());
    to_read.copy(out, n);
    to_read.erase(0, n);
    return static_cast<long>(n);
  }
  void Close() override {}
};

std::string ReadAll(core::ByteChannel& c) {
  std::string out;
  char buf[256];
  for (long n; (n = c.Read(buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

std::vector<ax25::KissReceived> Decode(const std::string& bytes) {
  ax25::KissDecoder d;
  std::vector<ax25::KissReceived> out;
  d.Feed(bytes, out);
  return out;
}

class KissChannelTest : public ::testing::Test {
 protected:
  KissChannelTest() {
    auto fake = std::make_unique<FakeKiss>();
    kiss_ = fake.get();
    channel_ = std::make_unique<tnc::KissChannel>(clock_, std::move(fake));
  }
  core::VirtualClock clock_;
  FakeKiss* kiss_;
  std::unique_ptr<tnc::KissChannel> channel_;
};

TEST_F(KissChannelTest, OpensWithTheParametersAndTheTncPrompt) {
  ASSERT_TRUE(channel_->Write({}));
  const auto frames = Decode(kiss_->written);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].command, 1);  // TXDELAY 30, in 10 ms
  EXPECT_EQ(frames[0].payload, std::string(1, 30));
  EXPECT_EQ(frames[1].command, 2);  // P 63
  EXPECT_EQ(frames[1].payload, std::string(1, 63));
  EXPECT_EQ(frames[2].command, 3);  // SLOTTIME 10
  EXPECT_EQ(frames[2].payload, std::string(1, 10));
  EXPECT_EQ(ReadAll(*channel_), "cmd:");

  kiss_->written.clear();
  channel_->Write("TXDELAY 15\r");
  const auto again = Decode(kiss_->written);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].payload, std::string(1, 15));
}

TEST_F(KissChannelTest, GarbageFromTheKissTncIsHeardAsNothing) {
  channel_->Write({});
  ReadAll(*channel_);
  // No FEND at all, a bad escape, an escape at the end, a frame for another
  // port, a truncated AX.25 frame, one too long, and random bytes.
  std::string junk = "no frame here";
  junk += std::string("\xC0\x00\xDB\x41\xC0", 5);
  junk += std::string("\xC0\x00\x96\x88\xDB\xC0", 6);
  junk += std::string("\xC0\x10", 2) + std::string(20, 'x') + "\xC0";
  junk += std::string("\xC0\x00\x96\x88", 4) + "\xC0";
  junk += std::string("\xC0\x00", 2) + std::string(2000, 'A') + "\xC0";
  unsigned x = 1;
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((x = x * 69069 + 1) >> 24);
  kiss_->to_read = junk;
  EXPECT_EQ(ReadAll(*channel_), "");
  channel_->Write("MYCALL N0SKY\r");
  EXPECT_EQ(ReadAll(*channel_), "MYCALL N0SKY\r\nMYCALL was NOCALL\r\ncmd:");
}

TEST_F(KissChannelTest, AKissTncThatGoesAwayEndsTheChannelAfterWhatItSaid) {
  channel_->Write({});
  kiss_->gone = true;
  EXPECT_EQ(ReadAll(*channel_), "cmd:");
  char c;
  EXPECT_EQ(channel_->Read(&c, 1), -1);
  EXPECT_FALSE(channel_->Write("x"));
}

TEST(KissPortTest, LineOneNamesATcpAddressOrASerialDevice) {
  core::VirtualClock clock;
  core::PortSettings port;
  port.speed = "9600";
  port.parity = "N";
  port.data_bits = "8";
  port.stop_bits = "1";
  port.open_timeout = "1000";
  std::string error;

  EXPECT_TRUE(tnc::IsKissDevice("kiss:127.0.0.1:8001"));
  EXPECT_FALSE(tnc::IsKissDevice("127.0.0.1:8001"));
  port.device = "KISS:";
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_NE(error.find("names no KISS TNC"), std::string::npos) << error;

  // Nobody listens on port 1: the reason names the KISS TNC, once (the
  // terminal names its address above it).
  port.device = "KISS:127.0.0.1:1";
  error.clear();
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_EQ(error, "KISS TNC: Connection refused");

  // A pseudo-terminal stands in for a serial KISS TNC.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  port.device = std::string("KISS:") + ptsname(master);
  error.clear();
  auto channel = tnc::OpenKissChannel(clock, port, error);
  ASSERT_NE(channel, nullptr) << error;
  char buf[64];
  std::string got;
  for (int i = 0; i < 50 && got.size() < 9; ++i) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(Decode(got).size(), 3u);
  channel->Close();
  close(master);
}

}  // namespace
