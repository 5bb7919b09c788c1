// The world file: what it sets, what it refuses and how, the built-in world,
// and the skydrift.sim the SIM: device looks for.
#include "sim/world/world_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "sim/world/sim_channel.h"
#include "sim_client.h"
#include "support/temp_dir.h"

namespace sim_test {
namespace {

// The text mixes CR LF with bare LF, puts blanks around a header, varies the case of names and
// writes flags as on, off and yes; the parser has to take them all.
TEST(WorldFile, ReadsEverySection) {
  sim::WorldConfig w;
  std::string error;
  ASSERT_TRUE(
      sim::ParseWorld("# a comment\r\n"
                      "[line]\r\n"
                      "baud 1200\r\n"
                      "  [radio]  \n"
                      "rate 120\n"
                      "paclen 64\n"
                      "frame_delay 0.2\n"
                      "[tnc]\n"
                      "mycall n1abc-3\n"
                      "echo off\n"
                      "8bitconv yes\n"
                      "retry 4\n"
                      "not_connected_text Can't DISCONNECT\n"
                      "fault_no_disconnected on\n"
                      "[Node relay-1]\n"
                      "answer busy\n"
                      "connect_delay 2.5\n"
                      "heard never\n"
                      "drop_after 500\n"
                      "corrupt 0.01\n"
                      "corrupt_seed 9\n"
                      "extra_bytes a\\tb\n"
                      "extra_every 3\n"
                      "prompt Hi there, {node}\n"
                      "[kiss]\n"
                      "bit_rate 9600\n"
                      "loss 0.05\n"
                      "corrupt 0.01\n"
                      "full_duplex on\n"
                      "maxframe 4\n",
                      w, error))
      << error;
  EXPECT_EQ(w.baud, 1200);
  EXPECT_EQ(w.radio.rate, 120);
  EXPECT_EQ(w.radio.paclen, 64);
  EXPECT_EQ(w.radio.frame_delay, 0.2);
  // Callsigns are stored in upper case, however the file writes them.
  EXPECT_EQ(w.tnc.mycall, "N1ABC-3");
  EXPECT_FALSE(w.tnc.echo);
  EXPECT_TRUE(w.tnc.eightbitconv);
  EXPECT_EQ(w.tnc.retry, 4);
  // A text value runs to the end of its line, blanks and apostrophe included.
  EXPECT_EQ(w.tnc.not_connected_text, "Can't DISCONNECT");
  EXPECT_TRUE(w.tnc.fault_no_disconnected);
  ASSERT_EQ(w.stations.size(), 1u);
  const sim::StationConfig& s = w.stations[0];
  EXPECT_EQ(s.kind, "node");
  EXPECT_EQ(s.call, "RELAY-1");
  EXPECT_EQ(s.answer, sim::Answer::kBusy);
  EXPECT_EQ(s.connect_delay, 2.5);
  // "heard never" is stored as a negative number.
  EXPECT_LT(s.heard, 0);
  EXPECT_EQ(s.faults.drop_after, 500);
  EXPECT_EQ(s.faults.corrupt, 0.01);
  EXPECT_EQ(s.faults.seed, 9u);
  // The C++ literal puts a backslash and a "t" into the world text, and the parser turns the pair
  // into one tab.
  EXPECT_EQ(s.faults.extra_bytes, "a\tb");
  EXPECT_EQ(s.faults.extra_every, 3);
  // A key that is not common to all stations is kept as text for the station's kind to check
  // later; {node} is not yet replaced here.
  EXPECT_EQ(s.options.at("prompt"), "Hi there, {node}");
  // The line of the section header, counted from 1 with the comment line included: [line] is 2,
  // [radio] 4, [tnc] 8 and [Node relay-1] 15.
  EXPECT_EQ(s.line, 15);
  EXPECT_EQ(w.kiss.bit_rate, 9600);
  EXPECT_EQ(w.kiss.loss, 0.05);
  // The same key goes where the current section says: "corrupt" under the node set that station's
  // faults, and here it sets the KISS channel.
  EXPECT_EQ(w.kiss.corrupt, 0.01);
  EXPECT_TRUE(w.kiss.full_duplex);
  EXPECT_EQ(w.kiss.maxframe, 4);
}

// One refused world text with the exact message expected. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct BadCase {
  const char* name;
  std::string text;
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BadCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadWorldTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadWorldTest, NamesTheLineAndTheFault) {
  sim::WorldConfig w;
  std::string error;
  EXPECT_FALSE(sim::ParseWorld(GetParam().text, w, error));
  EXPECT_EQ(error, GetParam().error);
}

const BadCase kBad[] = {
    {"KeyBeforeSection", "mycall N0SKY\n", "line 1: \"mycall\" comes before any [section]"},
    {"UnknownKey", "[tnc]\n\nbogus 1\n", "line 3: unknown key \"bogus\""},
    {"BadFlag", "[tnc]\necho sometimes\n", "line 2: echo: bad on/off value \"sometimes\""},
    {"BadNumber", "[line]\nbaud fast\n", "line 2: baud: bad number \"fast\" (1 to 1000000)"},
    {"NumberOutOfRange", "[tnc]\nretry 16\n", "line 2: retry: bad number \"16\""},
    {"NumberHuge", "[tnc]\nfrack 1e300\n", "line 2: frack: bad number \"1e300\""},
    {"NotANumber", "[line]\nbaud nan\n", "line 2: baud: bad number \"nan\" (1 to 1000000)"},
    {"DelayNobodyWaitsFor", "[radio]\nframe_delay 1e300\n",
     "line 2: frame_delay: bad number \"1e300\" (0 to 1000000)"},
    {"HugeDrop", "[echo A1]\ndrop_after 1e20\n",
     "line 2: drop_after: bad number \"1e20\" (0 to 1e+15)"},
    {"KissLossOverOne", "[kiss]\nloss 2\n", "line 2: loss: bad number \"2\" (0 to 1)"},
    {"KissNoCallsign", "[kiss N0SKY]\n", "line 1: [KISS] takes no callsign"},
    {"KissVersion", "[kiss]\nversion 2.1\n", "line 2: version: version is 2.0 or 2.2, not \"2.1\""},
    {"BadMycall", "[tnc]\nmycall N0_SKY\n", "line 2: mycall: bad callsign \"N0_SKY\""},
    {"UnclosedHeader", "[tnc\n", "line 1: a section header ends with \"]\""},
    {"CallOnTnc", "[tnc N0SKY]\n", "line 1: [TNC] takes no callsign"},
    {"StationWithoutCall", "[node]\n", "line 1: a station's header is [kind CALLSIGN]"},
    {"BadStationCall", "[node RELAY_1]\n", "line 1: a station's header is [kind CALLSIGN]"},
    {"SameCallTwice", "[node A1-0]\n[echo a1]\n", "line 2: A1 is already in this world"},
    {"BadAnswer", "[echo A1]\nanswer maybe\n",
     "line 2: answer: answer is yes, busy or no, not \"maybe\""},
    {"BadEscape", "[echo A1]\nextra_bytes \\q\n", "line 2: extra_bytes: bad escape in \"\\q\""},
    {"ShortHexEscape", "[echo A1]\nextra_bytes \\x4\n",
     "line 2: extra_bytes: bad escape in \"\\x4\""},
    {"CorruptAboveOne", "[echo A1]\ncorrupt 2\n",
     "line 2: corrupt: corrupt is a chance from 0 to 1"},
};

INSTANTIATE_TEST_SUITE_P(WorldFile, BadWorldTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return info.param.name; });

