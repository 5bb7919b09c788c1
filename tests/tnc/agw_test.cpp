// The TNC on an AGW server's AX.25: the AGW messages and their reader, and
// the TNC as the terminal sees it against a server played by hand (what it
// asks of the server, byte for byte, and what it makes of the server's
// answers, legal and not), in virtual time; and the AGW: channel's faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ax25/agw.h"
#include "ax25/frame.h"
#include "core/agw_address.h"
#include "support/far_end.h"
#include "tnc/agw_channel.h"
#include "tnc/agw_layer.h"
#include "tnc/tnc.h"

namespace {

using ax25::AgwMessage;

AgwMessage Msg(char kind, std::string from, std::string to, std::string data = {}, int port = 0) {
  AgwMessage m;
  m.kind = kind;
  m.from = std::move(from);
  m.to = std::move(to);
  m.data = std::move(data);
  m.port = port;
  return m;
}

TEST(AgwMessages, HeaderBytesAndRoundTrip) {
  AgwMessage m = Msg('D', "N0SKY-1", "N0BBS", "hello\r", 2);
  m.pid = 0xF0;
  const std::string bytes = ax25::AgwEncode(m);
  ASSERT_EQ(bytes.size(), 36u + 6);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0D\0\xF0\0", 8));
  EXPECT_EQ(bytes.substr(8, 10), std::string("N0SKY-1\0\0\0", 10));
  EXPECT_EQ(bytes.substr(18, 10), std::string("N0BBS\0\0\0\0\0", 10));
  EXPECT_EQ(bytes.substr(28, 8), std::string("\x06\0\0\0\0\0\0\0", 8));
  AgwMessage back;
  ASSERT_TRUE(ax25::AgwDecode(bytes, back));
  EXPECT_EQ(back.port, 2);
  EXPECT_EQ(back.kind, 'D');
  EXPECT_EQ(back.pid, 0xF0);
  EXPECT_EQ(back.from, "N0SKY-1");
  EXPECT_EQ(back.to, "N0BBS");
  EXPECT_EQ(back.data, "hello\r");
  // A length that is not the data's is no message.
  EXPECT_FALSE(ax25::AgwDecode(bytes + "x", back));
  EXPECT_EQ(ax25::AgwNumber(ax25::AgwNumberBytes(70000)), 70000);
  EXPECT_EQ(ax25::AgwNumber("\x01\x02"), -1);
}

TEST(AgwMessages, ReaderJoinsPiecesOfAnySize) {
  const std::string a = ax25::AgwEncode(Msg('D', "N0BBS", "N0SKY", std::string(300, 'x')));
  const std::string b = ax25::AgwEncode(Msg('Y', "N0SKY", "N0BBS", ax25::AgwNumberBytes(3)));
  const std::string stream = a + b + a;
  for (std::size_t piece : {1u, 7u, 36u, 1000u}) {
    ax25::AgwReader reader;
    std::vector<std::string> out;
    for (std::size_t at = 0; at < stream.size(); at += piece)
      ASSERT_TRUE(reader.Feed(stream.substr(at, piece), out));
    ASSERT_EQ(out.size(), 3u) << piece;
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(out[2], a);
  }
}

// A header that cannot be one puts the stream out of step: what came before
// it is taken, nothing after, and the reason is given.
TEST(AgwMessages, ReaderStopsAtAHeaderThatIsNone) {
  const std::string good = ax25::AgwEncode(Msg('D', "N0BBS", "N0SKY", "ok"));
  std::string no_letter = good;
  no_letter[4] = '\x01';
  std::string no_nul = good;
  no_nul.replace(8, 10, "N0BBSN0BBS");
  std::string too_long = ax25::AgwEncode(Msg('D', "N0BBS", "N0SKY"));
  too_long.replace(28, 4, ax25::AgwNumberBytes(ax25::kAgwMaxData + 1));
  // Data longer than its header said: its tail is read as the next header.
  const std::string longer =
      good.substr(0, 28) + ax25::AgwNumberBytes(2) + std::string(4, '\0') + "ok" +
      "this text ran past the length its header gave, and on and on";
  const struct {
    std::string bad;
    std::string problem;
  } cases[] = {
      {no_letter, "a message of no known form (kind byte 1)"},
      {no_nul, "a 'D' message with a call field that is none"},
      {too_long, "a 'D' message announcing 8193 bytes of data, more than any message carries"},
      {longer.substr(good.size()), ""},
  };
  for (const auto& c : cases) {
    ax25::AgwReader reader;
    std::vector<std::string> out;
    EXPECT_FALSE(reader.Feed(good + c.bad + good, out)) << c.problem;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], good);
    if (c.problem.empty()) {
      EXPECT_FALSE(reader.problem().empty());
    } else {
      EXPECT_EQ(reader.problem(), c.problem);
    }
    EXPECT_FALSE(reader.Feed(good, out));
    EXPECT_EQ(out.size(), 1u);
  }
}

