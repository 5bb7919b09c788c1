// The TNC inside the program as the terminal sees it: its command language,
// its reports and its modes, against a station of src/ax25 on the far end of
// an ideal channel, in virtual time.
#include "tnc/tnc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ax25/frame.h"
#include "ax25/monitor.h"
#include "ax25/station.h"

namespace {

using tnc::Tnc;

class TncTest : public ::testing::Test {
 protected:
  // The far end is a 2.0 station unless told: it answers the TNC's SABME with DM.
  explicit TncTest(bool set_call = true, ax25::Version peer = ax25::Version::k20)
      : peer_(*ax25::ParseAddress("N0BBS"), Speaking(peer)) {
    if (set_call) tnc_.FromTerminal("MYCALL N0SKY\r", now_);
    Settle();
    out_.clear();
  }

  static ax25::LinkSettings Speaking(ax25::Version version) {
    ax25::LinkSettings s;
    s.version = version;
    return s;
  }
  void Type(std::string_view bytes) {
    tnc_.FromTerminal(bytes, now_);
    Pump();
  }
  // Frames cross at once; time moves to the next deadline of either side,
  // for at most `seconds`.
  void Run(double seconds) {
    const double end = now_ + seconds;
    Pump();
    for (;;) {
      const double next = std::min(tnc_.NextDeadline(), peer_.NextDeadline());
      if (next > end) break;
      now_ = std::max(now_, next);
      tnc_.Tick(now_);
      peer_.Tick(now_);
      Pump();
    }
    now_ = end;
    tnc_.Tick(now_);
    Pump();
  }
  void Settle() { Run(5); }
  void Pump() {
    for (bool moved = true; moved;) {
      moved = false;
      for (std::string& f : tnc_.TakeFrames()) {
        sent_.push_back(f);
        if (!deaf_) peer_.Receive(Repeated(f), now_);
        moved = true;
      }
      for (std::string& f : peer_.TakeFrames()) {
        if (!deaf_) tnc_.FromRadio(Repeated(f), now_);
        moved = true;
      }
      for (ax25::StationEvent& e : peer_.TakeEvents())
        if (e.kind == ax25::StationEvent::Kind::kData) at_peer_ += e.data;
    }
    out_ += tnc_.TakeOutput();
  }
  // The digipeaters on a frame's path all repeat it.
  static std::string Repeated(const std::string& bytes) {
    ax25::Frame f;
    if (ax25::ParseFrame(bytes, f) != ax25::ParseResult::kOk || f.digis.empty()) return bytes;
    for (ax25::Address& d : f.digis) d.flag = true;
    return ax25::EncodeFrame(f);
  }
  void Hear(const ax25::Frame& f) {
    tnc_.FromRadio(ax25::EncodeFrame(f), now_);
    Pump();
  }
  std::vector<ax25::Frame> SentOfType(ax25::FrameType type) const {
    std::vector<ax25::Frame> out;
    for (const std::string& bytes : sent_) {
      ax25::Frame f;
      if (ax25::ParseFrame(bytes, f) == ax25::ParseResult::kOk && f.type == type) out.push_back(f);
    }
    return out;
  }
  std::string Said() { return std::exchange(out_, {}); }
  // Over a link to the peer, which hears nothing meanwhile: how many blocks
  // of 256 bytes a sender gives in transparent mode while CanTakeMore() says
  // so. Then the peer hears again and gets them all.
  int BlocksWhileItTakesMore() {
    ConnectToPeer();
    Type(
        "\x03"
        "TRANS\r");
    deaf_ = true;
    int blocks = 0;
    while (tnc_.CanTakeMore() && blocks < 100) {
      Type(std::string(256, 'z'));
      ++blocks;
    }
    deaf_ = false;
    Run(60);
    EXPECT_TRUE(tnc_.CanTakeMore());
    EXPECT_EQ(at_peer_, std::string(256 * blocks, 'z'));
    return blocks;
  }
  void ConnectToPeer() {
    Type("c N0BBS\r");
    Settle();
    ASSERT_NE(Said().find("*** CONNECTED to N0BBS\r\n"), std::string::npos);
  }

