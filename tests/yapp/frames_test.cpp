// Every frame the program writes, and the rules by which the receiver finds
// frames in what has arrived, byte for byte.
#include "yapp/frames.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_link.h"
#include "yapp/rx_buffer.h"

namespace {

using yapp_test::Bytes;

// Compares the YAPP frame builders with literal bytes, then runs the receiver's search and cut
// rules on prepared buffers. The larger tests are tables whose rows hold a callable; a loop calls
// it and prints the row's label on failure. The rows share one const set of frame codes, filled by
// InitYappFrames. Entering transparent mode is checked apart, with a fake link and a virtual
// clock, because there the times of the writes matter as well as their bytes.
core::YappFrames Frames() {
  core::YappFrames f;
  yapp::InitYappFrames(f);
  return f;
}

// Being const at namespace scope, it can be named by the lambdas in the tables without a capture,
// and no test can change it for the next.
const core::YappFrames kF = Frames();

std::string Name8() {
  return "FILE.TXT";
}

struct WrittenCase {
  const char* what;
  std::function<std::string()> make;
  std::string bytes;
};

TEST(YappFrames, EveryWrittenFrameByteForByte) {
  // A 0 byte inside a string literal would end the text when it is joined with +, so the 0 after
  // each field is added as this one-byte string.
  const std::string z(1, '\0');
  // In RE and CN the second byte counts the bytes after it: for RE 512 that is R, 0, a space,
  // three digits and 0, so 7. In HD it is two more than that count: 8 + 1 + 4 + 1 = 14 bytes
  // follow for FILE.TXT and 1234, and the byte is 16. DT writes a length of 256 as 0.
  const std::vector<WrittenCase> cases{
      {"RR", [] { return kF.YappRR; }, Bytes({6, 1})},
      {"RF", [] { return kF.YappRF; }, Bytes({6, 2})},
      {"AF", [] { return kF.YappAF; }, Bytes({6, 3})},
      {"AT", [] { return kF.YappAT; }, Bytes({6, 4})},
      {"SI", [] { return kF.YappSI; }, Bytes({5, 1})},
      {"HD start", [] { return kF.YappHD; }, Bytes({1})},
      {"DT start", [] { return kF.YappDT; }, Bytes({2})},
      {"EF", [] { return kF.YappEF; }, Bytes({3, 1})},
      {"ET", [] { return kF.YappET; }, Bytes({4, 1})},
      {"CN start", [] { return kF.YappCN; }, Bytes({24})},
      {"RE start", [] { return kF.YappRE; }, Bytes({21})},
      {"RE 0", [] { return yapp::ResumeFrame(kF, 0); }, Bytes({21, 5}) + "R" + z + " 0" + z},
      {"RE 512", [] { return yapp::ResumeFrame(kF, 512); }, Bytes({21, 7}) + "R" + z + " 512" + z},
      {"RE 12800", [] { return yapp::ResumeFrame(kF, 12800); },
       Bytes({21, 9}) + "R" + z + " 12800" + z},
      // Offsets of 16 MB and more stay exact digits.
      {"RE 20 MB", [] { return yapp::ResumeFrame(kF, 20971264); },
       Bytes({21, 12}) + "R" + z + " 20971264" + z},
      {"CN received", [] { return yapp::CancelFrame(kF, yapp::kAlreadyReceived); },
       Bytes({24, 16}) + "Already Received"},
      {"CN larger", [] { return yapp::CancelFrame(kF, yapp::kMoreLargeFile); },
       Bytes({24, 22}) + "Have a more large file"},
      {"HD 8 + 1234", [] { return *yapp::HeaderFrame(kF, Name8(), 1234); },
       Bytes({1, 16}) + "FILE.TXT" + z + "1234" + z},
      {"HD empty file", [] { return *yapp::HeaderFrame(kF, "A", 0); },
       Bytes({1, 6}) + "A" + z + "0" + z},
      {"HD 251", [] { return *yapp::HeaderFrame(kF, std::string(247, 'n'), 1234); },
       Bytes({1, 255}) + std::string(247, 'n') + z + "1234" + z},
      {"DT 256", [] { return yapp::DataFrame(kF, std::string(256, 'x')); },
       Bytes({2, 0}) + std::string(256, 'x')},
      {"DT 1", [] { return yapp::DataFrame(kF, "\x1a"); }, Bytes({2, 1, 26})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.make(), c.bytes) << c.what;
  // Name and size digits may come to 251 characters, where the length byte reaches 255 (247 + 1 +
  // 4 + 1 + 2). One character more would need 256, so no frame is returned.
  EXPECT_FALSE(yapp::HeaderFrame(kF, std::string(248, 'n'), 1234)) << "252 characters";
}

TEST(YappFrames, BlocksOfAFile) {
  // length -> the length bytes of its DT frames, EF following directly.
  const std::vector<std::pair<std::int64_t, std::vector<int>>> cases{
      {0, {}}, {1, {1}}, {255, {255}}, {256, {0}}, {512, {0, 0}}, {513, {0, 0, 1}}};
  for (const auto& [length, expected] : cases) {
    std::vector<int> got;
    // NextBlockLength gives 0 once nothing is left, which ends the loop. For 513, `left` runs 513,
    // 257, 1, 0 and the blocks are 256, 256 and 1; the mask turns each 256 into the 0 that a DT
    // frame carries.
    for (std::int64_t left = length; int n = yapp::NextBlockLength(left); left -= n)
      got.push_back(n & 0xff);
    EXPECT_EQ(got, expected) << length;
  }
}

TEST(YappFrames, TransparentModeIsCommandByteThenTransOneSecondApart) {
  core::VirtualClock clock;
  yapp_test::FakeLink link(clock);
  const double t0 = clock.Now();
  yapp::EnterTransparentMode(link, clock);
  ASSERT_EQ(link.writes.size(), 2u);
  EXPECT_EQ(link.writes[0].bytes, "\x03");
  EXPECT_DOUBLE_EQ(link.writes[0].at, t0);
  EXPECT_EQ(link.writes[1].bytes, "trans\r");
  EXPECT_DOUBLE_EQ(link.writes[1].at, t0 + 1);
  // A second pause follows the command, so the call returns one second after its last write. The
  // clock is virtual, so these pauses show up as exact differences in its time.
  EXPECT_DOUBLE_EQ(clock.Now(), t0 + 2);
  EXPECT_EQ(link.transparent, 1);
}

// A rule applied to a buffer: whether it matched, what it read, what is left.
struct RuleCase {
  const char* what;
  std::string in;
  std::function<std::string(yapp::RxBuffer&)> rule;  // returns what it read
  std::string result;
  // The whole buffer after the rule, so a rule that only looks, or finds nothing, must give back
  // `in` unchanged.
  std::string left;
};

// Turns a yes or no into text, so that rules returning a bool, a number or a string fit the same
// table.
std::string Found(bool b) {
  return b ? "found" : "no";
}

TEST(YappRxRules, FramesFoundAndCutInTheBuffer) {
  const std::string z(1, '\0');
  auto si = [](bool plain) {
    // `plain` is captured by value because the inner lambda runs from the table, long after this
    // call has returned.
    return [plain](yapp::RxBuffer& rx) { return Found(yapp::TakeSendInit(rx, kF, plain)); };
  };
  // The two modes differ in what the SI rule leaves behind. Plain mode cuts the SI, so its header
  // is found without one: 7 1 9 leaves 9. FBB mode keeps the SI in the buffer because its header
  // rule requires it: 1 9 alone is no header, while 5 1 13 10 1 9 is and leaves 9.
  auto header = [](bool plain) {
    return [plain](yapp::RxBuffer& rx) { return Found(yapp::TakeHeaderStart(rx, kF, plain)); };
  };
  auto block = [](yapp::RxBuffer& rx) {
    // TakeBlockStart is called only once DT and its length byte are both there; a lone 2 at the
    // end must stay until the next byte comes. Taking the start also drops whatever stood before
    // DT, such as a date field.
    if (!yapp::BlockStartArrived(rx, kF)) return std::string("no");
    return std::to_string(yapp::TakeBlockStart(rx, kF));
  };
  auto ef = [](yapp::RxBuffer& rx) {
    // Only kArrived goes on to the cut. A buffer ending in 3 1 or 3 1 24 is undecided, since a
    // cancel may still be on its way, and stays whole. With 3 1 24 5 the last byte rules the
    // cancel out, so EF is cut and 24 5 remains.
    switch (yapp::LookForEndOfFile(rx, kF)) {
      case yapp::EndOfFile::kNotYet:
        return std::string("no");
      case yapp::EndOfFile::kCancelMayFollow:
        return std::string("maybe");
      case yapp::EndOfFile::kArrived:
        break;
    }
    return std::string(yapp::TakeEndOfFile(rx, kF) ? "cancelled" : "found");
  };
  auto et = [](yapp::RxBuffer& rx) {
    // The rule reports nothing, so the fixed text is a filler and `left` decides the case. With an
    // ET everything through 4 1 goes (9 4 1 7 leaves 7); without one, just the first byte goes (9
    // 4 2 leaves 4 2).
    yapp::CutEndOfTransmission(rx, kF);
    return std::string("cut");
  };
  auto fields = [](yapp::RxBuffer& rx) { return Found(yapp::HeaderFieldsArrived(rx)); };
  auto name_then_size = [](yapp::RxBuffer& rx) {
    // The name must go first, because HeaderSizeText reads from the front of the buffer up to the
    // next 0 and cuts nothing. Without any 0 the name stays and is itself returned as the size
    // text.
    yapp::CutHeaderName(rx);
    return yapp::HeaderSizeText(rx);
  };
  const std::vector<RuleCase> cases{
      {"plain SI after text: cut after it", "Ready\r" + Bytes({5, 1, 1}), si(true), "found",
       Bytes({1})},
      {"FBB SI stays", "Ready\r" + Bytes({5, 1}), si(false), "found", "Ready\r" + Bytes({5, 1})},
      {"no SI", Bytes({5, 2, 1}), si(true), "no", Bytes({5, 2, 1})},
      {"FBB header at the SI's second byte", Bytes({5, 1, 1, 9}) + "A", header(false), "found",
       Bytes({9}) + "A"},
      {"FBB header needs the SI", Bytes({1, 9}) + "A", header(false), "no", Bytes({1, 9}) + "A"},
      {"FBB header after stray bytes", Bytes({5, 1, 13, 10, 1, 9}) + "A", header(false), "found",
       Bytes({9}) + "A"},
      {"FBB header after a repeated SI", Bytes({5, 1, 13, 5, 1, 1, 9}), header(false), "found",
       Bytes({9})},
      {"FBB SI and stray bytes only", Bytes({5, 1, 13, 10}), header(false), "no",
       Bytes({5, 1, 13, 10})},
      {"plain header: first byte 1", Bytes({7, 1, 9}) + "A", header(true), "found",
       Bytes({9}) + "A"},
      {"size not yet", "NAME" + z + "  12", fields, "no", "NAME" + z + "  12"},
      {"name and size", "NAME" + z + "    660" + z, fields, "found", "NAME" + z + "    660" + z},
      {"name cut, size read, date left", "NAME" + z + "    660" + z + "0123ABCD" + z,
       name_then_size, "    660", "    660" + z + "0123ABCD" + z},
      {"no 0: nothing cut", "NAME", name_then_size, "NAME", "NAME"},
      {"date field before DT discarded", "0123ABCD" + z + Bytes({2, 250}) + "dd", block, "250",
       "dd"},
      {"DT 0 is 256", Bytes({2, 0}) + "d", block, "256", "d"},
      {"DT without its length", "x" + Bytes({2}), block, "no", "x" + Bytes({2})},
      {"EF alone: a cancel may follow", "tail" + Bytes({3, 1}), ef, "maybe",
       "tail" + Bytes({3, 1})},
      {"EF and other bytes", "tail" + Bytes({3, 1, 13}), ef, "found", "\r"},
      {"EF then CAN 6 Abort CR", Bytes({3, 1, 24, 6}) + "Abort\r", ef, "cancelled", "\r"},
      {"EF then a lone CAN", Bytes({3, 1, 24}), ef, "maybe", Bytes({3, 1, 24})},
      {"EF then CAN other", Bytes({3, 1, 24, 5}), ef, "found", Bytes({24, 5})},
      {"ET", Bytes({9, 4, 1, 7}), et, "cut", Bytes({7})},
      {"no ET: first byte", Bytes({9, 4, 2}), et, "cut", Bytes({4, 2})},
  };
  for (const auto& c : cases) {
    // A new buffer for each row, so bytes left by one rule cannot reach the next.
    yapp::RxBuffer rx;
    rx.Append(c.in);
    EXPECT_EQ(c.rule(rx), c.result) << c.what;
    EXPECT_EQ(std::string(rx.view()), c.left) << c.what;
  }
}

TEST(YappRxRules, SizeTextIsAWholeNumberOfBytes) {
  // Spaces around the digits are accepted, but signs, inner spaces, other characters and exponents
  // are not. The largest value is that of a signed 64-bit integer; one more gives no value instead
  // of wrapping to a negative size.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"1000", 1000},
      {"    660", 660},
      {" 20971520 ", 20971520},
      {"0", 0},
      {"9223372036854775807", INT64_C(9223372036854775807)},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5E+07", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(yapp::ParseSizeText(text), value) << text;
}

TEST(YappRxRules, PositionsCountFromOneAndCutsSurviveCompaction) {
  yapp::RxBuffer rx;
  // Since positions start at 1, 0 is free to mean that the text is not there.
  EXPECT_EQ(rx.Find(">"), 0u);
  rx.Append("ab>c");
  EXPECT_EQ(rx.Find(">"), 3u);
  // Long runs of cuts and appends keep the order of the bytes.
  std::string expected;
  // Each round adds three bytes and cuts two, so the buffer grows by one a round, from 4 bytes to
  // 5004, while its front keeps moving. The letter changes every round, so a lost or misplaced run
  // shows.
  for (int i = 0; i < 5000; ++i) {
    rx.Append(std::string(3, static_cast<char>('a' + i % 26)));
    rx.CutFront(2);
  }
  for (int i = 0; i < 5000; ++i) expected += std::string(3, static_cast<char>('a' + i % 26));
  // 4 + 15000 bytes went in and 5000 cuts of 2 took the first 10000, so what remains must be the
  // input from offset 10000 on.
  EXPECT_EQ(std::string(rx.view()), ("ab>c" + expected).substr(10000));
}

}  // namespace