// The TNC with an AGW server played by hand: each message the TNC sends is
// decoded; the server's answers go in as the test gives them.
class AgwTnc : public ::testing::Test {
 protected:
  AgwTnc() : tnc_(tnc::Parameters{}, std::make_unique<tnc::AgwLayer>(0)) {}

  std::vector<AgwMessage> Sent() {
    std::vector<AgwMessage> out;
    for (const std::string& bytes : tnc_.TakeFrames()) {
      AgwMessage m;
      EXPECT_TRUE(ax25::AgwDecode(bytes, m));
      out.push_back(m);
    }
    return out;
  }
  std::string Kinds() {
    std::string kinds;
    for (const AgwMessage& m : Sent()) kinds += m.kind;
    return kinds;
  }
  void Type(std::string_view bytes) { tnc_.FromTerminal(bytes, now_); }
  void Server(const AgwMessage& m) { tnc_.FromRadio(ax25::AgwEncode(m), now_); }
  void Later(double seconds) {
    now_ += seconds;
    tnc_.Tick(now_);
  }
  std::string Out() { return tnc_.TakeOutput(); }
  // MYCALL N0SKY registered, the link to N0BBS-1 up, in converse mode.
  void Up() {
    Type("MYCALL N0SKY\r");
    Server(Msg('X', "N0SKY", "", "\x01"));
    Type("c N0BBS-1\r");
    Server(Msg('C', "N0BBS-1", "N0SKY", "*** CONNECTED With Station N0BBS-1\r"));
    Sent();
    Out();
  }

  double now_ = 100;
  tnc::Tnc tnc_;
};

TEST_F(AgwTnc, RegistersConnectsCarriesDataAndDisconnects) {
  std::vector<AgwMessage> first = Sent();
  ASSERT_EQ(first.size(), 1u);  // raw monitoring on; NOCALL is never registered
  EXPECT_EQ(first[0].kind, 'k');

  Type("MYCALL N0SKY\r");
  std::vector<AgwMessage> reg = Sent();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].kind, 'X');
  EXPECT_EQ(reg[0].from, "N0SKY");
  Server(Msg('X', "N0SKY", "", "\x01"));
  EXPECT_EQ(Out(), "cmd:MYCALL N0SKY\r\nMYCALL was NOCALL\r\ncmd:");

  Type("c N0BBS-1\r");
  std::vector<AgwMessage> call = Sent();
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].kind, 'C');
  EXPECT_EQ(call[0].from, "N0SKY");
  EXPECT_EQ(call[0].to, "N0BBS-1");
  Server(Msg('C', "N0BBS-1", "N0SKY", "*** CONNECTED With Station N0BBS-1\r"));
  EXPECT_EQ(Out(), "c N0BBS-1\r\ncmd:*** CONNECTED to N0BBS-1\r\n");
  EXPECT_EQ(tnc_.mode(), tnc::Tnc::Mode::kConverse);

  Type("hello\r");
  std::vector<AgwMessage> data = Sent();
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].kind, 'D');
  EXPECT_EQ(data[0].pid, 0xF0);
  EXPECT_EQ(data[0].from, "N0SKY");
  EXPECT_EQ(data[0].to, "N0BBS-1");
  EXPECT_EQ(data[0].data, "hello\r");
  EXPECT_EQ(data[1].kind, 'Y');  // how much of it the server still holds

  Server(Msg('D', "N0BBS-1", "N0SKY", "Welcome\r"));
  EXPECT_EQ(Out(), "hello\r\nWelcome\r\n");

  Server(Msg('d', "N0BBS-1", "N0SKY", "*** DISCONNECTED From Station N0BBS-1\r"));
  EXPECT_EQ(Out(), "*** DISCONNECTED\r\n");
}

