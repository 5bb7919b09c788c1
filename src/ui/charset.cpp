#include "ui/charset.h"

#include <vector>

#include "ui/cp437.h"

namespace ui {
namespace {

bool IsContinuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Continuation bytes after a lead byte; 0 for a byte that starts no sequence.
int ContinuationsAfter(std::uint8_t lead) {
  // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF, so
  // neither counts as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The first continuation byte is narrower after some leads: that is what
// keeps out overlong forms, surrogates and values past U+10FFFF.
bool FirstContinuationFits(std::uint8_t lead, std::uint8_t b) {
  switch (lead) {
    case 0xE0: return b >= 0xA0;
    case 0xED: return b <= 0x9F;
    case 0xF0: return b >= 0x90;
    case 0xF4: return b <= 0x8F;
    default: return true;
  }
}

struct Range {
  char32_t first, last;
};

// Characters a terminal does not draw in exactly one column: combining marks
// and other zero-width ones, and the wide ones of East Asian scripts and the
// emoji. Shown as they are, they would shift the rest of the row.
constexpr Range kNotOneColumn[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E3A}, {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x231A, 0x231B}, {0x2329, 0x232A},
    {0x23E9, 0x23EC}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x26AA, 0x26AB},
    {0x2E80, 0x303E}, {0x3041, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE00, 0xFE0F}, {0xFE10, 0xFE19}, {0xFE20, 0xFE2F}, {0xFE30, 0xFE6F}, {0xFEFF, 0xFEFF},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD}, {0xE0000, 0xE0FFF},
};

char32_t OneColumn(char32_t c) {
  if (c >= 0x80 && c < 0xA0) return kReplacementMark;  // control characters
  if (c < 0x300) return c;
  for (const Range& r : kNotOneColumn)
    if (c >= r.first && c <= r.last) return kReplacementMark;
  return c;
}

char32_t ByteCell(std::uint8_t b, Charset charset) {
  if (charset == Charset::kCp437 || b < 0x80) return Cp437ToUnicode(b);
  if (charset == Charset::kLatin1) return b >= 0xA0 ? char32_t{b} : kReplacementMark;
  // Reached in UTF-8 for a byte that is neither ASCII nor a valid lead, such as a stray
  // continuation.
  return kReplacementMark;
}

// The size of c picks one to four bytes: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void Utf8Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) Utf8Append(out, c);
  return out;
}

bool CellSplitter::StartsCell(std::uint8_t b) {
  if (charset_ != Charset::kUtf8) return true;
  // lead_ and second_ are read only while pending_ is above zero, so Reset need clear nothing
  // else. A byte that does not fit falls through and is judged afresh as a start: a letter after a
  // broken sequence keeps its own cell.
  if (pending_ > 0 && IsContinuation(b) && (!second_ || FirstContinuationFits(lead_, b))) {
    --pending_;
    second_ = false;
    return false;
  }
  lead_ = b;
  pending_ = ContinuationsAfter(b);
  second_ = pending_ > 0;
  return true;
}

namespace {

// A character a cell; `screen`: as the screen shows it (the PC's symbols for
// control codes, one column each).
std::u32string DecodeUtf8(std::string_view bytes, bool open_end, bool screen) {
  std::u32string cells;
  cells.reserve(bytes.size());
  CellSplitter split(Charset::kUtf8);
  char32_t value = 0;  // the code point gathered for the cell in hand
  int missing = 0;     // its continuation bytes not yet seen
  auto close_cell = [&](bool at_end) {
    if (cells.empty()) return;
    if (missing == 0) {
      cells.back() = screen ? OneColumn(value) : value;
    } else {
      cells.back() = at_end && open_end ? U' ' : kReplacementMark;
    }
  };
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (split.StartsCell(b)) {
      close_cell(false);
      missing = ContinuationsAfter(b);
      value = missing == 0 ? (screen || b >= 0x80 ? ByteCell(b, Charset::kUtf8) : char32_t{b})
                           : char32_t{b} & (0x3Fu >> missing);
      cells += kReplacementMark;
    } else {
      value = (value << 6) | (b & 0x3Fu);
      --missing;
    }
  }
  close_cell(true);
  return cells;
}

}  // namespace

std::u32string DecodeCells(std::string_view bytes, Charset charset, bool open_end) {
  if (charset == Charset::kUtf8) return DecodeUtf8(bytes, open_end, true);
  std::u32string cells;
  cells.reserve(bytes.size());
  for (char c : bytes) cells += ByteCell(static_cast<std::uint8_t>(c), charset);
  return cells;
}

std::u32string Utf8Characters(std::string_view bytes) {
  return DecodeUtf8(bytes, false, false);
}

std::size_t LastCellStart(std::string_view bytes, Charset charset) {
  CellSplitter split(charset);
  std::size_t start = 0;
  // Scans from the front because a continuation byte cannot be judged alone: in 41 80 the 80 is a
  // cell of its own, in C3 80 it is not. The bytes must therefore begin at a cell boundary.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (split.StartsCell(static_cast<std::uint8_t>(bytes[i]))) start = i;
  return start;
}

bool CanEncode(char32_t c, Charset charset) {
  if (c < 0x80) return true;
  switch (charset) {
    case Charset::kUtf8:
      return c <= 0x10FFFF;
    case Charset::kLatin1:
      return c >= 0xA0 && c <= 0xFF;
    case Charset::kCp437:
      return UnicodeToCp437(c) >= 0;
  }
  return false;
}

std::string EncodeTyped(std::string_view utf8, Charset charset) {
  if (charset == Charset::kUtf8) return std::string(utf8);
  std::string out;
  for (char32_t c : Utf8Characters(utf8)) {
    if (c < 0x80)
      out += static_cast<char>(c);  // control codes (Ctrl-Z) too
    else if (c == kReplacementMark || !CanEncode(c, charset))
      out += '?';
    else
      out += static_cast<char>(charset == Charset::kLatin1 ? c : UnicodeToCp437(c));
  }
  return out;
}

}  // namespace ui