  // MheardListsTheStationsHeard depends on this start: 1000 s is 00:16:40, and the constructor's
  // Settle moves it to 00:16:45.
  double now_ = 1000;
  Tnc tnc_;
  ax25::Station peer_;
  bool deaf_ = false;
  std::string out_;
  std::string at_peer_;
  std::vector<std::string> sent_;
};

TEST_F(TncTest, CommandsAnswerAsATnc2) {
  struct Case {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"xyzzy", "?EH\r\ncmd:"},
      {"MAXFRAME", "MAXFRAME 4\r\ncmd:"},
      {"maxf 7", "MAXFRAME was 4\r\ncmd:"},
      {"MAXFRAME 8", "?range\r\ncmd:"},
      {"PACLEN 256", "?range\r\ncmd:"},
      {"pac x", "?bad\r\ncmd:"},
      {"RESPTIME 12", "RESPTIME was 5\r\ncmd:"},
      {"conok off", "CONOK was ON\r\ncmd:"},
      {"VERSION", "VERSION 2.2\r\ncmd:"},
      {"vers 2.0", "VERSION was 2.2\r\ncmd:"},
      {"VER", "VERSION 2.0\r\ncmd:"},
      {"VERSION 2.1", "?bad\r\ncmd:"},
      {"VERSION 2.2 2.0", "?bad\r\ncmd:"},
      {"VE", "?EH\r\ncmd:"},
      {"EMAXFRAME", "EMAXFRAME 32\r\ncmd:"},
      {"em 127", "EMAXFRAME was 32\r\ncmd:"},
      {"EMAXFRAME 128", "?range\r\ncmd:"},
      {"EMAXFRAME 0", "?range\r\ncmd:"},
      {"e", "ECHO ON\r\ncmd:"},  // ECHO before EMAXFRAME
      {"MYCALL", "MYCALL N0SKY\r\ncmd:"},
      {"MYCALL TOOLONGCALL", "?bad\r\ncmd:"},
      {"MYCALL NOCALL", "?bad\r\ncmd:"},  // a callsign has a digit
      {"MYCALL N0SKY-16", "?bad\r\ncmd:"},
      {"MYCALL", "MYCALL N0SKY\r\ncmd:"},
      {"c", "Link state is: DISCONNECTED\r\ncmd:"},
      {"d", "Not while disconnected\r\ncmd:"},
      {"c N0BBS v A,B,C,D,E,F,G,H,I", "?too many\r\ncmd:"},
      {"c N0BBS via", "?bad\r\ncmd:"},
      {"", "cmd:"},
  };
  for (const Case& c : cases) {
    Type(std::string(c.typed) + "\r");
    EXPECT_EQ(Said(), std::string(c.typed) + "\r\n" + c.answer) << c.typed;
  }
}

constexpr const char* kNoCall =
    "*** MYCALL is not set: type MYCALL and your call, or put MYCALL in SKYDRIFT.INI\r\n";

class NoCallTest : public TncTest {
 protected:
  NoCallTest() : TncTest(false) {}
};

TEST_F(NoCallTest, NothingIsTransmittedUntilMycallIsACallsign) {
  // Said once after the start, when the terminal has gone quiet.
  Settle();
  EXPECT_EQ(Said(), std::string("\r\n") + kNoCall + "cmd:");
  Settle();
  EXPECT_EQ(Said(), "");

  Type("c N0BBS\r");
  Settle();
  EXPECT_EQ(Said(), std::string("c N0BBS\r\n") + kNoCall + "cmd:");
  // A call to NOCALL gets no DM either; the terminal hears of it once.
  peer_.Connect(*ax25::ParseAddress("NOCALL"), {}, now_);
  Run(50);
  EXPECT_EQ(Said(), std::string("*** CONNECT request: N0BBS\r\n") + kNoCall);
  Run(1200);
  ASSERT_EQ(peer_.links(), 0u);  // it gave up
  // A 2.2 caller's SABME as well.
  Said();
  ax25::Frame sabme;
  sabme.type = ax25::FrameType::kSABME;
  sabme.poll = true;
  sabme.src = *ax25::ParseAddress("N0XYZ");
  sabme.dest = *ax25::ParseAddress("NOCALL");
  tnc_.FromRadio(ax25::EncodeFrame(sabme), now_);
  EXPECT_EQ(tnc_.TakeOutput(), std::string("*** CONNECT request: N0XYZ\r\n") + kNoCall);
  EXPECT_TRUE(sent_.empty());

  Type("MYCALL N0SKY\r");
  Type("c N0BBS\r");
  Settle();
  const std::string said = Said();
  EXPECT_NE(said.find("*** CONNECTED to N0BBS\r\n"), std::string::npos) << said;
  EXPECT_FALSE(sent_.empty());
}