TEST_F(AgwTnc, ConnectViaDigipeatersNamesThemInTenByteFields) {
  Type("MYCALL N0SKY\r");
  Sent();
  Type("c N0BBS-1 v RELAY,N0NOD-2\r");
  std::vector<AgwMessage> call = Sent();
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].kind, 'v');
  EXPECT_EQ(call[0].to, "N0BBS-1");
  EXPECT_EQ(call[0].data, std::string("\x02RELAY\0\0\0\0\0N0NOD-2\0\0\0", 21));
}

// How the server's reports read, by what the link was doing.
TEST_F(AgwTnc, TheServersEndsOfALinkReadAsATnc2s) {
  const struct {
    bool up;
    std::string report;
    std::string shown;
  } cases[] = {
      {false, "*** DISCONNECTED From Station N0BBS-1\r",
       "*** N0BBS-1 busy\r\n*** DISCONNECTED\r\ncmd:"},
      {false, "*** DISCONNECTED RETRYOUT With N0BBS-1\r",
       "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
      {true, "*** DISCONNECTED RETRYOUT With N0BBS-1\r",
       "*** retry count exceeded\r\n*** DISCONNECTED\r\n"},
  };
  for (const auto& c : cases) {
    tnc::Tnc tnc(tnc::Parameters{}, std::make_unique<tnc::AgwLayer>(0));
    tnc.FromTerminal("MYCALL N0SKY\rc N0BBS-1\r", now_);
    if (c.up) tnc.FromRadio(ax25::AgwEncode(Msg('C', "N0BBS-1", "N0SKY")), now_);
    tnc.TakeOutput();
    tnc.FromRadio(ax25::AgwEncode(Msg('d', "N0BBS-1", "N0SKY", c.report)), now_);
    EXPECT_EQ(tnc.TakeOutput(), c.shown) << c.report;
    // The link is gone: the same call can be made again.
    tnc.TakeFrames();
    tnc.FromTerminal("\x03" "c N0BBS-1\r", now_);
    const std::vector<std::string> again = tnc.TakeFrames();
    ASSERT_EQ(again.size(), 1u) << tnc.TakeOutput();
    EXPECT_EQ(again[0][4], 'C');
  }
}

TEST_F(AgwTnc, ACallTheServerRefusesIsSaid) {
  Type("MYCALL N0SKY\r");
  Sent();
  Out();
  Server(Msg('X', "N0SKY", "", std::string(1, '\0')));
  EXPECT_EQ(Out(),
            "*** N0SKY refused by the AGW server: another program has registered it, or its "
            "radio port 0 takes no connects\r\n");
  // Another call is registered afresh, the refused one first given up.
  Type("MYCALL N0SKY-2\r");
  std::vector<AgwMessage> reg = Sent();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].kind, 'X');
  EXPECT_EQ(reg[0].from, "N0SKY-2");
  Type("MYCALL N0SKY-3\r");
  std::vector<AgwMessage> change = Sent();
  ASSERT_EQ(change.size(), 2u);
  EXPECT_EQ(change[0].kind, 'x');
  EXPECT_EQ(change[0].from, "N0SKY-2");
  EXPECT_EQ(change[1].kind, 'X');
  EXPECT_EQ(change[1].from, "N0SKY-3");
}

