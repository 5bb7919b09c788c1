/*
 * Checks the AX.25 byte codec in both directions: frames built in memory are encoded, compared
 * with bytes written out by hand, and parsed back, and damaged input must give the exact refusal.
 * Frames mostly start from Make, and a test then changes fields of the frame or bytes of its
 * encoding. The modulo is not carried in the bytes, so the caller passes it to ParseFrame, while
 * HeardParser remembers it per link from one call to the next. Parameter negotiation (XID) and
 * callsign text are tested apart from whole frames.
 */
#include "ax25/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "air.h"
#include "ax25/xid.h"

namespace {

using ax25::Frame;
using ax25::FrameType;
using ax25::ParseResult;
using ax25_test::Call;

Frame Make(FrameType type, bool command, bool poll, int ns = 0, int nr = 0, std::string info = {}) {
  Frame f;
  f.dest = Call("N0BBS-1");
  f.src = Call("N0SKY");
  f.type = type;
  f.command = command;
  f.poll = poll;
  f.ns = ns;
  f.nr = nr;
  f.info = std::move(info);
  return f;
}

TEST(Frame, EveryKindRoundTrips) {
  const Frame cases[] = {
      Make(FrameType::kI, true, false, 5, 3, "data\xC0\xDB"),
      Make(FrameType::kI, true, true, 7, 7, std::string(256, 'x')),
      Make(FrameType::kRR, false, true, 0, 6),
      Make(FrameType::kRNR, true, true, 0, 1),
      Make(FrameType::kREJ, false, false, 0, 4),
      Make(FrameType::kSREJ, false, true, 0, 2),
      Make(FrameType::kSABM, true, true),
      Make(FrameType::kSABME, true, true),
      Make(FrameType::kDISC, true, true),
      Make(FrameType::kDM, false, true),
      Make(FrameType::kUA, false, false),
      Make(FrameType::kFRMR, false, true, 0, 0, "abc"),
      Make(FrameType::kUI, true, false, 0, 0, "beacon"),
      Make(FrameType::kXID, true, true),
      Make(FrameType::kTEST, true, true, 0, 0, "t"),
  };
  for (const Frame& f : cases) {
    const std::string bytes = ax25::EncodeFrame(f);
    ASSERT_FALSE(bytes.empty());
    Frame back;
    ASSERT_EQ(ax25::ParseFrame(bytes, back), ParseResult::kOk) << static_cast<int>(f.type);
    EXPECT_EQ(back.type, f.type);
    EXPECT_EQ(back.command, f.command);
    EXPECT_EQ(back.poll, f.poll);
    EXPECT_EQ(back.dest, f.dest);
    EXPECT_EQ(back.src, f.src);
    EXPECT_EQ(back.info, f.info);
    if (f.type == FrameType::kI) {
      EXPECT_EQ(back.ns, f.ns);
    }
    if (f.type <= FrameType::kSREJ) {
      EXPECT_EQ(back.nr, f.nr);
    }
  }
}

// The bytes on the air, as the protocol lays them out.
TEST(Frame, KnownBytes) {
  Frame f = Make(FrameType::kSABM, true, true);
  f.digis = {Call("RELAY"), Call("WIDE2-2")};
  f.digis[0].flag = true;
  const std::string bytes = ax25::EncodeFrame(f);
  ASSERT_EQ(bytes.size(), 29u);
  // "N0BBS " shifted left, SSID 1 with the C bit (command) and the reserved bits.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x9C\x60\x84\x84\xA6\x40\xE2", 7));
  // Source: C bit clear, not the last address.
  EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 0x60);
  // RELAY has been repeated (H bit), WIDE2-2 has not and ends the field.
  EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 0xE0);
  // 0x60 for the reserved bits, SSID 2 shifted left to 0x04, and the low bit that ends the address
  // field; the H bit, 0x80, is clear.
  EXPECT_EQ(static_cast<unsigned char>(bytes[27]), 0x65);
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 0x3F);  // SABM with P
  Frame back;
  ASSERT_EQ(ax25::ParseFrame(bytes, back), ParseResult::kOk);
  ASSERT_EQ(back.digis.size(), 2u);
  EXPECT_TRUE(back.digis[0].flag);
  EXPECT_FALSE(back.digis[1].flag);
  // One digipeater still to come is enough to make this false, though RELAY has done its part.
  EXPECT_FALSE(back.Repeated());
  EXPECT_EQ(ax25::Describe(back), "N0SKY>N0BBS-1,RELAY*,WIDE2-2");

  const std::string i = ax25::EncodeFrame(Make(FrameType::kI, true, true, 2, 5, "x"));
  // 5 << 5 is 0xA0, P is 0x10 and 2 << 1 is 0x04, together 0xB4.
  EXPECT_EQ(static_cast<unsigned char>(i[14]), 0xB4);  // N(R) 5, P, N(S) 2
  EXPECT_EQ(static_cast<unsigned char>(i[15]), 0xF0);
}