TEST(TncStart, AStartupFileThatSetsTheCallLeavesOutTheNote) {
  Tnc tnc;
  tnc.FromTerminal({}, 0);
  tnc.FromTerminal("ECHO ON\r", 0.2);
  // Each line from the terminal puts the note off again.
  tnc.FromTerminal("MYCALL N0SKY\r", 3.1);
  tnc.Tick(tnc.NextDeadline());
  tnc.Tick(100);
  EXPECT_EQ(tnc.TakeOutput(), "cmd:ECHO ON\r\nECHO was ON\r\ncmd:MYCALL N0SKY\r\nMYCALL was NOCALL\r\ncmd:");
}

TEST_F(TncTest, EchoAndLineEditing) {
  Type("ECHO OFF\r");
  Said();
  // The backspace removes the X, so the line reads MYCALL; with echo off only the answer appears.
  Type("MYX\bCALL\r");
  EXPECT_EQ(Said(), "MYCALL N0SKY\r\ncmd:");
  // The literal is in two pieces because a hex escape takes in every hex digit that follows, here
  // the E and C of ECHO.
  Type(
      "junk\x18"
      "ECHO ON\r");  // Ctrl-X forgets the line
  EXPECT_EQ(Said(), "ECHO was OFF\r\ncmd:");
}

TEST_F(TncTest, ConnectConverseAndDisconnect) {
  ConnectToPeer();
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kConverse);
  Type("hello\r");
  Settle();
  EXPECT_EQ(at_peer_, "hello\r");
  peer_.Send(*ax25::ParseAddress("N0BBS-0"), "", now_);
  peer_.Send(*ax25::ParseAddress("N0SKY"), "line one\rline two\r", now_);
  Settle();
  // Each CR shows as CR LF on the terminal, for typed and received lines alike, while the peer got
  // a bare CR.
  EXPECT_EQ(Said(), "hello\r\nline one\r\nline two\r\n");
  Type("\x03");
  EXPECT_EQ(Said(), "\r\ncmd:");
  Type("c\r");
  EXPECT_NE(Said().find("Link state is: CONNECTED to N0BBS"), std::string::npos);
  Type("d\r");
  Settle();
  const std::string said = Said();
  EXPECT_NE(said.find("*** DISCONNECTED\r\ncmd:"), std::string::npos) << said;
  EXPECT_EQ(peer_.links(), 0u);
}

TEST_F(TncTest, ADigipeaterPathGoesIntoTheCall) {
  Type("c N0BBS v RELAY,N0NOD-3\r");
  ax25::Frame sabm;
  ASSERT_FALSE(sent_.empty());
  ASSERT_EQ(ax25::ParseFrame(sent_.front(), sabm), ax25::ParseResult::kOk);
  EXPECT_EQ(sabm.type, ax25::FrameType::kSABME);  // the call of a 2.2 station
  ASSERT_EQ(sabm.digis.size(), 2u);
  EXPECT_EQ(sabm.digis[0].Text(), "RELAY");
  EXPECT_EQ(sabm.digis[1].Text(), "N0NOD-3");
  EXPECT_EQ(sabm.src.Text(), "N0SKY");
}

TEST_F(TncTest, FailedCallsSayWhy) {
  peer_.SetAcceptIncoming(false);
  Type("c N0BBS\r");
  Settle();
  EXPECT_NE(Said().find("*** N0BBS busy\r\n*** DISCONNECTED\r\ncmd:"), std::string::npos);

  // The first call was refused by a peer that answered; this one meets silence, and RETRY 2 lets
  // it give up within the 120 s.
  deaf_ = true;
  Type("RETRY 2\r");
  Type("c N0BBS\r");
  Run(120);
  EXPECT_NE(Said().find("*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"), std::string::npos);
}

TEST_F(TncTest, AStationThatGoesQuietEndsTheLink) {
  // RETRY must come before the connect: afterwards the terminal is in converse mode and the line
  // would go to the peer as data.
  Type("RETRY 3\r");
  ConnectToPeer();
  deaf_ = true;
  Type("anyone there?\r");
  Run(300);
  EXPECT_NE(Said().find("*** retry count exceeded\r\n*** DISCONNECTED\r\n"), std::string::npos);
}

TEST_F(TncTest, NewmodeReturnsToCommandModeWhenTheLinkEnds) {
  Type("NEWMODE ON\r");
  ConnectToPeer();
  // The peer ends the link, so the return to command mode comes without anything typed.
  peer_.Disconnect(*ax25::ParseAddress("N0SKY"), now_);
  Settle();
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kCommand);
  EXPECT_NE(Said().find("*** DISCONNECTED\r\ncmd:"), std::string::npos);
}

