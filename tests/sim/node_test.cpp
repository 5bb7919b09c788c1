// Nodes: the prompt, calls onwards and their reports, relaying, and hang-ups
// passed along the chain.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/md2.h"
#include "sim_client.h"
#include "support/temp_dir.h"

namespace sim_test {
namespace {

// Walks a terminal through simulated nodes: it connects to the first, tells it to call the next
// station and reads that node's report, after which bytes pass both ways until one end hangs up.
// RunUntil waits for a text in virtual time and Take hands over what has come since the last Take,
// so each expected text covers one exchange. These texts include the echo of the typed line and
// the LF added after a CR.
const std::string kRelayPrompt =
    "RELAY-1} Welcome to the RELAY-1 node. C CALL links onwards, B leaves.\r\n";
const std::string kHillPrompt =
    "HILL-2} Welcome to the HILL-2 node. C CALL links onwards, B leaves.\r\n";

TEST(Node, TwoHopsThenRelaysBothWays) {
  SimClient client;
  client.Type("c relay-1");
  ASSERT_TRUE(client.RunUntil(kRelayPrompt, 5));
  EXPECT_EQ(client.Take(), "c relay-1\r\ncmd:*** CONNECTED to RELAY-1\r\n" + kRelayPrompt);
  client.Type("C HILL-2");
  ASSERT_TRUE(client.RunUntil(kHillPrompt, 5));
  EXPECT_EQ(client.Take(), "C HILL-2\r\nRELAY-1} Connected to HILL-2\r\n" + kHillPrompt);
  client.Type("c probe");
  ASSERT_TRUE(client.RunUntil("\r\n", 1));
  ASSERT_TRUE(client.RunUntil("HILL-2} Connected to PROBE\r\n", 5));
  EXPECT_EQ(client.Take(), "c probe\r\nHILL-2} Connected to PROBE\r\n");
  // The probe sees the user's own call as the caller, not that of the node that made the last hop.
  EXPECT_EQ(client.probe->from, "N0SKY");

  client.Type("hello");
  client.probe->link->Send("back\r\xff");
  client.Run(2);
  // The LF belongs to the terminal's screen only; the far station gets the bare CR.
  EXPECT_EQ(client.probe->received, "hello\r");
  EXPECT_EQ(client.Take(), "hello\r\nback\r\n\xff");

  // The far end hangs up: both nodes pass it on and the TNC reports it.
  client.probe->link->Disconnect();
  client.Run(2);
  EXPECT_EQ(client.Take(), "*** DISCONNECTED\r\n");
}

struct HopCase {
  const char* name;
  std::string typed;
  double after;  // seconds to the report
  std::string report;
};

// Lets GoogleTest show a case by its name when a test fails.
void PrintTo(const HopCase& c, std::ostream* os) {
  *os << c.name;
}

class NodeHopTest : public ::testing::TestWithParam<HopCase> {};

TEST_P(NodeHopTest, ReportsAndStaysAtTheNode) {
  const HopCase& c = GetParam();
  SimClient client;
  ASSERT_TRUE(client.Connect("RELAY-1"));
  client.Type(c.typed);
  // Stops 0.1 s before the report is due, and the next Run ends 0.2 s after it. For the silent
  // station that means looking at 9.9 s and at 10.2 s.
  client.Run(c.after - 0.1);
  const std::string early = client.Take();
  client.Run(0.3);
  EXPECT_EQ(early + client.Take(), c.typed + "\r\n" + c.report);
  // With `after` at 0.1 the first Run lasts no time at all, so the early text is checked only for
  // the slower reports.
  if (c.after >= 1) {
    EXPECT_EQ(early, c.typed + "\r\n") << "nothing before its time";
  }
  // A failed call must leave the user linked to the node, ready for another command.
  client.Type("c probe");
  client.Run(2);
  EXPECT_EQ(client.Take(), "c probe\r\nRELAY-1} Connected to PROBE\r\n");
}

// RELAY-1 gives a silent station 10 s.
const HopCase kHops[] = {
    {"Busy", "C N0BUSY", 1, "RELAY-1} Busy from N0BUSY\r\n"},
    {"Silent", "c n0gone", 10, "RELAY-1} Failure with N0GONE\r\n"},
    {"Unknown", "c W9XYZ", 10, "RELAY-1} Failure with W9XYZ\r\n"},
    {"BadCall", "c", 0.1, "RELAY-1} Invalid callsign\r\n"},
    {"BadCommand", "hello there", 0.1, "RELAY-1} Invalid command\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Node, NodeHopTest, ::testing::ValuesIn(kHops),
                         [](const auto& info) { return info.param.name; });

TEST(Node, UserHangUpReachesTheFarEndAndEarlyTextIsKept) {
  SimClient client;
  ASSERT_TRUE(client.Connect("RELAY-1"));
  // Text typed while the call onwards is still on its way follows once it is up.
  client.Type("c probe");
  client.Type("early");
  client.Run(3);
  EXPECT_EQ(client.probe->received, "early\r");
  // Ctrl-C takes the TNC from the conversation to its command mode; without it the "d" would go to
  // the probe as text.
  client.Send("\x03");
  client.Type("d");
  client.Run(2);
  // The echo of "early" comes before the node's report because the line was typed while the call
  // was still being made.
  EXPECT_EQ(client.Take(),
            "c probe\r\nearly\r\nRELAY-1} Connected to PROBE\r\n\r\ncmd:d\r\n"
            "cmd:*** DISCONNECTED\r\ncmd:");
  EXPECT_EQ(client.probe->disconnects, 1);
}

TEST(Node, ByeAtTheNodeHangsUp) {
  SimClient client;
  ASSERT_TRUE(client.Connect("RELAY-1"));
  // The node accepts its commands in lower case too.
  client.Type("b");
  client.Run(1);
  EXPECT_EQ(client.Take(), "b\r\n*** DISCONNECTED\r\n");
}

// The built-in world end to end: two nodes, then the BBS with its MD2 login.
TEST(Node, BuiltinWorldReachesTheBbsPromptThroughTwoNodes) {
  testing_support::TempDir dir;
  SimClient client({}, sim::BuiltinWorldText());
  ASSERT_TRUE(client.Connect("RELAY-1"));
  client.Type("C HILL-2");
  ASSERT_TRUE(client.RunUntil("RELAY-1} Connected to HILL-2", 10)) << client.received;
  client.Type("C N0BBS-1");
  ASSERT_TRUE(client.RunUntil("N0BBS-1 password [", 20));
  client.Run(2);  // the rest of the challenge line
  const std::string text = client.Take();
  EXPECT_NE(text.find("HILL-2} Connected to N0BBS-1\r\n[FBB-"), std::string::npos) << text;
  // The search starts at "password" because the BBS greeting has a bracket of its own, "[FBB-",
  // earlier in the text. The ten characters after the bracket are the challenge.
  const std::string challenge = text.substr(text.find('[', text.find("password")) + 1, 10);
  // The answer is the MD2 digest of the challenge followed directly by the password; the order
  // matters.
  client.Type(core::Md2HexDigest(challenge + "LIGHTHOUSE7"));
  ASSERT_TRUE(client.RunUntil(">\r\n", 20)) << client.received;
  // Only the BBS gets this command; its hang-up must travel back through both nodes before the TNC
  // reports it.
  client.Type("B");
  ASSERT_TRUE(client.RunUntil("*** DISCONNECTED\r\n", 20)) << client.received;
}

}  // namespace
}  // namespace sim_test