// Checking has two stages. ParseWorld knows only the form and the common keys, so it accepts these
// texts; World::Create knows the kinds and refuses them. An unknown kind is reported on its
// header's line, a bad key or value on its own line.
TEST(WorldFile, StationOptionsAreCheckedByTheirKind) {
  const std::pair<std::string, std::string> cases[] = {
      {"[robot A1]\n", "[robot A1] (line 1): no such kind of station"},
      {"[echo A1]\n[node B1]\nsay hi\n", "[node B1] (line 3): unknown key \"say\""},
      {"[node B1]\nfailure_time soon\n",
       "[node B1] (line 2): bad number \"soon\" for \"failure_time\""},
      {"[echo C1]\nprompt x\n", "[echo C1] (line 2): unknown key \"prompt\""},
      {"[bbs D1]\nsample_files maybe\n",
       "[bbs D1] (line 2): bad on/off value \"maybe\" for \"sample_files\""},
  };
  for (const auto& [text, expected] : cases) {
    sim::WorldConfig w;
    std::string error;
    ASSERT_TRUE(sim::ParseWorld(text, w, error)) << error;
    EXPECT_EQ(sim::World::Create(w, 0, error), nullptr) << text;
    EXPECT_EQ(error, expected);
  }
  // The BBS's own keys go to the BBS, which names what it refuses, on its line.
  sim::WorldConfig w;
  std::string error;
  ASSERT_TRUE(sim::ParseWorld("[bbs N0BBS-1]\nno_such_option 1\n", w, error));
  EXPECT_EQ(sim::World::Create(w, 0, error), nullptr);
  // Only the prefix and the key's name are checked, which leaves the BBS free to word the rest.
  EXPECT_TRUE(error.starts_with("[bbs N0BBS-1] (line 2): ")) << error;
  EXPECT_NE(error.find("no_such_option"), std::string::npos) << error;
}