TEST_F(TncTest, IncomingConnectsFollowConok) {
  peer_.Connect(*ax25::ParseAddress("N0SKY"), {}, now_);
  Settle();
  EXPECT_NE(Said().find("*** CONNECT request: N0BBS\r\n*** CONNECTED to N0BBS\r\n"),
            std::string::npos);
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kConverse);
  // The first link must be gone before CONOK OFF is tried. The literal is split since d is a hex
  // digit too.
  Type(
      "\x03"
      "d\r");
  Settle();
  Said();

  Type("CONOK OFF\r");
  peer_.Connect(*ax25::ParseAddress("N0SKY"), {}, now_);
  Settle();
  const std::string said = Said();
  EXPECT_NE(said.find("*** CONNECT request: N0BBS\r\n"), std::string::npos);
  // The request line holds CONNECT but not CONNECTED, so this fails only if a link was made or
  // reported ended.
  EXPECT_EQ(said.find("CONNECTED"), std::string::npos);
  EXPECT_EQ(peer_.links(), 0u);
}

TEST_F(TncTest, TransparentModePassesEveryByteAndLeavesOnTheGuardEscape) {
  ConnectToPeer();
  Type(
      "\x03"
      "TRANS\r");
  Said();
  std::string all;
  // The block includes 0x03 itself, which must pass as data in the middle of other bytes.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  Type(all);
  Run(0.5);
  // Ctrl-C after a pause, but only two of them: data.
  Run(2);
  Type("\x03");
  Run(0.3);
  Type("\x03");
  Run(2);
  Type("x");
  Settle();
  EXPECT_EQ(at_peer_, all + "\x03\x03x");
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kTransparent);

  peer_.Send(*ax25::ParseAddress("N0SKY"), "a\rb", now_);
  Settle();
  // The match is exact, so it also shows that typed bytes are not echoed in this mode.
  EXPECT_EQ(Said(), "a\rb");  // no line feeds in transparent mode

  // The guard escape is three Ctrl-C with quiet on both sides: the Settle above gives the pause
  // before, the Run(1.5) below the pause after.
  for (int i = 0; i < 3; ++i) {
    Type("\x03");
    Run(0.25);
  }
  Run(1.5);
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kCommand);
  EXPECT_EQ(Said(), "\r\ncmd:");
  Settle();
  // The three Ctrl-C of the escape never reach the peer.
  EXPECT_EQ(at_peer_, all + "\x03\x03x");
}

TEST_F(TncTest, TransparentDataFillsFramesOfPaclen) {
  // A link keeps the PACLEN it was made with.
  Type("PACLEN 0\r");
  ConnectToPeer();
  Type(
      "\x03"
      "TRANS\r");
  sent_.clear();
  const std::string data(1000, 'y');
  // Single bytes typed with no time passing must gather into full frames instead of going out one
  // by one.
  for (char c : data) Type(std::string(1, c));
  Settle();
  EXPECT_EQ(at_peer_, data);
  std::vector<std::size_t> sizes;
  for (const std::string& bytes : sent_) {
    ax25::Frame f;
    if (ax25::ParseFrame(bytes, f) == ax25::ParseResult::kOk && f.type == ax25::FrameType::kI)
      sizes.push_back(f.info.size());
  }
  // PACLEN 0 stands for 256 bytes: 1000 is three full frames and a last one of 232.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 256, 232}));
}

TEST_F(TncTest, CanTakeMoreKeepsAWholeWindowWaitingBehindTheOneOnTheAir) {
  // MAXFRAME 4 and PACLEN 128: 512 bytes on the air unacknowledged and as
  // many waiting to go when the acknowledgement comes.
  EXPECT_EQ(BlocksWhileItTakesMore(), 4);
}

ax25::Address A(const char* call) {
  return *ax25::ParseAddress(call);
}

// A frame from `src` to `dest` through `digis` (a "*" marks one that has repeated it).
ax25::Frame FrameOf(ax25::FrameType type, const char* src, const char* dest,
                    std::vector<std::string> digis = {}, std::string info = {}) {
  ax25::Frame f;
  f.type = type;
  f.src = A(src);
  f.dest = A(dest);
  for (std::string& d : digis) {
    const bool repeated = d.ends_with('*');
    if (repeated) d.pop_back();
    f.digis.push_back(A(d.c_str()));
    f.digis.back().flag = repeated;
  }
  f.info = std::move(info);
  return f;
}