TEST(Frame, BadFramesAreRefused) {
  const std::string good = ax25::EncodeFrame(Make(FrameType::kI, true, false, 1, 2, "hello"));
  const std::string rr = ax25::EncodeFrame(Make(FrameType::kRR, false, false));
  std::string lower = good;
  // Callsign characters travel shifted left by one, so the low bit stays clear and the case is all
  // that is wrong here.
  lower[0] = static_cast<char>('n' << 1);
  std::string inner_blank = good;
  // Turns "N0BBS " into "N BBS ". Blanks may pad the end of a callsign, but no character may
  // follow one.
  inner_blank[1] = static_cast<char>(' ' << 1);
  std::string early_end = good;
  early_end[3] = static_cast<char>(early_end[3] | 1);
  std::string nine_digis = good.substr(0, 14);
  // Clears the bit that ends the address field after the source, so that the parser reads on into
  // the digipeaters.
  nine_digis[13] = static_cast<char>(nine_digis[13] & ~1);
  for (int i = 0; i < 9; ++i) {
    std::string digi = ax25::EncodeFrame(Make(FrameType::kUA, false, false)).substr(7, 7);
    // Only the ninth address ends the field. Each one is well formed, which leaves their number,
    // one over the limit of eight, as the reason to refuse.
    digi[6] = static_cast<char>(i == 8 ? 0x61 : 0x60);
    nine_digis += digi;
  }
  nine_digis += "\x03\xF0";
  std::string dest_only = good.substr(0, 7);
  // Ends the address field after seven bytes, before any source address.
  dest_only[6] = static_cast<char>(dest_only[6] | 1);
  dest_only += "\x03\xF0";
  const struct {
    const char* what;
    std::string bytes;
    ParseResult result;
  } cases[] = {
      {"empty", "", ParseResult::kTruncated},
      {"half an address", good.substr(0, 10), ParseResult::kTruncated},
      {"no control field", good.substr(0, 14), ParseResult::kTruncated},
      {"I frame without PID", good.substr(0, 15), ParseResult::kTruncated},
      {"information over 2048", good.substr(0, 16) + std::string(2049, 'x'), ParseResult::kTooLong},
      {"lower-case callsign", lower, ParseResult::kBadAddress},
      {"blank inside a callsign", inner_blank, ParseResult::kBadAddress},
      {"extension bit in a callsign byte", early_end, ParseResult::kBadAddress},
      {"nine digipeaters", nine_digis, ParseResult::kBadAddress},
      {"destination alone", dest_only, ParseResult::kBadAddress},
      {"unknown U frame", good.substr(0, 14) + "\x07", ParseResult::kBadControl},
      {"information after RR", rr + "x", ParseResult::kBadControl},
  };
  for (const auto& c : cases) {
    Frame f;
    EXPECT_EQ(ax25::ParseFrame(c.bytes, f), c.result) << c.what;
  }
}

