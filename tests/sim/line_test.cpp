// The serial line's rate in both directions, bytes waiting while the program
// pauses, and the faults a world can put on a station's link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim_client.h"

namespace sim_test {
namespace {

// A world whose radio is far faster than the line, so the line sets the pace.
std::string FastRadioWorld(int baud) {
  // Both texts replaced are 9 characters long and must occur in kBaseWorld; otherwise find gives
  // npos and replace throws.
  std::string world(kBaseWorld);
  world.replace(world.find("baud 9600"), 9, "baud " + std::to_string(baud));
  world.replace(world.find("rate 1200"), 9, "rate 1000000");
  return world;
}

std::string Pattern(std::size_t size) {
  std::string data;
  // 7 and 256 share no factor, so every byte value occurs once in each 256 bytes. The first is 3,
  // which is Ctrl-C.
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

class LineRateTest : public ::testing::TestWithParam<int> {};

TEST_P(LineRateTest, TenKilobytesTakeTenBitsAByteBothWays) {
  const int baud = GetParam();
  const std::size_t size = 10240;
  // Measured from the first byte to the last, hence size - 1 gaps of ten bits: 10239 * 10 / 9600
  // is about 10.7 s, and at 1200 baud about 85.3 s.
  const double expected = (size - 1) * 10.0 / baud;
  SimClient client({}, FastRadioWorld(baud));
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Transparent();

  const std::string data = Pattern(size);  // Ctrl-C bytes inside data stay data
  client.probe->link->Send(data);
  client.Run(expected + 1, 0.001);
  // Comparing inside ASSERT_TRUE prints only the count on a failure, not ten kilobytes of binary
  // data.
  ASSERT_TRUE(client.received == data) << client.received.size() << " bytes came";
  const double down = client.arrivals.back() - client.arrivals.front();
  EXPECT_NEAR(down, expected, expected * 0.02) << "TNC to terminal";

  client.Send(data);
  client.Run(expected + 1, 0.01);
  ASSERT_TRUE(client.probe->received == data) << client.probe->received.size() << " bytes came";
  const double up = client.probe->last_data - client.probe->first_data;
  EXPECT_NEAR(up, expected, expected * 0.02) << "terminal to TNC";
}

INSTANTIATE_TEST_SUITE_P(Line, LineRateTest, ::testing::Values(9600, 1200));

TEST(Line, WhatArrivesDuringAPauseWaitsToBeRead) {
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  client.probe->link->Send("sent while the program sleeps\r");
  client.clock.Advance(30);  // nothing reads meanwhile
  char buf[256];
  const long n = client.channel->Read(buf, sizeof buf);
  // The LF is added after the CR because this client was not put in transparent mode.
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "sent while the program sleeps\r\n");
  EXPECT_EQ(client.channel->Read(buf, sizeof buf), 0);
}

TEST(Line, ClosedChannelRefusesBothWays) {
  SimClient client;
  client.channel->Close();
  char buf[8];
  EXPECT_FALSE(client.channel->Write("mycall\r"));
  // -1 marks a closed channel, unlike the 0 an open one gives when nothing is waiting.
  EXPECT_EQ(client.channel->Read(buf, sizeof buf), -1);
}

struct DropCase {
  const char* name;
  bool newmode;
  std::string report;
};

// GoogleTest finds this function by the argument's type and prints the case by its name instead of
// its raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.name;
}

class DropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropTest, LinkFailsAfterSoManyBytesAndTheTncGivesUp) {
  const DropCase& c = GetParam();
  SimClient client(std::string("drop_after 300\n[tnc]\nnewmode ") + (c.newmode ? "on" : "off"));
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Transparent();
  const std::string data = Pattern(1000);
  client.probe->link->Send(data);
  client.Run(7.5);  // frack 2, retry 3: the TNC tries 8 s before it gives up
  EXPECT_EQ(client.Take(), data.substr(0, 300));
  // The station's side learns of the loss while the TNC is still retrying, so this is counted
  // before the terminal sees any report.
  EXPECT_EQ(client.probe->disconnects, 1);
  // Goes past the 8 s, a first try and three retries of 2 s each, so the report must now be there.
  client.Run(1);
  EXPECT_EQ(client.Take(), c.report);
}

// In transparent mode nothing is added to a CR; NEWMODE takes the TNC back to
// command mode first.
const DropCase kDrops[] = {
    {"StaysTransparent", false, "*** retry count exceeded\r*** DISCONNECTED\r"},
    {"Newmode", true, "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
};

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Line, DropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return info.param.name; });

std::string Corrupted(unsigned seed, const std::string& data) {
  // Each call builds a new world, so equal seeds start from the same state and can be compared.
  SimClient client("corrupt 0.05\ncorrupt_seed " + std::to_string(seed) + "\n");
  // An empty result then fails the caller's size check.
  if (!client.Connect("PROBE")) return {};
  client.Transparent();
  client.probe->link->Send(data);
  client.Run(30);
  return client.Take();
}

TEST(Line, CorruptionIsSeededAndRepeatable) {
  const std::string data = Pattern(2000);
  const std::string first = Corrupted(7, data);
  // Corruption changes bytes but neither adds nor drops any. The loop below also relies on equal
  // sizes for its index.
  ASSERT_EQ(first.size(), data.size());
  int changed = 0;
  for (std::size_t i = 0; i < data.size(); ++i) changed += first[i] != data[i];
  EXPECT_GT(changed, 50);  // about 100 of 2000 at 5 %
  EXPECT_LT(changed, 160);
  EXPECT_EQ(Corrupted(7, data), first);
  EXPECT_NE(Corrupted(8, data), first);
}

TEST(Line, ExtraBytesFollowEveryNthSend) {
  // The doubled backslashes leave the escapes as text for the world's parser, which turns them
  // into three bytes.
  SimClient client("extra_bytes \\x00\\r\\xff\nextra_every 2\n");
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Transparent();
  for (const char* frame : {"A", "B", "C", "D", "E"}) client.probe->link->Send(frame);
  client.Run(2);
  // The extra bytes follow B and D, but not E, the fifth send: 5 + 5 + 1 = 11 bytes. The length is
  // given because a 0 byte would end the string early, and the literal is split because C and E
  // would be read as further hex digits after \xff.
  EXPECT_EQ(client.Take(), std::string("AB\0\r\xff"
                                       "CD\0\r\xff"
                                       "E",
                                       11));
}

}  // namespace
}  // namespace sim_test