TEST_F(TncTest, MheardListsEachStationWithItsPathAndFrames) {
  peer_.Connect(A("N0SKY"), {A("RELAY")}, now_);
  Settle();
  peer_.Send(A("N0SKY"), "hello\r", now_);
  Settle();
  Hear(FrameOf(ax25::FrameType::kUI, "N0ABC", "CQ", {}, "hi"));
  Type("\x03");
  Type("mh\r");
  // The newest first: the call, the time of day last heard, the frames heard
  // and the digipeaters they came through.
  const std::string said = Said();
  EXPECT_NE(said.find("\r\nN0ABC      00:16:55     1\r\n"
                      "RELAY      00:16:50     2\r\n"
                      "N0BBS      00:16:50     2 via RELAY\r\n"),
            std::string::npos)
      << said;
}

TEST_F(TncTest, TheMonitorShowsFramesHeardAsATnc2) {
  using T = ax25::FrameType;
  auto numbered = [](ax25::Frame f, int nr, int ns = 0) {
    f.nr = nr;
    f.ns = ns;
    return f;
  };
  const struct {
    ax25::Frame frame;
    const char* shown;
  } cases[] = {
      {FrameOf(T::kUI, "N0ABC", "CQ", {"RELAY*", "WIDE"}, "hello\r\nworld"),
       "N0ABC>CQ,RELAY*,WIDE <UI>:\r\nhello\r\nworld\r\n"},
      {FrameOf(T::kUI, "N0ABC-7", "BEACON", {"A*", "B*"}, "x"), "N0ABC-7>BEACON,A,B* <UI>:\r\nx\r\n"},
      // Control characters cannot drive the screen.
      {numbered(FrameOf(T::kI, "N0ABC", "N0XYZ", {}, "a\a\b\x1b[2J\n\x7f\xe9"), 2, 1),
       "N0ABC>N0XYZ <I R2 S1>:\r\na^G^H^[[2J\r\n^?\xe9\r\n"},
      {FrameOf(T::kSABM, "N0ABC", "N0XYZ"), "N0ABC>N0XYZ <C>\r\n"},
      {FrameOf(T::kDISC, "N0ABC", "N0XYZ"), "N0ABC>N0XYZ <D>\r\n"},
      {FrameOf(T::kUA, "N0ABC", "N0XYZ"), "N0ABC>N0XYZ <UA>\r\n"},
      {FrameOf(T::kDM, "N0ABC", "N0XYZ"), "N0ABC>N0XYZ <DM>\r\n"},
      {numbered(FrameOf(T::kRR, "N0ABC", "N0XYZ"), 3), "N0ABC>N0XYZ <RR 3>\r\n"},
      {numbered(FrameOf(T::kRNR, "N0ABC", "N0XYZ"), 5), "N0ABC>N0XYZ <RNR 5>\r\n"},
      {numbered(FrameOf(T::kREJ, "N0ABC", "N0XYZ"), 0), "N0ABC>N0XYZ <REJ 0>\r\n"},
      {FrameOf(T::kFRMR, "N0ABC", "N0XYZ", {}, "abc"), "N0ABC>N0XYZ <FRMR>\r\n"},
      // Our own frame, come back through a digipeater.
      {FrameOf(T::kUI, "N0SKY", "CQ", {"RELAY*"}, "me"), ""},
  };
  Hear(cases[0].frame);
  EXPECT_EQ(Said(), "");  // MONITOR is off
  Type("MONITOR ON\r");
  Said();
  for (const auto& c : cases) {
    Hear(c.frame);
    EXPECT_EQ(Said(), c.shown);
  }
}