// Modulo 128: I and S frames have two control bytes (N(S) in the first, N(R)
// and P/F in the second), U frames one, and they read back only as such.
TEST(Frame, Modulo128) {
  const struct {
    Frame f;
    std::string control;  // the bytes after the addresses, PID included
  } cases[] = {
      {Make(FrameType::kI, true, true, 100, 77, "x"), "\xC8\x9B\xF0x"},
      {Make(FrameType::kI, true, false, 127, 0), std::string("\xFE\x00\xF0", 3)},
      {Make(FrameType::kRR, false, true, 0, 127), "\x01\xFF"},
      {Make(FrameType::kRNR, true, false, 0, 64), "\x05\x80"},
      {Make(FrameType::kREJ, false, false, 0, 3), "\x09\x06"},
      {Make(FrameType::kSREJ, false, true, 0, 5), "\x0D\x0B"},
      {Make(FrameType::kSABME, true, true), "\x7F"},
      {Make(FrameType::kUA, false, true), "\x73"},
  };
  // Taken by copy, because the table is const and modulo128 is set on each frame.
  for (auto c : cases) {
    SCOPED_TRACE(static_cast<int>(c.f.type));
    c.f.modulo128 = true;
    const std::string bytes = ax25::EncodeFrame(c.f);
    ASSERT_GE(bytes.size(), 14u);
    // For the first case, N(S) 100 << 1 is 0xC8, and N(R) 77 << 1 with P in the low bit is 0x9B.
    EXPECT_EQ(bytes.substr(14), c.control);
    Frame back;
    ASSERT_EQ(ax25::ParseFrame(bytes, back, true), ParseResult::kOk);
    EXPECT_EQ(back.type, c.f.type);
    EXPECT_EQ(back.poll, c.f.poll);
    EXPECT_EQ(back.ns, c.f.type == FrameType::kI ? c.f.ns : 0);
    EXPECT_EQ(back.nr, c.f.type <= FrameType::kSREJ ? c.f.nr : 0);
    EXPECT_EQ(back.info, c.f.info);
  }
  Frame rr = Make(FrameType::kRR, false, false, 0, 9);
  rr.modulo128 = true;
  const std::string two = ax25::EncodeFrame(rr);
  std::string reserved = two;
  // RR's first control byte is 0x01; 0x21 sets a reserved bit beside it.
  reserved[14] = static_cast<char>(0x21);
  Frame f;
  EXPECT_EQ(ax25::ParseFrame(two.substr(0, 15), f, true), ParseResult::kTruncated);
  EXPECT_EQ(ax25::ParseFrame(reserved, f, true), ParseResult::kBadControl);
  EXPECT_EQ(ax25::ParseFrame(two + "x", f, true), ParseResult::kBadControl);
  // Read modulo 8, the second control byte is a field an S frame has not.
  EXPECT_EQ(ax25::ParseFrame(two, f), ParseResult::kBadControl);
  // The type is expected in f although the parse was refused. Air::Pump relies on something
  // similar: it ignores the result of its modulo 8 parse and looks up the link by f.dest.
  EXPECT_EQ(f.type, FrameType::kRR);
}

// A tap that knows no link reads each link in the modulo of its last SABM or SABME.
TEST(Frame, HeardParserFollowsEachLinksModulo) {
  // One parser serves the whole test, so the order of the calls below matters.
  ax25::HeardParser parser;
  auto heard = [&](Frame f, bool mod128) {
    f.modulo128 = mod128;
    Frame back;
    EXPECT_EQ(parser.Parse(ax25::EncodeFrame(f), back), ParseResult::kOk);
    return back;
  };
  EXPECT_EQ(heard(Make(FrameType::kI, true, false, 5, 2, "a"), false).ns, 5);
  // Encoded with modulo128 off, which changes nothing for a U frame: its control field is one byte
  // either way.
  heard(Make(FrameType::kSABME, true, true), false);
  Frame i = heard(Make(FrameType::kI, true, false, 100, 90, "b"), true);
  EXPECT_EQ(i.ns, 100);
  EXPECT_EQ(i.nr, 90);
  EXPECT_EQ(i.info, "b");
  Frame back_way = Make(FrameType::kRR, false, false, 0, 101);
  // The SABME went the other way, so the modulo must hold for both directions of a link.
  std::swap(back_way.src, back_way.dest);
  EXPECT_EQ(heard(back_way, true).nr, 101);
  heard(Make(FrameType::kSABM, true, true), false);
  EXPECT_EQ(heard(Make(FrameType::kI, true, false, 6, 1, "c"), false).ns, 6);
}

