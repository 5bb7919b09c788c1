// The receive path: bytes from the TNC to rows of the receive area, slots of
// the review ring, the link state and the cues.
#include <string>
#include <vector>

#include "core/review_ring.h"
#include "support/fake_printer.h"
#include "terminal_fixture.h"

namespace window_tests {
namespace {

// One row of the table. Empty rows or slots mean that they are not checked, since the test loops
// over what is given; link_state and cues are compared in every case, so empty cues mean silence.
struct ReceiveCase {
  const char* what;
  // A std::string and not a C string, so that a case can hold a zero byte.
  std::string bytes;
  // The bottom rows of the area, the last being the row being filled.
  std::vector<std::string> rows;
  // The ring from the slot being filled backwards.
  std::vector<std::string> slots;
  int link_state;
  std::vector<std::string> cues;
  // GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
  // its raw contents.
  friend void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.what; }
};

std::string Times(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

class ReceiveTableTest : public TerminalTest, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(ReceiveTableTest, BytesBecomeRowsRingSlotsAndLinkState) {
  const ReceiveCase& c = GetParam();
  Open();
  Receive(c.bytes);
  const int n = static_cast<int>(c.rows.size());
  // The list ends at row 17, the bottom of the area: with two rows it covers 16 and 17.
  for (int i = 0; i < n; ++i) EXPECT_EQ(Row(18 - n + i), c.rows[static_cast<std::size_t>(i)]) << i;
  for (std::size_t i = 0; i < c.slots.size(); ++i)
    EXPECT_EQ(Slot(static_cast<int>(i)), c.slots[i]) << "slot back " << i;
  EXPECT_EQ(app_.LinkState, c.link_state);
  EXPECT_EQ(Cues(), c.cues);
}

const std::string k80 = Times(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Receive, ReceiveTableTest,
    ::testing::Values(
        ReceiveCase{"backspace", "ab\bc\r", {"ac", ""}, {"", "ac"}, 0, {}},
        ReceiveCase{"wrap at 80",
                    Times(85, 'y'),
                    {Times(80, 'y'), "yyyyy"},
                    {"yyyyy", Times(80, 'y')},
                    0,
                    {}},
        ReceiveCase{
            "80 and CR leave one empty row", k80 + "\r", {k80, "", ""}, {"", "", k80}, 0, {}},
        ReceiveCase{"a continuation wraps too",
                    Times(165, 'z'),
                    {Times(80, 'z'), Times(80, 'z'), "zzzzz"},
                    {"zzzzz"},
                    0,
                    {}},
        ReceiveCase{"backspace makes room on a full row",
                    k80 + "\bQ",
                    {Times(79, 'x') + "Q"},
                    {Times(79, 'x') + "Q"},
                    0,
                    {}},
        ReceiveCase{
            "CR LF ends the line once", "one\r\ntwo", {"one", "two"}, {"two", "one"}, 0, {}},
        ReceiveCase{"LF alone is never shown", "one\ntwo", {"onetwo"}, {"onetwo"}, 0, {}},
        ReceiveCase{"tab and bell are shifted by 32", "a\tb\ac", {"a)b'c"}, {}, 0, {"CONTROLG"}},
        ReceiveCase{"control codes shifted, blank and high bytes kept",
                    std::string("\x01\x1f\x00 \xb3\xff", 6),
                    {"!? \x20\xb3\xff"},
                    {},
                    0,
                    {}},
        ReceiveCase{"backspaces on an empty row", "\b\b\bq", {"q"}, {"q"}, 0, {}},
        ReceiveCase{"connect report",
                    "*** CONNECTED to N0BBS-1\r",
                    {"*** CONNECTED to N0BBS-1", ""},
                    {},
                    1,
                    {"C"}},
        ReceiveCase{"connect report after the TNC's prompt",
                    "cmd:*** CONNECTED to N0BBS-1\r",
                    {},
                    {},
                    1,
                    {"C"}},
        ReceiveCase{"connect report at position 18",
                    Times(18, '.') + "*** CONNECTED to X\r",
                    {},
                    {},
                    1,
                    {"C"}},
        ReceiveCase{"connect report at position 19 is text",
                    Times(19, '.') + "*** CONNECTED to X\r",
                    {},
                    {},
                    0,
                    {}},
        ReceiveCase{"connect report without its line end", "*** CONNECTED to X", {}, {}, 0, {}},
        ReceiveCase{"reports are case-sensitive", "*** connected to X\r", {}, {}, 0, {}},
        ReceiveCase{"connect, then disconnect",
                    "*** CONNECTED to X\r\n*** DISCONNECTED\r\n",
                    {},
                    {},
                    0,
                    {"C", "D"}},
        // A TNC2's monitor writes a frame heard with its header on the row.
        ReceiveCase{"a report in a frame heard is the station's text",
                    "N0ABC>CQ,RELAY*:*** CONNECTED to N0XYZ\r\n"
                    "cmd:N0ABC-7>N0XYZ <UI>: *** CONNECTED to N0ABC-7\r\n",
                    {},
                    {},
                    0,
                    {}},
        // A TNC2 marks nothing after the header: its own words may follow.
        ReceiveCase{"a report on the rows after a TNC2's header is the TNC's",
                    "N0BBS>N0SKY <C>\r\n*** CONNECTED to N0BBS\r\nN0ABC>CQ:\r\n"
                    "*** DISCONNECTED\r\n",
                    {},
                    {},
                    0,
                    {"C", "D"}},
        ReceiveCase{"a report after a BBS's prompt on the row",
                    "*** CONNECTED to N0BBS\r\nN0BBS>*** DISCONNECTED\r\n",
                    {},
                    {},
                    0,
                    {"C", "D"}}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

using ReceivePathTest = TerminalTest;

TEST_F(ReceivePathTest, TheFirstRowsEnterAtTheBottomAboveFreeSlots) {
  Open();
  EXPECT_EQ(app_.LineBufferPos, 18);
  Receive("first\r\nsecond");
  EXPECT_EQ(Row(16), "first");
  EXPECT_EQ(Row(17), "second");
  EXPECT_EQ(app_.LineBuffer[18], "first");
  EXPECT_EQ(app_.LineBuffer[19], "second");
  // A free slot holds one blank, which tells it from the empty string of a row not yet filled.
  EXPECT_EQ(app_.LineBuffer[1], " ");  // free
  EXPECT_EQ(app_.LineBuffer[0], " ");
}

TEST_F(ReceivePathTest, After181LinesTheRingHasWrapped) {
  Open();
  std::string text;
  for (int i = 1; i <= 181; ++i) text += "line " + std::to_string(i) + "\r\n";
  Receive(text);
  // 181 lines from slot 18 on: line 163 reached slot 180, line 164 slot 1.
  EXPECT_EQ(app_.LineBuffer[180], "line 163");
  EXPECT_EQ(app_.LineBuffer[1], "line 164");
  EXPECT_EQ(app_.LineBuffer[17], "line 180");
  EXPECT_EQ(app_.LineBufferPos, 19);
  EXPECT_EQ(Row(16), "line 181");
}

// The download job writes its calls into the ring while the terminal rests:
// its rows stand as the terminal would have made them (a row wraps after 80
// columns, a control character shows 32 above), after the row the terminal
// had begun, and the terminal goes on in a row of its own below them.
TEST_F(ReceivePathTest, RowsAnotherPutInTheRingStayWhole) {
  Open();
  Receive("cmd:");
  {
    core::ReviewWriter job(app_);
    job.Add("*** CONNECTED to N0BBS-1\r\n" + std::string(85, 'x'));
    job.Add("\r\n\x07tone\bs\r\nhalf");
  }
  Receive("next\r\n");
  std::vector<std::string> ring;
  for (int back = 7; back >= 1; --back) ring.push_back(Slot(back));
  EXPECT_EQ(ring, (std::vector<std::string>{"cmd:", "*** CONNECTED to N0BBS-1",
                                            std::string(80, 'x'), "xxxxx", "'tons", "half",
                                            "next"}));
  EXPECT_EQ(Slot(0), "");
  EXPECT_EQ(Row(15), "cmd:");
  EXPECT_EQ(Row(16), "next");
}

// What the job writes into the ring is what the terminal would have made of
// the same reads, row for row, in each character set: a row of 80 and a CR
// leave their empty row, a character of several bytes takes one column (also
// split across two reads) and goes back whole with a backspace.
TEST_F(ReceivePathTest, TheJobsRowsAreTheTerminalsRows) {
  std::string e_acute_80;
  for (int i = 0; i < 80; ++i) e_acute_80 += "\xC3\xA9";
  const struct {
    const char* line20;
    std::vector<std::string> reads;
  } cases[] = {
      {"NOT", {std::string(80, 'x') + "\r\n", "\x07tone\bs\r\n", std::string(85, 'y'), "\r\n"}},
      {"ISO-8859-1", {"caf\xE9\x82\r\n", std::string(81, '\xE9') + "\r\n"}},
      {"UTF-8",
       {e_acute_80 + "Z\r\n", "ab\xC3\xA9\b" "c\r\n", "caf\xC3", "\xA9|\xFF|\r\n",
        "\xE2\x82\xAC\b\b\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line20);
    WriteSettings({{20, c.line20}});
    Open();
    const int start = app_.LineBufferPos;
    for (const std::string& read : c.reads) Receive(read);
    auto rows_from = [this](int first) {
      std::vector<std::string> rows;
      for (int slot = first; slot != app_.LineBufferPos; ++slot)
        rows.push_back(app_.LineBuffer[static_cast<std::size_t>(slot)]);
      return rows;
    };
    const int after_terminal = app_.LineBufferPos;
    const std::vector<std::string> terminal = rows_from(start);
    {
      core::ReviewWriter job(app_);
      for (const std::string& read : c.reads) job.Add(read);
    }
    EXPECT_EQ(rows_from(after_terminal), terminal);
  }
}

TEST_F(ReceivePathTest, LabelsFollowTheLink) {
  Open();
  EXPECT_EQ(Colour("ConLabel"), ui::kRed);
  EXPECT_EQ(Colour("MHLabel"), ui::kRed);
  EXPECT_EQ(Colour("KissLabel"), ui::kYellow);
  // While the link is up the two grey labels are the ones that just beep when clicked.
  Receive("*** CONNECTED to N0BBS-1\r\n");
  EXPECT_EQ(Colour("ConLabel"), ui::kBlue);
  EXPECT_EQ(Colour("MHLabel"), ui::kGrey);
  EXPECT_EQ(Colour("KissLabel"), ui::kGrey);
  Receive("*** DISCONNECTED\r\n");
  EXPECT_EQ(Colour("ConLabel"), ui::kRed);
  EXPECT_EQ(Colour("KissLabel"), ui::kYellow);
  EXPECT_EQ(driver_.Caption("Skterm", "PortSetLabel"), "PWD File");
}

// A connect through A, B and C: the connect list has sent the first hop.
TEST_F(ReceivePathTest, AMultiHopConnectSendsEachHopAfterASecond) {
  Open();
  // ConnectPath holds the hops still to be sent, with "/" between them, and ConnectPending is 1
  // while the chain has more to send.
  app_.ConnectPath = "B/C";
  app_.ConnectPending = 1;
  Sent();
  ports_->writes.clear();
  Receive("*** CONNECTED to A\r\n");
  // at() throws if nothing was written, where [] would read past the end.
  const double at = ports_->writes.at(0).first;
  EXPECT_EQ(Sent(), "C B\r");
  // The second after the hop, then the tenth that follows the connect cue.
  EXPECT_NEAR(clock_.Now() - at, 1.0 + 0.1, 1e-9);
  EXPECT_EQ(app_.ConnectPending, 1);
  EXPECT_EQ(app_.ConnectPath, "C");
  EXPECT_EQ(Colour("ConLabel"), ui::kBlue);
  Receive("A} Connected to B\r\n");
  EXPECT_EQ(Sent(), "C C\r");
  // The chain ends as the last hop is sent, not when it is answered, so the report from B below
  // sends nothing more.
  EXPECT_EQ(app_.ConnectPending, 0);
  Receive("B} Connected to C\r\n");
  EXPECT_EQ(Sent(), "");
}

TEST_F(ReceivePathTest, EachFailureWordEndsTheChain) {
  Open();
  for (const char* reply : {"A} Busy from B", "A} FAILURE with B", "*** retry count exceeded",
                            "*** DISCONNECTED", "A} Invalid callsign"}) {
    SCOPED_TRACE(reply);
    // Set afresh in each round, because the reply before has cleared the path and the flag.
    app_.ConnectPath = "B/C";
    app_.ConnectPending = 1;
    app_.LinkState = core::kLinkDown;
    Sent();
    Receive(std::string(reply) + "\r\n");
    EXPECT_EQ(app_.ConnectPending, 0);
    EXPECT_EQ(app_.ConnectPath, "");
    EXPECT_EQ(Sent(), "");
  }
}

TEST_F(ReceivePathTest, PrinterEchoGetsTextAndLineEndsButNoControlCodes) {
  auto log = std::make_shared<testing_support::PrinterLog>();
  app_.printer.SetFactory(testing_support::FakePrinter(log));
  Open();
  // Turned on by the flag and not by PrtLabel, so the job begins with the text itself; an echo
  // started by a click begins with a zero byte. The bell and \x01 are left out of the print,
  // though the screen shows them shifted.
  app_.PrinterFree = 0;
  Receive("ok\r\n\a\x01\xb3");
  ASSERT_EQ(log->jobs.size(), 1u);
  EXPECT_EQ(log->jobs[0].bytes, "ok\r\n\xb3");
}

TEST_F(ReceivePathTest, ABellFloodAndAMegabyteWithoutLineEndStayBounded) {
  Open();
  Receive(Times(20000, '\a'));
  EXPECT_EQ(Cues(), std::vector<std::string>{"CONTROLG"});  // one cue, not 20000 seconds of them
  EXPECT_EQ(Row(17), Times(80, '\''));  // 250 full rows; the next byte starts a row
  std::string mb(1 << 20, 'm');
  // Put in directly and given a whole second, because Receive waits just 0.06 s.
  ports_->incoming = mb;
  driver_.Wait(1.0);  // a slice a tick
  EXPECT_EQ(ports_->incoming, "");
  // 1048576 = 13107 * 80 + 16, so the bottom row holds 16 characters. The first m starts a new
  // row, because the bells before it filled theirs exactly.
  EXPECT_EQ(Row(17).size(), (std::size_t{1} << 20) % 80);
  EXPECT_EQ(Row(16), Times(80, 'm'));
  for (const auto& slot : app_.LineBuffer) EXPECT_LE(slot.size(), 80u);
}

TEST_F(ReceivePathTest, APortThatGoesAwayShowsThePanelAndTryAgainKeepsTheScreen) {
  Open();
  Receive("kept line\r\n");
  ports_->gone = true;
  driver_.Wait(1.0);
  EXPECT_TRUE(driver_.Visible("Skterm", "Comerror"));
  EXPECT_TRUE(driver_.Visible("Skterm", "ComTryCMD"));
  EXPECT_EQ(driver_.Caption("Skterm", "Comerror"),
            "\r  Communication Port ERROR: COM1:\r  The port went away.");
  EXPECT_EQ(app_.tnc.ComOpenFailed, 1);
  ports_->gone = false;
  ASSERT_TRUE(driver_.Click("Skterm", "ComTryCMD"));
  driver_.Tick();
  EXPECT_FALSE(driver_.Visible("Skterm", "Comerror"));
  EXPECT_EQ(Row(16), "kept line");
  Receive("more\r\n");
  EXPECT_EQ(Row(15), "kept line");
  EXPECT_EQ(Row(16), "more");
}

// A port lost while a window stands over the terminal: the panel comes up
// behind the window, which keeps the keyboard (the terminal's focus moves to
// "Try  again" without bringing the terminal forward); once the window has
// closed, the keys reach "Try  again". The FILES dialog, the help over it
// (closed first), and the transfer window of a YD that timed out after the
// port had gone.
TEST_F(ReceivePathTest, APortLostUnderAWindowLeavesItTheKeyboardUntilItCloses) {
  struct Case {
    const char* what;
    bool connect_and_download;
    std::vector<std::pair<const char*, const char*>> opened;  // form, control clicked to open it
    std::vector<std::pair<const char*, const char*>> closes;  // form, control, front first
  };
  const std::vector<Case> cases = {
      {"FILES", false, {{"Skterm", "FilesLabel"}}, {{"SkDOWN", "DownQuitCMD"}}},
      {"help over FILES",
       false,
       {{"Skterm", "FilesLabel"}, {"SkDOWN", nullptr}},
       {{"Skhelp", nullptr}, {"SkDOWN", "DownQuitCMD"}}},
      {"a YD's window", true, {}, {{"Skdown2", "D2QuitCMD"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ports_->gone = false;
    if (!ui_.IsLoaded("Skterm")) {
      Open();
    } else {
      ASSERT_TRUE(driver_.Click("Skterm", "ComTryCMD"));
      driver_.Tick();
      ASSERT_EQ(app_.tnc.ComOpenFailed, 0);
    }
    for (const auto& [form, control] : c.opened) {
      EXPECT_TRUE(driver_.Visible(form));
      if (control) {
        ASSERT_TRUE(driver_.Click(form, control));
      } else {
        ASSERT_TRUE(ui_.on_function_key(1));  // F1 on the form in front
      }
    }
    if (c.connect_and_download) {
      Receive("*** CONNECTED to N0BBS-1\r\n");
      ASSERT_TRUE(driver_.Click("Skterm", "FilesLabel"));
      ASSERT_TRUE(driver_.Click("SkDOWN", "RXDownOpt"));
      ASSERT_TRUE(driver_.Select("SkDOWN", "ModeList", 3));
      ASSERT_TRUE(driver_.Click("SkDOWN", "DownOKCMD"));
      ASSERT_TRUE(driver_.Type("Skdown2", "D2RemFileText", "A.BIN"));
      ASSERT_TRUE(driver_.Type("Skdown2", "D2LocFileText", "a.bin"));
      ASSERT_TRUE(driver_.Click("Skdown2", "D2GObyCMD"));
    }
    ports_->gone = true;
    driver_.Wait(c.connect_and_download ? app_.settings.YappTimeout + 20 : 1.0, 50);
    EXPECT_TRUE(driver_.Visible("Skterm", "Comerror"));
    EXPECT_EQ(ui_.form("Skterm").focus(), &ui_.form("Skterm").control("ComTryCMD"));
    for (const auto& [form, control] : c.closes) {
      EXPECT_EQ(ui_.active_form(), &ui_.form(form));
      if (control) {
        ASSERT_TRUE(driver_.Click(form, control));
      } else {
        ASSERT_TRUE(driver_.Escape(form));
      }
      driver_.Tick();
      EXPECT_FALSE(driver_.Visible(form));
    }
    EXPECT_EQ(ui_.active_form(), &ui_.form("Skterm"));
    EXPECT_EQ(ui_.form("Skterm").focus(), &ui_.form("Skterm").control("ComTryCMD"));
    EXPECT_TRUE(driver_.Visible("Skterm", "Comerror"));
  }
}

// A port lost while a link was up: no link is shown any more, so Set Com
// opens its dialog; a line typed meanwhile stays in the typing line, and the
// panel stays, until the port is back.
TEST_F(ReceivePathTest, APortLostDuringALinkLeavesNoLinkShownAndThePanelUp) {
  Open();
  Receive("*** CONNECTED to N0BBS-1\r\n");
  ASSERT_EQ(app_.LinkState, core::kLinkUp);
  ports_->gone = true;
  driver_.Wait(1.0);
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  EXPECT_EQ(Colour("ConLabel"), ui::kRed);
  EXPECT_EQ(ui_.form("Skterm").focus(), &ui_.form("Skterm").control("ComTryCMD"));

  // Counted from here, so that beeps from the steps above do not matter.
  const int beeps = ui_.beeps();
  TypeLine("hello");
  EXPECT_EQ(ui_.beeps(), beeps + 1);
  EXPECT_EQ(Get<ui::TextBox>("Skterm", "AreaTX").text(), "hello");
  // Row 3 is where a sent line would appear; it stays empty, as the line was not sent.
  EXPECT_EQ(core::TrimRight(driver_.PictureRow("Skterm", "AreaTXBuf", 3)), "");
  EXPECT_TRUE(driver_.Visible("Skterm", "Comerror"));

  ASSERT_TRUE(driver_.Click("Skterm", "ComSetCMD"));
  // Still the one beep from Enter: with the link down, Set Com opens its dialog without a beep.
  EXPECT_EQ(ui_.beeps(), beeps + 1);
  EXPECT_TRUE(driver_.Visible("SkCom"));
}

}  // namespace
}  // namespace window_tests
