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
#include "core/kiss_address.h"
#include "core/port_settings.h"
#include "support/far_end.h"

namespace {

// The KISS TNC's side: what the channel wrote, and bytes for it to read.
using FakeKiss = testing_support::FarEnd;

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

// Port 1 of the KISS TNC: its parameters and frames go there, and a frame
// heard on port 0 is another radio's.
TEST(KissChannelPortTest, OnePortOfTheKissTncIsUsedAndHeard) {
  core::VirtualClock clock;
  auto fake = std::make_unique<FakeKiss>();
  FakeKiss& kiss = *fake;
  tnc::KissChannel channel(clock, std::move(fake), 1);
  channel.Write("MYCALL N0SKY\rMONITOR ON\rMCON ON\rc N0BBS\r");
  const auto sent = Decode(kiss.written);
  ASSERT_EQ(sent.size(), 4u);  // TXDELAY, P, SLOTTIME and the SABM
  for (const auto& k : sent) EXPECT_EQ(k.port, 1);
  EXPECT_EQ(sent[3].command, 0);
  ReadAll(channel);

  ax25::Frame ui;
  ui.src = *ax25::ParseAddress("N0ABC");
  ui.dest = *ax25::ParseAddress("CQ");
  ui.info = "hello";
  ax25::Frame ua;
  ua.src = *ax25::ParseAddress("N0BBS");
  ua.dest = *ax25::ParseAddress("N0SKY");
  ua.type = ax25::FrameType::kUA;
  ua.command = false;
  ua.poll = true;
  kiss.to_read = ax25::KissData(ax25::EncodeFrame(ua), 0) + ax25::KissData(ax25::EncodeFrame(ui), 0);
  EXPECT_EQ(ReadAll(channel), "");
  kiss.to_read = ax25::KissData(ax25::EncodeFrame(ui), 1) + ax25::KissData(ax25::EncodeFrame(ua), 1);
  EXPECT_EQ(ReadAll(channel),
            "N0ABC>CQ <UI>:\r\nhello\r\nN0BBS>N0SKY <UA>\r\n*** CONNECTED to N0BBS\r\n");
}

TEST_F(KissChannelTest, AKissTncThatGoesAwayEndsTheChannelAfterWhatItSaid) {
  channel_->Write({});
  kiss_->gone = true;
  EXPECT_EQ(ReadAll(*channel_), "cmd:");
  char c;
  EXPECT_EQ(channel_->Read(&c, 1), -1);
  EXPECT_FALSE(channel_->Write("x"));
}

TEST(KissPortTest, LineOneNamesTheKissTncAndItsPort) {
  const struct {
    const char* line;
    const char* device;  // null: refused
    int port;
  } cases[] = {
      {"KISS:127.0.0.1:8001", "127.0.0.1:8001", 0},
      {"kiss:localhost:8001:1", "localhost:8001", 1},
      {"KISS:[::1]:8001:15", "[::1]:8001", 15},
      {"KISS:[::1]:8001", "[::1]:8001", 0},
      {"KISS:/dev/ttyUSB0", "/dev/ttyUSB0", 0},
      {"KISS:/dev/ttyUSB0:2", "/dev/ttyUSB0", 2},
      // The colons of a device's own name are no port.
      {"KISS:/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0",
       "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", 0},
      {"KISS:127.0.0.1:8001:16", nullptr, 0},
      {"KISS:127.0.0.1:8001:", nullptr, 0},
      {"KISS:127.0.0.1:8001:x", nullptr, 0},
      {"KISS:/dev/ttyUSB0:16", nullptr, 0},
      {"KISS:127.0.0.1", nullptr, 0},
      {"KISS:", nullptr, 0},
      {"KISS:/", nullptr, 0},
  };
  for (const auto& c : cases) {
    core::KissAddress a;
    const std::string problem = core::ParseKissDevice(c.line, a);
    EXPECT_EQ(problem.empty(), c.device != nullptr) << c.line << ": " << problem;
    if (c.device) {
      EXPECT_EQ(a.device, c.device) << c.line;
      EXPECT_EQ(a.port, c.port) << c.line;
    }
  }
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

  EXPECT_TRUE(core::IsKissDevice("kiss:127.0.0.1:8001"));
  EXPECT_FALSE(core::IsKissDevice("127.0.0.1:8001"));
  port.device = "KISS:";
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_NE(error.find("names no KISS TNC"), std::string::npos) << error;
  for (const char* bad : {"KISS:tnc", "KISS:/dev/ttyUSB0:x1", "KISS:host:8001:x"}) {
    port.device = bad;
    error.clear();
    EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }

  // Nobody listens on port 1: the reason names the KISS TNC, once (the
  // terminal names its address above it).
  port.device = "KISS:127.0.0.1:1";
  error.clear();
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_EQ(error, "KISS TNC: Connection refused");
  // ":N" after it names a port of the KISS TNC, not part of its address.
  port.device = "KISS:127.0.0.1:1:3";
  error.clear();
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_EQ(error, "KISS TNC: Connection refused");
  port.device = "KISS:127.0.0.1:1:16";
  error.clear();
  EXPECT_EQ(tnc::OpenKissChannel(clock, port, error), nullptr);
  EXPECT_EQ(error, "KISS:127.0.0.1:1:16: the KISS port \"16\" must be a whole number from 0 to 15");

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
