/*
 * Turns received bytes into rows of the review ring, app_.LineBuffer. Add hands bytes one by one
 * to RowRules::Take, which edits the row through its RowTarget and calls WrapRow when a row is
 * full. Take only reports a CR, so Add itself moves to the next slot. begun_ tells this writer's
 * row from one the terminal left.
 */
#include "core/review_ring.h"

#include "core/text_charset.h"

namespace core {
namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kBackspace = 8;

// A slot holding one blank is free; an empty one is a row not yet begun.
bool Unused(const std::string& slot) {
  return slot.empty() || slot == " ";
}

}  // namespace

void RowRules::SetCharset(ui::Charset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  cells_ = ui::CellSplitter(charset);
}

void RowRules::NewRow() {
  column_ = 0;
  cells_.Reset();
}

RowRules::Byte RowRules::Take(char c, RowTarget& rows) {
  if (c == kLf) return Byte::kDropped;
  if (c == kBackspace) {
    std::string& row = rows.Row();
    if (!row.empty()) row.erase(ui::LastCellStart(row, charset_));
    if (column_ > 0) --column_;
    cells_.Reset();
    return Byte::kErased;
  }
  // The rest of a character of several bytes has its column already.
  if (c == kCr || cells_.StartsCell(static_cast<unsigned char>(c))) {
    // The wrap waits for the next character, and a CR counts as one: 80 characters and a CR leave
    // the full row and an empty one.
    if (column_ >= kColumns) {
      rows.WrapRow();
      column_ = 0;
    }
    ++column_;
  }
  if (c == kCr) {
    NewRow();
    return Byte::kEndOfLine;
  }
  const auto code = static_cast<unsigned char>(c);
  rows.Row() += code < 32 ? static_cast<char>(code + 32) : c;
  return Byte::kShown;
}

std::string& ReviewWriter::Row() {
  return app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)];
}

void ReviewWriter::NextSlot() {
  // After LineBufferLast the position returns to 1, and the row held there is lost.
  if (++app_.LineBufferPos > app_.LineBufferLast) app_.LineBufferPos = 1;
  Row().clear();
}

void ReviewWriter::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  rules_.SetCharset(TextCharset(app_.settings));
  if (!begun_) {
    if (!Unused(Row())) NextSlot();
    Row().clear();
    rules_.NewRow();
    begun_ = true;
  }
  for (char c : bytes)
    if (rules_.Take(c, *this) == RowRules::Byte::kEndOfLine) NextSlot();
}

void ReviewWriter::End() {
  if (begun_ && !Unused(Row())) NextSlot();
  begun_ = false;
}

}  // namespace core
