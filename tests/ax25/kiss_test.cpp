/*
 * Checks the KISS encoder against exact bytes, then feeds encoded, malformed and random streams to
 * the decoder. Each decoding test keeps one KissDecoder for its whole stream, because an
 * unfinished frame has to survive from one Feed to the next. Recovery is tested by sending a good
 * frame after the bad bytes and looking for it last in the output.
 */
#include "ax25/kiss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ax25::KissCommand;
using ax25::KissDecoder;
using ax25::KissReceived;

std::vector<KissReceived> Decode(KissDecoder& d, const std::string& bytes, bool bytewise = false) {
  std::vector<KissReceived> out;
  if (!bytewise) {
    d.Feed(bytes, out);
  } else {
    for (char c : bytes) d.Feed(std::string(1, c), out);
  }
  return out;
}

TEST(Kiss, EncodeEscapes) {
  // The literals are split so that a hex escape does not swallow the letter after it, and the
  // lengths are given because the 0x00 type byte would otherwise end the string.
  EXPECT_EQ(ax25::KissData(std::string("a\xC0"
                                       "b\xDB"
                                       "c",
                                       5)),
            std::string("\xC0\x00"
                        "a\xDB\xDC"
                        "b\xDB\xDD"
                        "c\xC0",
                        10));
  EXPECT_EQ(ax25::KissParameter(KissCommand::kTxDelay, 30), std::string("\xC0\x01\x1E\xC0", 4));
  // The port goes in the high four bits of the type byte: port 1 with command 2 gives 0x12.
  EXPECT_EQ(ax25::KissParameter(KissCommand::kPersistence, 63, 1),
            std::string("\xC0\x12\x3F\xC0", 4));
  EXPECT_EQ(ax25::KissParameter(KissCommand::kSlotTime, 10), std::string("\xC0\x03\x0A\xC0", 4));
}

// Every byte value survives, however the stream is cut into batches.
TEST(Kiss, RoundTripInAnyBatches) {
  std::string payload;
  for (int i = 0; i < 256; ++i) payload += static_cast<char>(i);
  // Two FENDs meet where the frames join, and the empty frame between them must not be reported.
  const std::string stream = ax25::KissData(payload) + ax25::KissData("second");
  for (bool bytewise : {false, true}) {
    KissDecoder d;
    const auto out = Decode(d, stream, bytewise);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].payload, payload);
    EXPECT_EQ(out[0].command, 0);
    EXPECT_EQ(out[0].port, 0);
    EXPECT_EQ(out[1].payload, "second");
    EXPECT_EQ(d.dropped(), 0u);
  }
}

TEST(Kiss, BadInputIsDroppedAndTheNextFrameSurvives) {
  const std::string next = ax25::KissData("next");
  // The first x of the long frame is its type byte, so the payload is one byte over the limit.
  // Empty frames and leading noise are skipped without being counted.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t dropped;
  } cases[] = {
      {"escape at the end of a frame",
       std::string("\xC0\x00"
                   "ab\xDB\xC0",
                   6),
       1},
      {"escape of a plain byte",
       std::string("\xC0\x00"
                   "a\xDB"
                   "xb\xC0",
                   7),
       1},
      {"frame too long", "\xC0" + std::string(ax25::kMaxKissPayload + 2, 'x') + "\xC0", 1},
      {"empty frames", std::string("\xC0\xC0\xC0", 3), 0},
      {"garbage before the first FEND", "noise", 0},
  };
  for (const auto& c : cases) {
    KissDecoder d;
    const auto out = Decode(d, c.bytes + next);
    ASSERT_FALSE(out.empty()) << c.what;
    EXPECT_EQ(out.back().payload, "next") << c.what;
    EXPECT_EQ(d.dropped(), c.dropped) << c.what;
  }
}

TEST(Kiss, GarbageNeverHangsOrGrows) {
  KissDecoder d;
  std::string noise;
  unsigned x = 12345;
  for (int i = 0; i < 100000; ++i) {
    // Unsigned overflow wraps, so the noise is the same on every run.
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 16);
  }
  std::vector<KissReceived> out;
  d.Feed(noise, out);
  for (const auto& f : out) EXPECT_LE(f.payload.size(), ax25::kMaxKissPayload);
  // The noise may end inside a frame, which the leading FEND here closes, so more than one frame
  // can come out.
  const auto after = Decode(d, ax25::KissData("clean"));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().payload, "clean");
}

}  // namespace