// A link keeps the call it was made with, as on a TNC2; the new one is
// registered for what comes after.
TEST_F(AgwTnc, MycallChangedDuringALinkLeavesTheLinkItsCall) {
  Up();
  Type("\x03" "MYCALL N0SKY-5\rCONV\rhi\r");
  std::vector<AgwMessage> sent = Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].kind, 'x');
  EXPECT_EQ(sent[0].from, "N0SKY");
  EXPECT_EQ(sent[1].kind, 'X');
  EXPECT_EQ(sent[1].from, "N0SKY-5");
  EXPECT_EQ(sent[2].kind, 'D');
  EXPECT_EQ(sent[2].from, "N0SKY");
  EXPECT_EQ(sent[3].kind, 'Y');
  EXPECT_EQ(sent[3].from, "N0SKY");
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)));
  Type("\x03" "d\r");
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 'd');
  EXPECT_EQ(sent[0].from, "N0SKY");
}

TEST_F(AgwTnc, IncomingConnectIsReportedAndOneTooManyIsDropped) {
  Type("MYCALL N0SKY\r");
  Server(Msg('X', "N0SKY", "", "\x01"));
  Sent();
  Out();
  Server(Msg('C', "N0CAL-7", "N0SKY", "*** CONNECTED To Station N0CAL-7\r"));
  EXPECT_EQ(Out(), "*** CONNECT request: N0CAL-7\r\n*** CONNECTED to N0CAL-7\r\n");
  Type("hi\r");
  std::vector<AgwMessage> data = Sent();
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data[0].kind, 'D');
  EXPECT_EQ(data[0].to, "N0CAL-7");
  Out();
  // A second caller while the link is up: the server's AX.25 took it, we end it.
  Server(Msg('C', "N0OTH", "N0SKY", "*** CONNECTED To Station N0OTH\r"));
  std::vector<AgwMessage> drop = Sent();
  ASSERT_EQ(drop.size(), 1u);
  EXPECT_EQ(drop[0].kind, 'd');
  EXPECT_EQ(drop[0].to, "N0OTH");
  EXPECT_EQ(Out(), "*** CONNECT request: N0OTH\r\n");
  Server(Msg('D', "N0OTH", "N0SKY", "not for the terminal"));
  Server(Msg('d', "N0OTH", "N0SKY", "*** DISCONNECTED From Station N0OTH\r"));
  EXPECT_EQ(Out(), "");
  // With CONOK off, every caller is dropped.
  Server(Msg('d', "N0CAL-7", "N0SKY"));
  Type("\x03");
  Type("CONOK OFF\r");
  Sent();
  Out();
  Server(Msg('C', "N0CAL-7", "N0SKY"));
  EXPECT_EQ(Kinds(), "d");
  EXPECT_EQ(Out(), "*** CONNECT request: N0CAL-7\r\n");
}