TEST(WorldFile, BbsKeysReachTheBbsUnderTheSectionsCall) {
  testing_support::TempDir dir;
  // This text is appended to kBaseWorld, so the new section follows PROBE's. "welcome" without a
  // value makes the welcome empty.
  SimClient client(
      "[bbs N7BBS]\n"
      "sid [XYZ-1.0-$]\n"
      "welcome\n"
      "prompt {bbs} ready>\n"
      "files_dir files\n");
  client.Type("c n7bbs");
  ASSERT_TRUE(client.RunUntil("ready>\r\n", 10)) << client.received;
  // With the empty welcome nothing stands between the SID and the prompt, and {bbs} has become the
  // call from the section header.
  EXPECT_EQ(client.Take(), "c n7bbs\r\ncmd:*** CONNECTED to N7BBS\r\n[XYZ-1.0-$]\r\nN7BBS ready>\r\n");
}

TEST(WorldFile, UnescapesTheStrayBytes) {
  std::string bytes;
  ASSERT_TRUE(sim::Unescape("\\r\\n\\t\\\\\\x00\\xFfz", bytes));
  // The length is given because the NUL would otherwise end the string: CR, LF, tab, backslash,
  // NUL, 0xFF and "z" make 7 bytes.
  EXPECT_EQ(bytes, std::string("\r\n\t\\\0\xffz", 7));
  // In turn: a backslash with nothing after it, \x without digits, \x with a digit that is not
  // hex, and an unknown letter. Each must be refused, not passed through as text.
  for (const char* bad : {"\\", "\\x", "\\xg0", "\\a"}) EXPECT_FALSE(sim::Unescape(bad, bytes));
}

TEST(WorldFile, BuiltinWorldBuildsAndSeedsTheBbsFolder) {
  testing_support::TempDir dir;
  sim::WorldConfig w;
  std::string error;
  ASSERT_TRUE(sim::ParseWorld(sim::BuiltinWorldText(), w, error)) << error;
  // Creating the world is what writes the sample files, under the current directory, so the
  // temporary directory has to exist first.
  ASSERT_NE(sim::World::Create(w, 0, error), nullptr) << error;
  for (const char* name : {"welcome.txt", "bulletin.txt", "sample.bin"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string("bbs/files/") + name)) << name;
  // A folder that exists is left as it is.
  std::filesystem::remove("bbs/files/sample.bin");
  // The folder still exists with one file gone. If the second Create filled it again, a user's
  // deletions would be undone at each start.
  ASSERT_NE(sim::World::Create(w, 0, error), nullptr) << error;
  EXPECT_FALSE(std::filesystem::exists("bbs/files/sample.bin"));
}

