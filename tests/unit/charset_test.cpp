#include "ui/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::Charset;

struct DecodeCase {
  Charset charset;
  std::string bytes;
  bool open_end;
  std::string shown;  // UTF-8, a character a cell
};

TEST(CharsetTest, BytesBecomeOneCharacterACellInEachSet) {
  const DecodeCase cases[] = {
      {Charset::kCp437, "caf\x82 \xC4\xCD", false, "café ─═"},
      {Charset::kLatin1, "caf\xE9 \xC4\xFF", false, "café Äÿ"},
      {Charset::kLatin1, "a\x85" "b", false, "a�b"},  // no control characters on screen
      {Charset::kUtf8, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA1", false, "café € �"},  // wide
      {Charset::kUtf8, "\xD0\x9F\xD1\x80\xD0\xB8", false, "При"},
      // Each broken or impossible sequence keeps one cell per byte it used.
      {Charset::kUtf8, "a\xFF" "b", false, "a�b"},
      {Charset::kUtf8, "a\xC3" "b", false, "a�b"},
      {Charset::kUtf8, "a\xE2\x82" "b", false, "a�b"},
      {Charset::kUtf8, "a\x80\x80" "b", false, "a��b"},
      {Charset::kUtf8, "\xC0\xAF", false, "��"},          // overlong
      {Charset::kUtf8, "\xE0\x80\xAF", false, "���"},     // overlong
      {Charset::kUtf8, "\xED\xA0\x80", false, "���"},     // a surrogate
      {Charset::kUtf8, "\xF4\x90\x80\x80", false, "����"}, // past U+10FFFF
      {Charset::kUtf8, "\xC2\x85", false, "�"},           // a control character
      {Charset::kUtf8, "e\xCC\x81", false, "e�"},         // a combining mark
      // A character still on its way is a blank until the rest comes.
      {Charset::kUtf8, "caf\xC3", true, "caf "},
      {Charset::kUtf8, "caf\xC3", false, "caf�"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::u32string cells = ui::DecodeCells(c.bytes, c.charset, c.open_end);
    EXPECT_EQ(ui::ToUtf8(cells), c.shown);
    // The splitter agrees with the decoder on where each cell begins.
    ui::CellSplitter split(c.charset);
    std::size_t starts = 0;
    for (char b : c.bytes) starts += split.StartsCell(static_cast<unsigned char>(b)) ? 1 : 0;
    EXPECT_EQ(starts, cells.size());
  }
}

TEST(CharsetTest, TheSplitterKeepsItsPlaceAcrossReads) {
  ui::CellSplitter split(Charset::kUtf8);
  EXPECT_TRUE(split.StartsCell(0xE2));
  // ... the next read:
  EXPECT_FALSE(split.StartsCell(0x82));
  EXPECT_FALSE(split.StartsCell(0xAC));
  EXPECT_TRUE(split.StartsCell(0xAC));  // a stray continuation is a cell of its own
  split.Reset();
  EXPECT_TRUE(split.StartsCell(0x82));
}

TEST(CharsetTest, TheLastCellBeginsAtItsLeadByte) {
  EXPECT_EQ(ui::LastCellStart("ab\xC3\xA9", Charset::kUtf8), 2u);
  EXPECT_EQ(ui::LastCellStart("ab\xC3\xA9", Charset::kLatin1), 3u);
  EXPECT_EQ(ui::LastCellStart("a\xE2\x82\xAC", Charset::kUtf8), 1u);
  EXPECT_EQ(ui::LastCellStart("", Charset::kUtf8), 0u);
}

// Typed text is held as UTF-8, whatever the key gave; it goes out in the
// chosen set, a character the set lacks (or a byte that is not UTF-8) as "?".
TEST(CharsetTest, TypedTextIsSentInTheChosenSet) {
  const std::string typed = "caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC \xE2\x94\x80\x1a\xFF";  // café — € ─ ^Z
  EXPECT_EQ(ui::EncodeTyped(typed, Charset::kCp437), "caf\x82 ? ? \xC4\x1a?");
  EXPECT_EQ(ui::EncodeTyped(typed, Charset::kLatin1), "caf\xE9 ? ? ?\x1a?");
  EXPECT_EQ(ui::EncodeTyped(typed, Charset::kUtf8), typed);
  for (char32_t c : {U'\u00E9', U'\u2014', U'\u20AC', U'\u2500', U'\u00C3'}) {
    EXPECT_EQ(ui::CanEncode(c, Charset::kCp437), c == U'\u00E9' || c == U'\u2500');
    EXPECT_EQ(ui::CanEncode(c, Charset::kLatin1), c == U'\u00E9' || c == U'\u00C3');
    EXPECT_TRUE(ui::CanEncode(c, Charset::kUtf8));
  }
}

}  // namespace