// The XID field as the 2.2 stacks on the air lay it out, and what is not one.
TEST(Xid, FieldsAndBytes) {
  ax25::XidParams p;
  p.srej = true;
  p.modulo128 = true;
  p.info_bytes = 256;
  p.window = 32;
  p.ack_ms = 3000;
  p.retries = 10;
  const std::string command = ax25::EncodeXid(p, true);
  // The length 0x0017 counts the 23 bytes after the four-byte header. The information size goes
  // out in bits: 256 bytes are 2048, or 0x0800. The 3000 ms are 0x0BB8.
  EXPECT_EQ(command, std::string("\x82\x80\x00\x17"
                                 "\x02\x02\x21\x00"
                                 "\x03\x03\x86\xA8\x02"
                                 "\x06\x02\x08\x00"
                                 "\x08\x01\x20"
                                 "\x09\x02\x0B\xB8"
                                 "\x0A\x01\x0A",
                                 27));
  ax25::XidParams back;
  ASSERT_TRUE(ax25::ParseXid(command, back));
  // The parsed field reports full_duplex as false, so p must say the same before the two can be
  // equal.
  p.full_duplex = false;
  EXPECT_EQ(back, p);
  // A response names SREJ alone; one without it, REJ.
  EXPECT_EQ(static_cast<unsigned char>(ax25::EncodeXid(p, false)[10]), 0x84);
  p.srej = false;
  ASSERT_TRUE(ax25::ParseXid(ax25::EncodeXid(p, false), back));
  EXPECT_EQ(back.srej, false);
  // Parameters we do not use are skipped; an empty field is an XID without any.
  ASSERT_TRUE(ax25::ParseXid(std::string("\x82\x80\x00\x06\x07\x01\x05\x08\x01\x04", 10), back));
  EXPECT_EQ(back.window, 4);
  // back was filled by earlier parses, so a parameter that is absent must be cleared, not left at
  // its old value.
  EXPECT_FALSE(back.info_bytes);
  ASSERT_TRUE(ax25::ParseXid("", back));
  EXPECT_EQ(back, ax25::XidParams{});
  // In order: a cut header, a wrong first byte, a wrong second byte, a length of 256 with three
  // bytes following, a parameter claiming two value bytes with one left, and a parameter without
  // its length.
  for (const std::string& bad :
       {std::string("\x82"), std::string("\x83\x80\x00\x00", 4), std::string("\x82\x81\x00\x00", 4),
        std::string("\x82\x80\x01\x00\x08\x01\x04", 7),
        std::string("\x82\x80\x00\x03\x08\x02\x04", 7), std::string("\x82\x80\x00\x01\x08", 5)})
    EXPECT_FALSE(ax25::ParseXid(bad, back)) << bad.size();
}

// EncodeFrame reports failure by an empty string, so a caller must check for that before sending.
TEST(Frame, WhatCannotBeSentEncodesToNothing) {
  Frame long_info = Make(FrameType::kI, true, false, 0, 0, std::string(2049, 'x'));
  Frame bad_call = Make(FrameType::kUA, false, false);
  // Seven characters, one too many, set directly because ParseAddress would refuse the text.
  bad_call.dest.call = "TOOLONG";
  Frame many = Make(FrameType::kUA, false, false);
  many.digis.assign(9, Call("RELAY"));
  Frame info_on_rr = Make(FrameType::kRR, false, false, 0, 0, "x");
  for (const Frame& f : {long_info, bad_call, many, info_on_rr})
    EXPECT_EQ(ax25::EncodeFrame(f), "");
}

// Parsing raises letters to upper case, and Text leaves out SSID 0. Air::Count compares with this
// text, so a station with SSID 0 is asked for as "N0SKY".
TEST(Address, Text) {
  EXPECT_EQ(ax25::ParseAddress("n0bbs-1")->Text(), "N0BBS-1");
  EXPECT_EQ(ax25::ParseAddress("N0SKY-0")->Text(), "N0SKY");
  for (const char* bad : {"", "-1", "TOOLONG", "N0BBS-16", "N0BBS-", "N0/BBS", "N0BBS-1x"})
    EXPECT_FALSE(ax25::ParseAddress(bad)) << bad;
}

}  // namespace