TEST_F(TncTest, MallMrptMstampMconAndMxmit) {
  const ax25::Frame ui = FrameOf(ax25::FrameType::kUI, "N0ABC", "CQ", {"RELAY*"}, "hi");
  const ax25::Frame rr = FrameOf(ax25::FrameType::kRR, "N0ABC", "N0XYZ");
  Type("MONITOR ON\r");
  Type("MALL OFF\r");
  Type("MRPT OFF\r");
  Type("MSTAMP ON\r");
  Said();
  Hear(rr);
  Hear(ui);
  EXPECT_EQ(Said(), "N0ABC>CQ <UI> [00:16:45]:\r\nhi\r\n");

  Type("MSTAMP OFF\r");
  // Not from the connect on, so no frame heard reads as its answer.
  deaf_ = true;
  Type("c N0BBS\r");
  Said();
  Hear(ui);
  EXPECT_EQ(Said(), "");
  Type("d\r");
  Settle();
  deaf_ = false;
  ConnectToPeer();
  Hear(ui);
  EXPECT_EQ(Said(), "");  // not while connected
  Type("\x03MCON ON\r");
  Said();
  Hear(ui);
  EXPECT_EQ(Said(), "N0ABC>CQ <UI>:\r\nhi\r\n");
  // Never in transparent mode: the bytes are a file's.
  Type("TRANS\r");
  Said();
  Hear(ui);
  EXPECT_EQ(Said(), "");
  Run(1.5);
  for (int i = 0; i < 3; ++i) {
    Type("\x03");
    Run(0.25);
  }
  Run(1.5);
  EXPECT_EQ(Said(), "\r\ncmd:");

  Type("MXMIT ON\r");
  Type("MALL ON\r");
  Said();
  Type("d\r");
  Settle();
  const std::string said = Said();
  EXPECT_NE(said.find("N0SKY>N0BBS <D>\r\nN0BBS>N0SKY <UA>\r\n"), std::string::npos) << said;
}

TEST_F(TncTest, ConverseTextWithNoLinkAndBeaconsGoOutAsUiFrames) {
  Type("UNPROTO\r");
  EXPECT_EQ(Said(), "UNPROTO\r\nUNPROTO CQ\r\ncmd:");
  Type("UNPROTO N0ALL v RELAY,WIDE2-2\r");
  EXPECT_EQ(Said(), "UNPROTO N0ALL v RELAY,WIDE2-2\r\nUNPROTO was CQ\r\ncmd:");
  Type("UNPROTO N0ALL via\r");
  EXPECT_EQ(Said(), "UNPROTO N0ALL via\r\n?bad\r\ncmd:");
  Type("K\r");
  Type("hello all\r");
  EXPECT_EQ(Said(), "K\r\nhello all\r\n");
  auto ui = SentOfType(ax25::FrameType::kUI);
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ax25::MonitorHeader(ui[0]), "N0SKY>N0ALL,RELAY,WIDE2-2 <UI>");
  EXPECT_EQ(ui[0].pid, ax25::kPidNoLayer3);
  EXPECT_EQ(ui[0].info, "hello all\r");
  EXPECT_TRUE(ui[0].command);
  Type("\x03");
  sent_.clear();

  // BTEXT keeps the line as typed, commas and all.
  Type("BTEXT SKYDRIFT station, Bergen\r");
  Type("BEACON EVERY 10\r");
  EXPECT_EQ(Said(),
            "\r\ncmd:BTEXT SKYDRIFT station, Bergen\r\nBTEXT was \r\ncmd:BEACON EVERY 10\r\n"
            "BEACON was EVERY 0\r\ncmd:");
  Run(599);
  EXPECT_TRUE(SentOfType(ax25::FrameType::kUI).empty());
  Run(1202);
  ui = SentOfType(ax25::FrameType::kUI);
  ASSERT_EQ(ui.size(), 3u);
  EXPECT_EQ(ui[0].info, "SKYDRIFT station, Bergen");
  EXPECT_EQ(ui[0].dest.Text(), "N0ALL");

  // AFTER: once, when the channel has been quiet that long.
  Type("BEACON AFTER 2\r");
  EXPECT_EQ(Said(), "BEACON AFTER 2\r\nBEACON was EVERY 10\r\ncmd:");
  sent_.clear();
  Run(100);
  Hear(FrameOf(ax25::FrameType::kUI, "N0ABC", "CQ"));
  Run(100);
  EXPECT_TRUE(SentOfType(ax25::FrameType::kUI).empty());
  Run(1000);
  EXPECT_EQ(SentOfType(ax25::FrameType::kUI).size(), 1u);

  for (const char* bad : {"BEACON 5", "BEACON EVERY x", "BEACON SOMETIMES 5"}) {
    Type(std::string(bad) + "\r");
    EXPECT_EQ(Said(), std::string(bad) + "\r\n?bad\r\ncmd:");
  }
  Type("BEACON EVERY 251\r");
  EXPECT_EQ(Said(), "BEACON EVERY 251\r\n?range\r\ncmd:");
  Type("BEACON E 0\r");
  Type("BTEXT %\r");
  EXPECT_EQ(Said(),
            "BEACON E 0\r\nBEACON was AFTER 2\r\ncmd:BTEXT %\r\n"
            "BTEXT was SKYDRIFT station, Bergen\r\ncmd:");
}