// The server holds at most two windows of our data; the rest waits for its
// count to fall, and the sender sees CanTakeMore() false meanwhile.
TEST_F(AgwTnc, DataIsPacedByTheServersCount) {
  Type("MAXFRAME 2\rPACLEN 100\r");
  Up();
  Type("\x03TRANS\r");
  Sent();
  const std::string file(1000, 'f');
  Type(file);
  EXPECT_FALSE(tnc_.CanTakeMore());
  std::vector<AgwMessage> first = Sent();
  std::string handed;
  int d = 0;
  for (const AgwMessage& m : first) {
    if (m.kind != 'D') continue;
    ++d;
    EXPECT_LE(m.data.size(), 100u);
    handed += m.data;
  }
  EXPECT_EQ(d, 4);
  const auto ask = std::find_if(first.begin(), first.end(), [](auto& m) { return m.kind == 'Y'; });
  ASSERT_NE(ask, first.end());
  EXPECT_EQ(ask->from, "N0SKY");
  EXPECT_EQ(ask->to, "N0BBS-1");
  EXPECT_EQ(first.size(), 5u);
  // Not asked again before the answer.
  Later(1);
  EXPECT_EQ(Kinds(), "");
  // The answer counts what was handed over before the question (one): with
  // it acknowledged, one more goes.
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)));
  std::vector<AgwMessage> more = Sent();
  ASSERT_EQ(more.size(), 1u);
  handed += more[0].data;
  Later(tnc::AgwLayer::kAskEvery);
  EXPECT_EQ(Kinds(), "Y");
  // Of the four asked about, one is still out: three more go.
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(1)));
  more = Sent();
  ASSERT_EQ(more.size(), 3u);
  for (const AgwMessage& m : more) handed += m.data;
  Later(tnc::AgwLayer::kAskEvery);
  EXPECT_EQ(Kinds(), "Y");
  // A server that never answers holds up nothing for long.
  Later(tnc::AgwLayer::kAnswerWithin);
  std::vector<AgwMessage> rest = Sent();
  for (const AgwMessage& m : rest)
    if (m.kind == 'D') handed += m.data;
  while (handed.size() < file.size()) {
    Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)));
    Later(tnc::AgwLayer::kAskEvery);
    const std::vector<AgwMessage> next = Sent();
    ASSERT_FALSE(next.empty());
    for (const AgwMessage& m : next)
      if (m.kind == 'D') handed += m.data;
  }
  EXPECT_EQ(handed, file);
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)));
  EXPECT_TRUE(tnc_.CanTakeMore());
}

