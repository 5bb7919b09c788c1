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

TEST(CharsetTest, TypedLettersAreSentInTheChosenSet) {
  // Code page 437: é is 0x82, ─ is 0xC4.
  EXPECT_EQ(ui::EncodeTyped("caf\x82", Charset::kCp437), "caf\x82");
  EXPECT_EQ(ui::EncodeTyped("caf\x82", Charset::kLatin1), "caf\xE9");
  EXPECT_EQ(ui::EncodeTyped("caf\x82", Charset::kUtf8), "caf\xC3\xA9");
  EXPECT_EQ(ui::EncodeTyped("\xC4", Charset::kLatin1), "?");
  EXPECT_EQ(ui::EncodeTyped("\xC4", Charset::kUtf8), "\xE2\x94\x80");
}

}  // namespace