// The demo's air is slower than its line; the world for measuring the line
// has the same stations and a radio a hundred times faster than the line.
TEST(WorldFile, FastRadioWorldLeavesTheLineToSetThePace) {
  sim::WorldConfig demo, fast;
  std::string error;
  ASSERT_TRUE(sim::ParseWorld(sim::BuiltinWorldText(), demo, error)) << error;
  ASSERT_TRUE(sim::ParseWorld(sim::FastRadioWorldText(), fast, error)) << error;
  // A byte takes ten bits on the serial line with its start and stop bits, so 9600 baud, for
  // example, carries 960 bytes a second. The radio rate is compared in the same unit.
  const double line_rate = demo.baud / 10;
  EXPECT_EQ(demo.radio.rate, 240);
  EXPECT_LT(demo.radio.rate, line_rate);
  EXPECT_EQ(fast.baud, demo.baud);
  EXPECT_GE(fast.radio.rate, 100 * line_rate);
  EXPECT_EQ(fast.radio.frame_delay, 0);
  ASSERT_EQ(fast.stations.size(), demo.stations.size());
  for (std::size_t i = 0; i < demo.stations.size(); ++i)
    EXPECT_EQ(fast.stations[i].call, demo.stations[i].call);
  // This changes demo in place, so it has to come after the comparisons that need the demo's own
  // rate.
  sim::MakeRadioFast(demo);
  EXPECT_EQ(demo.radio.rate, fast.radio.rate);
}

// Sends one command and returns the echo, answer and prompt as one string, or an empty string if
// nothing came. The clock is virtual: the answer becomes due because Advance moves the time on,
// not because the test waits.
std::string AskMycall(core::ByteChannel& channel, core::VirtualClock& clock) {
  channel.Write("mycall\r");
  clock.Advance(1);
  char buf[128];
  const long n = channel.Read(buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST(SimDevice, UsesSkydriftSimInAnyCaseElseTheBuiltinWorld) {
  testing_support::TempDir dir;
  core::VirtualClock clock;
  std::string error;
  // Opened while the directory has no world file, so this shows the fallback. The file is looked
  // for at each open, which lets the later calls in this test see what was written in between.
  auto builtin = sim::OpenSimChannel(clock, error);
  ASSERT_NE(builtin, nullptr) << error;
  EXPECT_EQ(AskMycall(*builtin, clock), "mycall\r\nMYCALL N0SKY\r\ncmd:");

  // The mixed case shows that the name is matched without regard to case even where the file
  // system tells cases apart. The callsign differs from the built-in N0SKY, so the answer proves
  // which world was used.
  testing_support::WriteFile("SkyDrift.SIM", "[tnc]\r\nmycall N1XYZ\r\n");
  auto from_file = sim::OpenSimChannel(clock, error);
  ASSERT_NE(from_file, nullptr) << error;
  EXPECT_EQ(AskMycall(*from_file, clock), "mycall\r\nMYCALL N1XYZ\r\ncmd:");

  testing_support::WriteFile("SkyDrift.SIM", "[tnc]\r\nmycall\r\n");
  // A file that is there but wrong is an error and does not fall back to the built-in world. The
  // message gives the file's name as spelled on disk, and a key without a value is read as an
  // empty callsign.
  EXPECT_EQ(sim::OpenSimChannel(clock, error), nullptr);
  EXPECT_EQ(error, "SkyDrift.SIM, line 2: mycall: bad callsign \"\"");
}

}  // namespace
}  // namespace sim_test