// The server's 'd' throws away what it still holds: the disconnect waits for
// its count to reach nought. Asked again, the link is dropped at once.
TEST_F(AgwTnc, DisconnectWaitsUntilTheServerHoldsNothing) {
  Up();
  Type("bye\r");
  Sent();
  Type("\x03");
  Type("d\r");
  EXPECT_EQ(Kinds(), "");
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(1)));
  Later(tnc::AgwLayer::kAskEvery);
  EXPECT_EQ(Kinds(), "Y");
  Server(Msg('Y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)));
  EXPECT_EQ(Kinds(), "d");
  Out();
  Server(Msg('d', "N0BBS-1", "N0SKY", "*** DISCONNECTED From Station N0BBS-1\r"));
  EXPECT_EQ(Out(), "*** DISCONNECTED\r\ncmd:");

  Up();
  Type("\x03");
  Type("d\r");
  Type("d\r");
  EXPECT_EQ(Kinds(), "d");
  EXPECT_NE(Out().find("*** DISCONNECTED"), std::string::npos);
  // The server's late report of it, and a late connect, change nothing.
  Server(Msg('C', "N0BBS-1", "N0SKY"));
  EXPECT_EQ(Kinds(), "d");
  Server(Msg('d', "N0BBS-1", "N0SKY"));
  EXPECT_EQ(Out(), "");
}

// Kinds the TNC does not use, another radio port's messages, a short count,
// data from a station we have no link with: nothing changes; a kind that no
// server sends is said once.
TEST_F(AgwTnc, WhatIsNotForUsChangesNothing) {
  Up();
  Type("x\r");
  Sent();
  Out();
  Server(Msg('R', "", "", std::string(8, '\0')));
  Server(Msg('G', "", "", "1;Port1 first soundcard mono;"));
  Server(Msg('U', "N0OTH", "ID", " 1:Fm N0OTH To ID <UI pid=F0 Len=4 >[10:00:00]\rtext\r\r"));
  Server(Msg('D', "N0BBS-1", "N0SKY", "other port", 1));
  Server(Msg('d', "N0BBS-1", "N0SKY", "other port", 1));
  Server(Msg('D', "N0OTH", "N0SKY", "no link"));
  Server(Msg('Y', "N0SKY", "N0BBS-1", "\x01"));
  EXPECT_EQ(Out(), "");
  // 'C' again on the link up: the server's AX.25 was reset.
  Server(Msg('C', "N0BBS-1", "N0SKY"));
  EXPECT_EQ(Out(), "*** LINK RESET\r\n");
  Server(Msg('D', "N0BBS-1", "N0SKY", "still up\r"));
  EXPECT_EQ(Out(), "still up\r\n");
  // A kind no server sends is said once, and nothing else changes.
  Server(Msg('Z', "N0BBS-1", "N0SKY", "who knows"));
  Server(Msg('Z', "N0BBS-1", "N0SKY", "who knows"));
  Server(Msg('D', "N0BBS-1", "N0SKY", "up\r"));
  EXPECT_EQ(Out(), "*** AGW server: messages of kind 'Z' mean nothing here and are left\r\nup\r\n");
}

// Raw frames heard ('K') are what the monitor and MHEARD see; unproto text
// goes out as a raw UI frame, and nothing does without a callsign.
TEST_F(AgwTnc, RawFramesFeedTheMonitorAndUnprotoGoesRaw) {
  ax25::Frame f;
  f.src = *ax25::ParseAddress("N0OTH-3");
  f.dest = *ax25::ParseAddress("ID");
  f.digis = {*ax25::ParseAddress("RELAY")};
  f.digis[0].flag = true;
  f.info = "beacon\r";
  const std::string raw = std::string(1, '\0') + ax25::EncodeFrame(f);
  Type("UNPROTO CQ\rCONV\rhello\r");
  EXPECT_EQ(Kinds(), "k");  // no callsign yet: nothing else
  Type("\x03" "MYCALL N0SKY\rMONITOR ON\r");
  Sent();
  Out();
  Server(Msg('K', "N0OTH-3", "ID", raw));
  Server(Msg('K', "N0OTH-3", "ID", raw, 1));  // another radio port
  Server(Msg('K', "N0BAD", "ID", std::string(1, '\0') + "\x01\x02"));
  EXPECT_EQ(Out(), "N0OTH-3>ID,RELAY* <UI>:\r\nbeacon\r\n");
  Type("MH\r");
  const std::string heard = Out();
  EXPECT_NE(heard.find("N0OTH-3"), std::string::npos) << heard;
  EXPECT_EQ(heard.find("N0BAD"), std::string::npos) << heard;

  Type("UNPROTO CQ VIA RELAY\rCONV\rhello all\r");
  std::vector<AgwMessage> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 'K');
  EXPECT_EQ(sent[0].from, "N0SKY");
  EXPECT_EQ(sent[0].to, "CQ");
  ax25::Frame ui;
  ASSERT_EQ(sent[0].data[0], '\0');
  ASSERT_EQ(ax25::ParseFrame(sent[0].data.substr(1), ui), ax25::ParseResult::kOk);
  EXPECT_EQ(ax25::Describe(ui), "N0SKY>CQ,RELAY");
  EXPECT_EQ(ui.type, ax25::FrameType::kUI);
  EXPECT_EQ(ui.info, "hello all\r");
}

// The AGW server's side of the TCP connection.
using FakeServer = testing_support::FarEnd;

