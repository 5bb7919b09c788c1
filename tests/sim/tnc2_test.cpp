// The TNC as the terminal meets it: command mode, converse mode, transparent
// mode with its guard-time escape, and the connect and disconnect reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/text.h"
#include "sim_client.h"

namespace sim_test {
namespace {

struct CommandCase {
  const char* name;
  std::vector<std::string> before;  // lines typed first; their answers are not checked
  std::string typed;                // bytes sent, CR included
  std::string expected;             // everything the TNC sends back
};

// GoogleTest finds this by argument type and shows the name in its messages in place of a dump of
// the struct's bytes. The other case types have one for the same reason.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandModeTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandModeTest, AnswersAsATnc2) {
  const CommandCase& c = GetParam();
  SimClient client;
  for (const std::string& line : c.before) client.Type(line);
  // The answers to the setup lines are waited for and dropped, so the comparison below sees only
  // what c.typed brings.
  client.Run(1);
  client.Take();
  client.Send(c.typed);
  client.Run(1);
  EXPECT_EQ(client.Take(), c.expected);
}

// With the defaults, a typed CR is echoed as CR LF, then comes the answer and a new "cmd:".
// Setting a value reports the old one with "was"; asking shows the present one. For Backspace,
// "myx\bcall" is echoed with "\b \b", which wipes the x, and is then read as "mycall". In Heard,
// "heard 3" and "heard 5" of the base world become 07:57:00 and 07:55:00, minutes before 08:00:00,
// and stations with "heard never" are not listed.
const CommandCase kCommands[] = {
    {"Mycall", {}, "mycall\r", "mycall\r\nMYCALL N0SKY\r\ncmd:"},
    {"MycallSet", {}, "MY n1abc-5\r", "MY n1abc-5\r\nMYCALL was N0SKY\r\ncmd:"},
    {"MycallKept", {"MY n1abc-5"}, "mycall\r", "mycall\r\nMYCALL N1ABC-5\r\ncmd:"},
    {"MycallBad", {}, "mycall n1abcdefg\r", "mycall n1abcdefg\r\n?bad\r\ncmd:"},
    {"Unknown", {}, "xyzzy\r", "xyzzy\r\n?EH\r\ncmd:"},
    {"LongerThanTheWord", {}, "disconnectx\r", "disconnectx\r\n?EH\r\ncmd:"},
    {"EmptyLine", {}, "\r", "\r\ncmd:"},
    {"DisconnectIdle", {}, "d\r", "d\r\nNot while disconnected\r\ncmd:"},
    {"DisconnectWhole", {}, "DISCONNECT\r", "DISCONNECT\r\nNot while disconnected\r\ncmd:"},
    {"LinkState", {}, "c\r", "c\r\nLink state is: DISCONNECTED\r\ncmd:"},
    {"ViaWithoutDigi", {}, "c probe v\r", "c probe v\r\n?bad\r\ncmd:"},
    {"ViaMisspelt", {}, "c probe x relay-1\r", "c probe x relay-1\r\n?bad\r\ncmd:"},
    {"BadCall", {}, "connect pro_be\r", "connect pro_be\r\n?bad\r\ncmd:"},
    {"NineDigis",
     {},
     "c probe v a,b,c,d,e,f,g,h,i\r",
     "c probe v a,b,c,d,e,f,g,h,i\r\n?too many\r\ncmd:"},
    {"Abbreviated", {}, "ec\r", "ec\r\nECHO ON\r\ncmd:"},
    {"FlagSet", {}, "8bitconv on\r", "8bitconv on\r\n8BITCONV was OFF\r\ncmd:"},
    {"FlagKept", {"8 on"}, "8\r", "8\r\n8BITCONV ON\r\ncmd:"},
    {"FlagYes", {}, "NEWM yes\r", "NEWM yes\r\nNEWMODE was OFF\r\ncmd:"},
    {"FlagBad", {}, "echo maybe\r", "echo maybe\r\n?bad\r\ncmd:"},
    {"NumberRange", {}, "paclen 300\r", "paclen 300\r\n?range\r\ncmd:"},
    {"NumberBad", {}, "frack x\r", "frack x\r\n?bad\r\ncmd:"},
    {"NumberSet", {"retry 5"}, "retry\r", "retry\r\nRETRY 5\r\ncmd:"},
    {"Heard", {}, "mh\r", "mh\r\nRELAY-1   07:57:00\r\nHILL-2    07:55:00\r\ncmd:"},
    {"KissExitBytesAreHarmless",
     {},
     "\xFF\xC0\xFF\xC0\x03\x03mycall\r",
     "mycall\r\nMYCALL N0SKY\r\ncmd:"},
    {"Backspace", {}, "myx\bcall\r", "myx\b \bcall\r\nMYCALL N0SKY\r\ncmd:"},
    {"CancelLine", {}, "junk\x18mycall\r", "junk\\\r\nmycall\r\nMYCALL N0SKY\r\ncmd:"},
    {"EchoOff", {"echo off"}, "mycall\r", "MYCALL N0SKY\r\ncmd:"},
    {"AutolfOff", {"autolf off"}, "mycall\r", "mycall\rMYCALL N0SKY\rcmd:"},
    {"BothOff", {"autolf off", "echo off"}, "mycall\r", "MYCALL N0SKY\rcmd:"},
};

// The names become part of the test names, so within a table each must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tnc2, CommandModeTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return info.param.name; });

// What the terminal sees and what the station gets are checked apart, because editing, echo and
// line feeds make them differ.
struct ConverseCase {
  const char* name;
  std::vector<std::string> settings;
  std::string typed;
  std::string echoed;
  std::string at_station;
};

void PrintTo(const ConverseCase& c, std::ostream* os) {
  *os << c.name;
}

class ConverseModeTest : public ::testing::TestWithParam<ConverseCase> {};

TEST_P(ConverseModeTest, EditsAndSendsLines) {
  const ConverseCase& c = GetParam();
  SimClient client;
  // Settings have to be typed before the connection, since a line typed after it is text for the
  // station. Connect() also takes away their answers.
  for (const std::string& line : c.settings) client.Type(line);
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Send(c.typed);
  client.Run(1);
  EXPECT_EQ(client.Take(), c.echoed);
  EXPECT_EQ(client.probe->received, c.at_station);
}

// The echo shows each editing step, while the station gets only the finished line, ending in CR
// without LF. EightBitStripped: 0xE9 loses its top bit and becomes 0x69, an "i". PassNextByte:
// 0x16 is itself neither echoed nor sent, but makes the Ctrl-C after it data. FullPacketWithoutCr:
// of 130 bytes the first 128, one paclen, go out without a CR and two stay behind. Some literals
// are split because a hex escape would swallow a following "d" or "b" as another digit.
const ConverseCase kConverse[] = {
    {"Line", {}, "hello\r", "hello\r\n", "hello\r"},
    {"Backspace", {}, "hellp\bo\r", "hellp\b \bo\r\n", "hello\r"},
    {"Delete", {}, "ab\x7f\r", "ab\b \b\r\n", "a\r"},
    {"CancelLine",
     {},
     "abc\x18"
     "def\r",
     "abc\\\r\ndef\r\n",
     "def\r"},
    {"PassNextByte", {}, "\x16\x03x\r", "\x03x\r\n", "\x03x\r"},
    {"CtrlZIsData",
     {},
     "a\x1a"
     "b\r",
     "a\x1a"
     "b\r\n",
     "a\x1a"
     "b\r"},
    {"EightBitStripped", {}, "\xe9t\xe9\r", "iti\r\n", "iti\r"},
    {"EightBitKept", {"8bitconv on"}, "\xe9t\xe9\r", "\xe9t\xe9\r\n", "\xe9t\xe9\r"},
    {"NoEcho", {"echo off"}, "hello\r", "", "hello\r"},
    {"CtrlCLeavesTheLine", {}, "half\x03", "half\r\ncmd:", ""},
    {"FullPacketWithoutCr",
     {},
     std::string(130, 'x'),
     std::string(130, 'x'),
     std::string(128, 'x')},
};

INSTANTIATE_TEST_SUITE_P(Tnc2, ConverseModeTest, ::testing::ValuesIn(kConverse),
                         [](const auto& info) { return info.param.name; });

TEST(Tnc2Converse, ReceivedTextGetsLineFeedsOnlyWithAutolf) {
  for (const bool autolf : {true, false}) {
    SimClient client;
    if (!autolf) client.Type("autolf off");
    ASSERT_TRUE(client.Connect("PROBE"));
    // With AUTOLF on, each CR gains a line feed and the station's own LF is kept, so the last line
    // ends in "\r\n\n". With it off the bytes arrive as sent.
    client.probe->link->Send("one\rtwo\r\n");
    client.Run(1);
    EXPECT_EQ(client.Take(), autolf ? "one\r\ntwo\r\n\n" : "one\rtwo\r\n") << autolf;
  }
}

struct ConnectCase {
  const char* name;
  std::string command;
  double after;  // seconds from the command to the report
  std::string report;
};

void PrintTo(const ConnectCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectTest, ReportsTheOutcomeInTime) {
  const ConnectCase& c = GetParam();
  SimClient client;
  client.Type(c.command);
  // The report must fall between 0.1 s before and 0.2 s after its time. Take() empties the buffer
  // in between, so the second check sees the report alone. For a silent station, four tries of 2 s
  // make 8 s; one repeater makes that (2 * 1 + 1) * 8 = 24 s.
  client.Run(c.after - 0.1);
  EXPECT_EQ(client.Take(), c.command + "\r\ncmd:") << "nothing before its time";
  client.Run(0.3);
  // Only a failed connect ends with "cmd:". A successful one is in converse mode and shows no
  // prompt.
  EXPECT_EQ(client.Take(), c.report);
}

// frack 2 and retry 3: a silent station is given up after 2 * 4 s, times
// 2n + 1 through n repeaters.
const ConnectCase kConnects[] = {
    {"Answers", "c PROBE", 1, "*** CONNECTED to PROBE\r\n"},
    {"Busy", "c n0busy", 1, "*** N0BUSY busy\r\n*** DISCONNECTED\r\ncmd:"},
    {"Silent", "c N0GONE", 8, "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
    {"NotInTheWorld", "c W1XYZ", 8, "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
    {"ThroughARepeater", "c probe v relay-1", 2, "*** CONNECTED to PROBE\r\n"},
    {"ThroughASilentRepeater", "c probe via n0gone", 24,
     "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
};

INSTANTIATE_TEST_SUITE_P(Tnc2, ConnectTest, ::testing::ValuesIn(kConnects),
                         [](const auto& info) { return info.param.name; });

TEST(Tnc2Connect, GoesToConverseModeAndTellsTheStationWhoCalls) {
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  EXPECT_EQ(client.probe->from, "N0SKY");
  client.Type("mycall");  // text now, not a command
  client.Run(1);
  EXPECT_EQ(client.Take(), "mycall\r\n");
  EXPECT_EQ(client.probe->received, "mycall\r");
  // Ctrl-C goes back to command mode but keeps the link, as the link state in the answer shows.
  client.Send("\x03");
  client.Type("c");
  client.Run(1);
  EXPECT_EQ(client.Take(), "\r\ncmd:c\r\nLink state is: CONNECTED to PROBE\r\ncmd:");
}

TEST(Tnc2Disconnect, OwnDisconnectIsReportedAndReachesTheStation) {
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Send("\x03");
  client.Type("d");
  client.Run(1);
  // In order: the answer to Ctrl-C, the echoed "d", the prompt that follows the command at once,
  // then the report when the link is down, with a prompt of its own.
  EXPECT_EQ(client.Take(), "\r\ncmd:d\r\ncmd:*** DISCONNECTED\r\ncmd:");
  EXPECT_EQ(client.probe->disconnects, 1);
}

// The terminal's "wild" disconnect: Ctrl-C three times, then "d" twice.
TEST(Tnc2Disconnect, WildSequenceReportsOnce) {
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  for (int i = 0; i < 3; ++i) {
    client.Send("\x03");
    client.Run(0.25);
  }
  client.Run(1.25);
  client.Type("d");
  client.Run(0.25);
  client.Type("d");
  client.Run(1);
  // Three Ctrl-Cs bring only one "\r\ncmd:", as the second and third find the TNC in command mode
  // already. The first "d" has taken the link down before the other comes 0.25 s later, so that
  // one gets the idle answer and no second report.
  EXPECT_EQ(client.Take(),
            "\r\ncmd:d\r\ncmd:*** DISCONNECTED\r\ncmd:d\r\nNot while disconnected\r\ncmd:");
}

// The download job's reset: three Ctrl-C 0.25 s apart, 1.25 s, then "d" twice;
// after it the job looks for "DISCONNECTED" in any case, wherever the TNC was.
TEST(Tnc2Disconnect, ResetSequenceAlwaysEndsWithDisconnected) {
  enum class From { kIdle, kConverse, kTransparent };
  for (const From from : {From::kIdle, From::kConverse, From::kTransparent}) {
    SimClient client;
    if (from != From::kIdle) {
      ASSERT_TRUE(client.Connect("PROBE"));
    }
    if (from == From::kTransparent) client.Transparent();
    // In transparent mode the first Ctrl-C counts only after a silence, which this pause provides.
    // The 1.25 s after the third is the silence that completes the escape.
    client.Run(2);
    client.Take();
    for (int i = 0; i < 3; ++i) {
      client.Send("\x03");
      client.Run(0.25);
    }
    client.Run(1.25);
    client.Type("d");
    client.Run(0.25);
    client.Type("d");
    client.Run(5);
    // From idle, the only answer is "Not while disconnected" in small letters, so the search works
    // on capitals.
    const std::string reply = core::ToUpper(client.Take());
    EXPECT_NE(reply.find("DISCONNECTED"), std::string::npos) << static_cast<int>(from) << reply;
    EXPECT_TRUE(reply.ends_with("CMD:")) << static_cast<int>(from) << reply;
    EXPECT_EQ(client.probe->received, "") << "the Ctrl-Cs are no data";
  }
}

TEST(Tnc2Disconnect, FarEndHangsUpNewmodeDecidesTheMode) {
  for (const bool newmode : {false, true}) {
    SimClient client;
    if (newmode) client.Type("newmode on");
    ASSERT_TRUE(client.Connect("PROBE"));
    client.probe->link->Disconnect();
    client.Run(1);
    // The same line tells the modes apart: a command gets an answer, converse text is merely
    // echoed.
    client.Type("mycall");
    client.Run(1);
    // NEWMODE OFF stays in converse mode, so the next line is only echoed.
    EXPECT_EQ(client.Take(), newmode ? "*** DISCONNECTED\r\ncmd:mycall\r\nMYCALL N0SKY\r\ncmd:"
                                     : "*** DISCONNECTED\r\nmycall\r\n")
        << newmode;
  }
}

TEST(Tnc2Disconnect, FaultHidesEveryDisconnectedReport) {
  // The extra text opens [tnc] a second time, which adds the key to the settings of the base
  // world.
  SimClient client("[tnc]\nfault_no_disconnected on\n");
  client.Type("d");
  client.Type("c n0busy");
  client.Run(2);
  // The fault also drops "Not while disconnected" after the first "d", leaving just the prompt.
  // The busy line still comes, but no "*** DISCONNECTED" follows it.
  EXPECT_EQ(client.Take(), "d\r\ncmd:c n0busy\r\ncmd:*** N0BUSY busy\r\ncmd:");
}

TEST(Tnc2Transparent, PassesEveryByteBothWaysUnchanged) {
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Transparent();
  std::string all;
  // All byte values take part, among them NUL, CR and a single Ctrl-C, which amid other data is no
  // escape. The 256 bytes fill two packets of 128, so no rest has to wait for PACTIME.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  client.Send(all);
  client.probe->link->Send(all);
  client.Run(3);
  EXPECT_EQ(client.probe->received, all);
  EXPECT_EQ(client.Take(), all);
}

// PACTIME: a short answer waits a second after the terminal's last byte;
// PACLEN bytes go at once; PACTIME 0 sends every byte as it comes.
TEST(Tnc2Transparent, HoldsDataUntilPaclenOrPactime) {
  struct Case {
    const char* world;
    double pactime;
  } cases[] = {{"", 1.0}, {"[tnc]\npactime 0.5\npaclen 64\n", 0.5}, {"[tnc]\npactime 0\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.world);
    SimClient client(c.world);
    ASSERT_TRUE(client.Connect("PROBE"));
    client.Transparent();
    client.Run(2);
    // Both times are kept because the cases expect different ones. With PACTIME 0 the first byte
    // leaves at once. With 1.0 the pair leaves 1 s after the second byte, 1.3 s after the first; a
    // timer that did not start again would send 0.3 s too early.
    const double first = client.clock.Now();
    client.Send("\x06");
    client.Run(0.3);
    client.Send("\x01");  // the timer starts again
    const double last = client.clock.Now();
    client.Run(3);
    EXPECT_EQ(client.probe->received, "\x06\x01");
    // Frames are on the air for a few milliseconds at the test world's rate.
    EXPECT_NEAR(client.probe->first_data, c.pactime > 0 ? last + c.pactime : first, 0.02);

    // Only the world with PACTIME 0.5 sets paclen to 64; the others keep the 128 of the base
    // world.
    const std::size_t paclen = c.pactime == 0.5 ? 64 : 128;
    client.probe->received.clear();
    // The probe notes first_data only while it is negative, so without this reset it would keep
    // the time of the earlier bytes.
    client.probe->first_data = -1;
    const std::string full(paclen, 'x');
    const double sent = client.clock.Now();
    client.Send(full + "y");
    // The wait must be shorter than the smallest PACTIME, 0.5 s, or the held "y" would arrive too.
    // It must also cover 129 bytes on the line at 960 a second, 0.13 s, and 128 on the air at 1200
    // a second, 0.11 s.
    client.Run(0.45);  // the line and the air take about a quarter of a second
    EXPECT_EQ(client.probe->received, c.pactime > 0 ? full : full + "y");
    EXPECT_LT(client.probe->first_data - sent, 0.45);
  }
}

TEST(Tnc2Connect, WithoutCmdBeforeReportTheReportStandsAlone) {
  SimClient client("[tnc]\ncmd_before_report off\n");
  client.Type("c probe");
  // The line end of the echo is part of the text waited for, so a prompt between the echo and the
  // report would make this fail.
  ASSERT_TRUE(client.RunUntil("\r\n*** CONNECTED to PROBE\r\n", 5));
  EXPECT_EQ(client.Take(), "c probe\r\n*** CONNECTED to PROBE\r\n");
  client.Send("\x03");
  client.Type("d");
  client.Run(2);
  EXPECT_EQ(client.Take(), "\r\ncmd:d\r\n*** DISCONNECTED\r\ncmd:");
}

struct GuardStep {
  double pause;  // seconds of silence before the bytes
  std::string bytes;
};

// One run of timed bytes in transparent mode, and whether it brings the TNC back to command mode.
struct GuardCase {
  const char* name;
  std::vector<GuardStep> steps;
  bool escapes;
  // What the station has received before the closing "conv" and "hi"; the bytes of a successful
  // escape are not among it.
  std::string at_station;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.name;
}

class GuardEscapeTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardEscapeTest, OnlyTheGuardedSequenceLeavesTransparentMode) {
  const GuardCase& c = GetParam();
  SimClient client;
  ASSERT_TRUE(client.Connect("PROBE"));
  client.Transparent();
  for (const GuardStep& step : c.steps) {
    // The pause comes before the bytes, so a first step of 1.5 s is the silence that opens the
    // escape.
    client.Run(step.pause);
    client.Send(step.bytes);
  }
  client.Run(2.5);  // the escape's decision, then PACTIME
  EXPECT_EQ(client.Take(), c.escapes ? "\r\ncmd:" : "");
  EXPECT_EQ(client.probe->received, c.at_station);
  // In command mode "conv" returns to converse mode; in transparent mode it is data.
  client.Type("conv");
  client.Type("hi");
  client.Run(2);
  // The mode is proved by its effect: after an escape "conv" is used up as a command and only "hi"
  // arrives, otherwise both lines do.
  EXPECT_EQ(client.probe->received, c.at_station + (c.escapes ? "hi\r" : "conv\rhi\r"));
}

// An escape is exactly three Ctrl-Cs close together, with silence before and after; anything else
// reaches the station whole. Here 0.5 s is too short to be silence and 1.2 s is enough. FourCtrlC
// fails because the fourth breaks the silence after the third, so all four are data. In
// SlowSecondThenGood the 1.2 s gap gives up the first Ctrl-C as data, and the same gap is the
// silence before the next three, so the station gets one 0x03 and the escape still works.
const GuardCase kGuards[] = {
    {"Escape", {{1.5, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}}, true, ""},
    {"EscapeInOneWrite", {{1.5, "\x03\x03\x03"}}, true, ""},
    {"CtrlCInsideData",
     {{1.5,
       "ab\x03"
       "cd"}},
     false,
     "ab\x03"
     "cd"},
    {"NoSilenceBefore",
     {{1.5, "x"}, {0.5, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}},
     false,
     "x\x03\x03\x03"},
    {"NoSilenceAfter",
     {{1.5, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}, {0.5, "y"}},
     false,
     "\x03\x03\x03y"},
    {"FourCtrlC",
     {{1.5, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}},
     false,
     "\x03\x03\x03\x03"},
    {"TwoCtrlC", {{1.5, "\x03"}, {0.25, "\x03"}}, false, "\x03\x03"},
    {"SlowSecondThenGood",
     {{1.5, "\x03"}, {1.2, "\x03"}, {0.25, "\x03"}, {0.25, "\x03"}},
     true,
     "\x03"},
};

INSTANTIATE_TEST_SUITE_P(Tnc2, GuardEscapeTest, ::testing::ValuesIn(kGuards),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sim_test
