/*
 * Keeps a text as lines of bytes and turns typed bytes, keys, clicks and scrolling into changes of
 * the text, the cursor and the shown part. Positions come in two units, bytes within a line and
 * screen columns, which part ways after a tab; ColumnOf() and ByteAtColumn() convert between them.
 * A typed edit changes `lines_` first, then brings the cursor into view, which calls on_move, and
 * calls on_change last. `lines_` is never empty, so the cursor's row can always be indexed.
 */
#include "ui/text_area.h"

#include <algorithm>

#include "ui/form.h"

namespace ui {
namespace {

constexpr int kTabWidth = 8;

// A tab at column 3 is 5 wide and one at column 8 is 8 wide, so a line has to be measured from its
// start.
int Width(char c, int column) {
  return c == '\t' ? kTabWidth - column % kTabWidth : 1;
}

}  // namespace

int ColumnOf(std::string_view line, int col) {
  int column = 0;
  const auto end = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, col)), line.size());
  for (std::size_t i = 0; i < end; ++i) column += Width(line[i], column);
  return column;
}

// With an "a", a tab and a "b", the tab covers columns 1 to 7: columns 1 to 4 give byte 1, the
// tab, and 5 to 8 give byte 2. Past the text the result is the line's length.
int ByteAtColumn(std::string_view line, int column) {
  int at = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int w = Width(line[i], at);
    // A click on the right half of a wide tab goes after it.
    if (column < at + (w + 1) / 2) return static_cast<int>(i);
    at += w;
  }
  return static_cast<int>(line.size());
}

TextArea::TextArea(Form& f, std::string name, int index, Rect r)
    : Control(f, Kind::kTextArea, std::move(name), index, r) {
  SetTabStop(true);
  SetBackColor(kWhite);
}

std::string TextArea::Text(std::string_view line_end) const {
  std::size_t size = 0;
  for (const auto& l : lines_) size += l.size() + line_end.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += line_end;
    text += lines_[i];
  }
  return text;
}

void TextArea::SetText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (true) {
    const auto lf = text.find('\n', from);
    if (lf == std::string_view::npos) {
      lines.emplace_back(text.substr(from));
      break;
    }
    std::size_t end = lf;
    // Testing `end > from` first keeps an empty first line from reading before the text.
    // "a\r\nb\n" gives "a", "b" and an empty last line.
    if (end > from && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(from, end - from));
    from = lf + 1;
  }
  SetLines(std::move(lines));
}

void TextArea::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  if (lines_.empty()) lines_.emplace_back();
  row_ = col_ = want_column_ = top_ = left_ = 0;
  Changed();
}

void TextArea::Changed() {
  Touch();
  if (on_change) on_change();
}

// At least 1, even for an empty rect: the clamp in Scroll() needs an upper bound that is not below
// the lower.
int TextArea::Rows() const {
  return std::max(1, rect().height);
}
int TextArea::Columns() const {
  return std::max(1, rect().width);
}

void TextArea::SetCursor(int row, int col) {
  row_ = std::clamp(row, 0, static_cast<int>(lines_.size()) - 1);
  col_ = std::clamp(col, 0, static_cast<int>(lines_[static_cast<std::size_t>(row_)].size()));
  want_column_ = ColumnOf(lines_[static_cast<std::size_t>(row_)], col_);
  FollowCursor();
}

// Moves the shown part by the least that brings the cursor in: with 20 rows shown from row 0, a
// cursor on row 20 makes row 1 the top. row_ and col_ must be in range already.
void TextArea::FollowCursor() {
  if (row_ < top_) top_ = row_;
  if (row_ >= top_ + Rows()) top_ = row_ - Rows() + 1;
  const int x = ColumnOf(lines_[static_cast<std::size_t>(row_)], col_);
  if (x < left_) left_ = x;
  // The cell after the last character counts too.
  if (x >= left_ + Columns()) left_ = x - Columns() + 1;
  Moved();
}

void TextArea::Moved() {
  Touch();
  if (on_move) on_move();
}

void TextArea::ScrollColumns(int columns) {
  int widest = 0;
  const int end = std::min(top_ + Rows(), static_cast<int>(lines_.size()));
  for (int r = top_; r < end; ++r) {
    const auto& line = lines_[static_cast<std::size_t>(r)];
    widest = std::max(widest, ColumnOf(line, static_cast<int>(line.size())));
  }
  // Leaves one blank cell after the longest row shown: a width of 100 in 80 columns stops at 21.
  // The cursor then goes to the left edge.
  left_ = std::clamp(left_ + columns, 0, std::max(0, widest - Columns() + 1));
  const auto& line = lines_[static_cast<std::size_t>(row_)];
  col_ = ByteAtColumn(line, left_);
  want_column_ = ColumnOf(line, col_);
  // Not FollowCursor(): on a row shorter than left_ it would pull the shown part back and undo the
  // scroll.
  Moved();
}

