// The character set of received text: what the screen makes of the bytes
// the BBS sends, and which bytes a typed letter becomes. Code page 437 is the
// PC's own (a byte a cell); ISO-8859-1 is a byte a cell too; in UTF-8 a
// character of several bytes takes one cell. Files, capture, print and YAPP
// never see this: they keep the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

enum class Charset { kCp437, kLatin1, kUtf8 };

// What a byte that is not text in the character set shows.
inline constexpr char32_t kReplacementMark = 0xFFFD;

// Splits a stream of bytes into screen cells one byte at a time, keeping its
// place between calls, so a character split across two reads lands in one
// cell. Every byte is either the start of a new cell or the continuation of
// the one before; a sequence that breaks off keeps the cells it has (each
// shows the replacement mark), so what follows never shifts.
class CellSplitter {
 public:
  explicit CellSplitter(Charset charset = Charset::kCp437) : charset_(charset) {}
  // True when `b` begins a cell of its own.
  bool StartsCell(std::uint8_t b);
  void Reset() { pending_ = 0; }

 private:
  Charset charset_;
  int pending_ = 0;         // continuation bytes still to come
  std::uint8_t lead_ = 0;   // the lead byte of the sequence in hand
  bool second_ = false;     // the next continuation is the lead's first
};

// The characters `bytes` show, one a cell, split as CellSplitter splits them.
// With `open_end` a sequence still incomplete at the end shows as a blank (the
// rest may be on its way); otherwise it is the replacement mark.
std::u32string DecodeCells(std::string_view bytes, Charset charset, bool open_end = false);

// The characters of UTF-8 text, one for each cell CellSplitter makes, as
// they were typed: no replacement for the screen (a byte that is not UTF-8
// is kReplacementMark).
std::u32string Utf8Characters(std::string_view bytes);

// The byte where the last cell of `bytes` begins (0 when empty).
std::size_t LastCellStart(std::string_view bytes, Charset charset);

// Characters as UTF-8.
std::string ToUtf8(std::u32string_view text);

// Text typed on the keyboard, held as UTF-8, as the bytes the character set
// writes it with; a character it has no byte for (and a byte that is not
// UTF-8) becomes "?".
std::string EncodeTyped(std::string_view utf8, Charset charset);
// Whether the character set has a byte (or bytes) for `c`.
bool CanEncode(char32_t c, Charset charset);

}  // namespace ui