std::string ReadAll(core::ByteChannel& c, long& last) {
  std::string out;
  char buf[256];
  while ((last = c.Read(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(last));
  return out;
}

TEST(AgwChannel, AServerOutOfStepIsSaidThenTheChannelFails) {
  core::VirtualClock clock;
  auto server = std::make_unique<FakeServer>();
  FakeServer& s = *server;
  tnc::AgwChannel channel(clock, std::move(server), 0);
  ASSERT_TRUE(channel.Write("MYCALL N0SKY\rc N0BBS-1\r"));
  s.to_read = ax25::AgwEncode(Msg('C', "N0BBS-1", "N0SKY")) +
              ax25::AgwEncode(Msg('D', "N0BBS-1", "N0SKY", "last words\r"));
  std::string bad = ax25::AgwEncode(Msg('D', "N0BBS-1", "N0SKY"));
  bad.replace(28, 4, ax25::AgwNumberBytes(1u << 30));
  s.to_read += bad + "whatever follows";
  long last = 0;
  const std::string out = ReadAll(channel, last);
  EXPECT_NE(out.find("*** CONNECTED to N0BBS-1\r\nlast words\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("*** AGW server: a 'D' message announcing 1073741824 bytes of data, more than "
                     "any message carries; its connection is closed\r\n*** DISCONNECTED\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(last, -1);
  EXPECT_TRUE(s.closed);
  EXPECT_FALSE(channel.Write("x"));
}

TEST(AgwChannel, AServerThatGoesAwayFailsTheChannel) {
  core::VirtualClock clock;
  auto server = std::make_unique<FakeServer>();
  FakeServer& s = *server;
  tnc::AgwChannel channel(clock, std::move(server), 3);
  ASSERT_TRUE(channel.Write({}));
  AgwMessage k;
  ASSERT_TRUE(ax25::AgwDecode(s.written, k));
  EXPECT_EQ(k.kind, 'k');
  EXPECT_EQ(k.port, 3);
  ASSERT_TRUE(channel.Write("MYCALL N0SKY\rc N0BBS-1\r"));
  s.gone = true;
  long last = 0;
  // The link being made ends as a disconnect would.
  EXPECT_NE(ReadAll(channel, last).find("*** DISCONNECTED"), std::string::npos);
  EXPECT_EQ(last, -1);
}

TEST(AgwChannel, LineOneForms) {
  const struct {
    std::string device;
    std::string server;
    int radio;
    std::string problem;
  } cases[] = {
      {"AGW:127.0.0.1:8000", "127.0.0.1:8000", 0, ""},
      {"agw:localhost:8000:1", "localhost:8000", 1, ""},
      {"AGW:[::1]:8000:2", "[::1]:8000", 2, ""},
      {"AGW:[::1]:8000", "[::1]:8000", 0, ""},
      {"AGW:127.0.0.1:8000:256", "", 0,
       "the radio port \"256\" must be a whole number from 0 to 255"},
      {"AGW:127.0.0.1:8000:x", "", 0, "the radio port \"x\" is not a number"},
      {"AGW:127.0.0.1:8000:+1", "", 0, "the radio port \"+1\" is not a number"},
      {"AGW:", "", 0, "names no AGW server (AGW:host:port or AGW:host:port:N)"},
      {"AGW:/dev/ttyS0", "", 0, "names no AGW server (AGW:host:port or AGW:host:port:N)"},
      {"AGW:127.0.0.1:99999", "", 0,
       "the port number \"99999\" must be a whole number from 1 to 65535"},
  };
  for (const auto& c : cases) {
    core::AgwAddress a;
    EXPECT_EQ(core::ParseAgwDevice(c.device, a), c.problem) << c.device;
    if (c.problem.empty()) {
      EXPECT_EQ(a.server, c.server);
      EXPECT_EQ(a.radio_port, c.radio);
    }
  }
  std::string error;
  core::VirtualClock clock;
  core::PortSettings port;
  port.device = "AGW:127.0.0.1:8000:x";
  EXPECT_EQ(tnc::OpenAgwChannel(clock, port, error), nullptr);
  EXPECT_EQ(error, "AGW:127.0.0.1:8000:x: the radio port \"x\" is not a number");
}

}  // namespace

// A link the server gives up during a transfer: what came before the report
// reaches the transfer whole, then the report a transfer watches for.
TEST_F(AgwTnc, ALinkTheServerLosesDuringATransferEndsIt) {
  Up();
  Type("\x03" "trans\r");
  Out();
  ASSERT_EQ(tnc_.mode(), tnc::Tnc::Mode::kTransparent);
  const std::string block("\x02\x00\x01\x1A\r*** \xFF", 9);
  Server(Msg('D', "N0BBS-1", "N0SKY", block));
  Server(Msg('d', "N0BBS-1", "N0SKY", "*** DISCONNECTED RETRYOUT With N0BBS-1\r"));
  const std::string out = Out();
  ASSERT_GE(out.size(), block.size());
  EXPECT_EQ(out.substr(0, block.size()), block);
  EXPECT_NE(out.find("*** DISCONNECTED", block.size()), std::string::npos) << out;
}