void TextArea::TypeChar(int ch) {
  ch &= 0xff;
  if (read_only) return;
  std::string& line = lines_[static_cast<std::size_t>(row_)];
  const auto at = static_cast<std::size_t>(col_);
  if (ch == kKeyReturn) {
    std::string rest = line.substr(at);
    line.erase(at);
    lines_.insert(lines_.begin() + row_ + 1, std::move(rest));
    SetCursor(row_ + 1, 0);
  } else if (ch == kKeyBack) {
    if (col_ > 0) {
      line.erase(at - 1, 1);
      SetCursor(row_, col_ - 1);
    } else if (row_ > 0) {
      std::string& above = lines_[static_cast<std::size_t>(row_ - 1)];
      // The length before the append is where the two lines meet: joining "ab" and "cd" puts the
      // cursor at byte 2.
      const int join = static_cast<int>(above.size());
      above += line;
      lines_.erase(lines_.begin() + row_);
      SetCursor(row_ - 1, join);
    } else {
      return;
    }
  } else if (ch >= 32 || ch == kKeyTab) {
    line.insert(at, 1, static_cast<char>(ch));
    SetCursor(row_, col_ + 1);
  } else {
    return;
  }
  Changed();
}

void TextArea::Key(int key_code, int shift) {
  const auto& line = lines_[static_cast<std::size_t>(row_)];
  const int last = static_cast<int>(lines_.size()) - 1;
  // Aims at want_column_ rather than the present column, so that going down from column 30 across
  // a row of 5 characters comes back to 30 on a longer row.
  auto to_row = [this](int r) {
    row_ = std::clamp(r, 0, static_cast<int>(lines_.size()) - 1);
    col_ = ByteAtColumn(lines_[static_cast<std::size_t>(row_)], want_column_);
    const int keep = want_column_;
    FollowCursor();
    want_column_ = keep;
  };
  switch (key_code) {
    case kKeyLeft:
      // The viewer shows no cursor: its arrows move what is shown.
      if (read_only)
        ScrollColumns(-1);
      else if (col_ > 0)
        SetCursor(row_, col_ - 1);
      else if (row_ > 0)
        SetCursor(row_ - 1, static_cast<int>(lines_[static_cast<std::size_t>(row_ - 1)].size()));
      break;
    case kKeyRight:
      if (read_only)
        ScrollColumns(1);
      else if (col_ < static_cast<int>(line.size()))
        SetCursor(row_, col_ + 1);
      else if (row_ < last)
        SetCursor(row_ + 1, 0);
      break;
    case kKeyUp:
      to_row(row_ - 1);
      break;
    case kKeyDown:
      to_row(row_ + 1);
      break;
    case kKeyPageUp:
      // The shown part and the cursor both move one row less than a page, which keeps one row of
      // the old page in sight.
      top_ = std::max(0, top_ - (Rows() - 1));
      to_row(row_ - (Rows() - 1));
      break;
    case kKeyPageDown:
      top_ = std::clamp(top_ + Rows() - 1, 0, std::max(0, last - Rows() + 1));
      to_row(row_ + Rows() - 1);
      break;
    case kKeyHome:
      if (shift & kCtrlShift) {
        SetCursor(0, 0);
      } else {
        SetCursor(row_, 0);
      }
      break;
    case kKeyEnd:
      if (shift & kCtrlShift) {
        SetCursor(last, static_cast<int>(lines_.back().size()));
      } else {
        SetCursor(row_, static_cast<int>(line.size()));
      }
      break;
    case kKeyDelete:
      if (read_only) break;
      if (col_ < static_cast<int>(line.size())) {
        lines_[static_cast<std::size_t>(row_)].erase(static_cast<std::size_t>(col_), 1);
      } else if (row_ < last) {
        lines_[static_cast<std::size_t>(row_)] += lines_[static_cast<std::size_t>(row_ + 1)];
        lines_.erase(lines_.begin() + row_ + 1);
      } else {
        break;
      }
      FollowCursor();
      Changed();
      break;
    default:
      break;
  }
}

void TextArea::ClickAt(int x, int y) {
  const int r = std::clamp(top_ + y, 0, static_cast<int>(lines_.size()) - 1);
  SetCursor(r, ByteAtColumn(lines_[static_cast<std::size_t>(r)], left_ + std::max(0, x)));
}

// With 100 lines in 20 rows the top stops at 80. A cursor left outside moves to the nearest row
// shown, at the column it had been keeping.
void TextArea::Scroll(int rows) {
  const int last_top = std::max(0, static_cast<int>(lines_.size()) - Rows());
  top_ = std::clamp(top_ + rows, 0, last_top);
  if (row_ < top_ || row_ >= top_ + Rows()) {
    const int r = std::clamp(row_, top_, top_ + Rows() - 1);
    const int keep = want_column_;
    row_ = std::min(r, static_cast<int>(lines_.size()) - 1);
    col_ = ByteAtColumn(lines_[static_cast<std::size_t>(row_)], keep);
    want_column_ = keep;
  }
  Moved();
}

std::string TextArea::ShownRow(int y) const {
  const int r = top_ + y;
  std::string shown;
  if (y < 0 || y >= Rows() || r >= static_cast<int>(lines_.size())) return shown;
  const std::string& line = lines_[static_cast<std::size_t>(r)];
  const int right = left_ + Columns();
  int column = 0;
  for (std::size_t i = 0; i < line.size() && column < right; ++i) {
    const int w = Width(line[i], column);
    // Goes cell by cell because either edge may cut a tab: with left_ at 3, a tab over columns 1
    // to 7 shows 5 blanks. A short row is not padded to the width.
    for (int k = 0; k < w; ++k, ++column)
      if (column >= left_ && column < right) shown += line[i] == '\t' ? ' ' : line[i];
  }
  return shown;
}

int TextArea::CursorX() const {
  return ColumnOf(lines_[static_cast<std::size_t>(row_)], col_) - left_;
}

}  // namespace ui