TEST_F(NoCallTest, NoBeaconAndNoUnconnectedTextWithoutACallsign) {
  Settle();
  Type("BTEXT here\r");
  Type("BEACON EVERY 1\r");
  Type("K\r");
  Said();
  Type("hello\r");
  EXPECT_EQ(Said(), std::string("hello\r\n") + kNoCall);
  Run(61);
  EXPECT_EQ(Said(), kNoCall);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(TncTest, CtextGreetsAStationThatConnectsWithCmsgOn) {
  Type("CTEXT Welcome to N0SKY, leave a message\r");
  Said();
  peer_.Connect(A("N0SKY"), {}, now_);
  Settle();
  EXPECT_EQ(at_peer_, "");  // CMSG is off
  Type("\x03" "d\r");
  Settle();
  Type("CMSG ON\r");
  EXPECT_NE(Said().find("CMSG was OFF\r\n"), std::string::npos);
  peer_.Connect(A("N0SKY"), {}, now_);
  Settle();
  EXPECT_EQ(at_peer_, "Welcome to N0SKY, leave a message\r");
  // Not to a station we call.
  Type("\x03" "d\r");
  Settle();
  at_peer_.clear();
  ConnectToPeer();
  Settle();
  EXPECT_EQ(at_peer_, "");
}

TEST_F(TncTest, TheConnectReportNamesTheDigipeaters) {
  Type("c N0BBS v RELAY,N0NOD-3\r");
  Settle();
  EXPECT_NE(Said().find("*** CONNECTED to N0BBS VIA RELAY,N0NOD-3\r\n"), std::string::npos);
  Type("\x03" "c\r");
  EXPECT_NE(Said().find("Link state is: CONNECTED to N0BBS VIA RELAY,N0NOD-3\r\n"),
            std::string::npos);
  Type("d\r");
  Settle();
  Said();
  // An incoming link: the way back, as one would call it.
  peer_.Connect(A("N0SKY"), {A("HILL"), A("RELAY")}, now_);
  Settle();
  EXPECT_NE(Said().find("*** CONNECTED to N0BBS VIA RELAY,HILL\r\n"), std::string::npos);
}

TEST_F(TncTest, KissParametersAreAskedForAtStartAndAfterAChange) {
  // A change is pending from the start, and taking it clears it. MAXFRAME leaves it clear, while
  // PERSIST, a KISS parameter, sets it again.
  EXPECT_TRUE(tnc_.TakeChannelChange());
  EXPECT_FALSE(tnc_.TakeChannelChange());
  Type("MAXFRAME 2\r");
  EXPECT_FALSE(tnc_.TakeChannelChange());
  Type("PERSIST 255\r");
  EXPECT_TRUE(tnc_.TakeChannelChange());
  EXPECT_EQ(tnc_.parameters().persist, 255);
}

// A frame of the peer's typed in by the test, outside its own station.
std::string FromPeer(ax25::FrameType type, bool command, bool poll, int nr = 0) {
  ax25::Frame f;
  f.dest = *ax25::ParseAddress("N0SKY");
  f.src = *ax25::ParseAddress("N0BBS");
  f.type = type;
  f.command = command;
  f.poll = poll;
  f.nr = nr;
  return ax25::EncodeFrame(f);
}

// The peer resets a link that carried data: the terminal is told.
TEST_F(TncTest, ALinkResetIsReported) {
  ConnectToPeer();
  Type("hello\r");
  Settle();
  Said();
  tnc_.FromRadio(FromPeer(ax25::FrameType::kSABM, true, true), now_);
  Pump();
  EXPECT_EQ(Said(), "*** LINK RESET\r\n");
  EXPECT_EQ(tnc_.mode(), Tnc::Mode::kConverse);
}

// In transparent mode the bytes are a file's: after a reset the link ends,
// so a transfer ends on the report as on a lost link, never with a gap.
TEST_F(TncTest, AResetInTransparentModeEndsTheLink) {
  ConnectToPeer();
  peer_.Send(*ax25::ParseAddress("N0SKY"), "hello\r", now_);
  Type("\x03TRANS\r");
  Settle();
  Said();
  tnc_.FromRadio(FromPeer(ax25::FrameType::kSABM, true, true), now_);
  peer_.Send(*ax25::ParseAddress("N0SKY"), "after the gap", now_);
  Settle();
  EXPECT_EQ(Said(), "*** LINK RESET\r*** DISCONNECTED\r");
  EXPECT_EQ(peer_.links(), 0u);
}

// A poll that finds our acknowledgement overdue (nothing ran the timers
// meanwhile) gets one answer, with F=1.
TEST_F(TncTest, APollIsAnsweredOnce) {
  ConnectToPeer();
  peer_.Send(*ax25::ParseAddress("N0SKY"), "data\r", now_);
  Pump();
  now_ += 3;
  tnc_.FromRadio(FromPeer(ax25::FrameType::kRR, true, true), now_);
  const auto frames = tnc_.TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  ax25::Frame f;
  ASSERT_EQ(ax25::ParseFrame(frames[0], f), ax25::ParseResult::kOk);
  EXPECT_EQ(f.type, ax25::FrameType::kRR);
  EXPECT_FALSE(f.command);
  EXPECT_TRUE(f.poll);
  EXPECT_EQ(f.nr, 1);
}

// The far end a 2.2 station, as Direwolf is.
class Tnc22Test : public TncTest {
 protected:
  Tnc22Test() : TncTest(true, ax25::Version::k22) {}
  const ax25::DataLink* PeersLink() const { return peer_.Find(A("N0SKY")); }
  ax25::FrameType SentType(std::size_t at) const {
    ax25::Frame f;
    EXPECT_LT(at, sent_.size());
    if (at < sent_.size()) ax25::ParseFrame(sent_[at], f);
    return f.type;
  }
};

TEST_F(Tnc22Test, VersionChoosesHowWeCallAndHowACallIsAnswered) {
  // 2.2: the call is SABME, and the link runs modulo 128.
  ConnectToPeer();
  EXPECT_EQ(SentType(0), ax25::FrameType::kSABME);
  ASSERT_NE(PeersLink(), nullptr);
  EXPECT_TRUE(PeersLink()->extended());
  Type(
      "\x03"
      "d\r");
  Settle();

  // 2.0: SABM, modulo 8.
  Type("VERSION 2.0\r");
  std::size_t from = sent_.size();
  ConnectToPeer();
  EXPECT_EQ(SentType(from), ax25::FrameType::kSABM);
  ASSERT_NE(PeersLink(), nullptr);
  EXPECT_FALSE(PeersLink()->extended());
  Type(
      "\x03"
      "d\r");
  Settle();

  // A 2.2 caller's SABME gets DM; its SABM after that is taken.
  Said();
  from = sent_.size();
  peer_.Connect(A("N0SKY"), {}, now_);
  Settle();
  EXPECT_NE(Said().find("*** CONNECTED to N0BBS\r\n"), std::string::npos);
  EXPECT_EQ(SentType(from), ax25::FrameType::kDM);
  ASSERT_NE(PeersLink(), nullptr);
  EXPECT_FALSE(PeersLink()->extended());
}

// The monitor reads the frames of our modulo-128 link as the link runs:
// N(S) and N(R) past 7, ours (MXMIT) and the peer's.
TEST_F(Tnc22Test, TheMonitorReadsOurModulo128LinkAsItRuns) {
  Type("MONITOR ON\rMCON ON\rMXMIT ON\r");
  ConnectToPeer();
  std::string text;
  for (char c = 'a'; c < 'a' + 10; ++c) text += std::string(127, c) + "\r";
  peer_.Send(A("N0SKY"), text, now_);  // ten I frames of 128 bytes
  Settle();
  const std::string said = Said();
  EXPECT_NE(said.find("N0BBS>N0SKY <I R0 S9>:\r\n" + std::string(127, 'j')), std::string::npos)
      << said;
  EXPECT_NE(said.find("N0SKY>N0BBS <RR 10>\r\n"), std::string::npos) << said;
  EXPECT_EQ(at_peer_, "");
}

// A sender that gives more while CanTakeMore() is true has the link's own
// window waiting behind the one on the air: EMAXFRAME on a modulo-128 link.
TEST_F(Tnc22Test, CanTakeMoreKeepsTheModulo128WindowWaiting) {
  Type("EMAXFRAME 10\r");
  // EMAXFRAME 10 and PACLEN 128: 1280 bytes on the air unacknowledged and
  // as many waiting.
  EXPECT_EQ(BlocksWhileItTakesMore(), 10);
}

}  // namespace
