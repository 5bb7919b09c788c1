// A multi-line text field: the editor of the file editor and, read-only, the
// scrolling viewer. The text is held as lines of bytes (code page 437) with
// the cursor at a line and a byte within it; tabs show as the blanks up to
// the next multiple of 8, so the cursor's screen column is worked out here,
// and a view only copies the rows it shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace ui {

class TextArea final : public Control {
 public:
  TextArea(Form& f, std::string name, int index, Rect r);

  // Always at least one line.
  const std::vector<std::string>& lines() const { return lines_; }
  // Every line but the last ended by `line_end`; setting splits at LF, a CR
  // before it belonging to the line end. The cursor goes to the start.
  std::string Text(std::string_view line_end = "\r\n") const;
  void SetText(std::string_view text);
  void SetLines(std::vector<std::string> lines);

  int row() const { return row_; }
  int col() const { return col_; }  // a byte of lines()[row()], or its end
  void SetCursor(int row, int col);
  int top_row() const { return top_; }
  int left_column() const { return left_; }  // first screen column shown

  bool read_only = false;

  // A typed byte: printable bytes (and tab) are inserted, 13 splits the line,
  // 8 deletes before the cursor or joins the line to the one above. Other
  // control codes do nothing.
  void TypeChar(int ch);
  // Arrows, Home, End, Page Up, Page Down and Delete (which joins the next
  // line at the end of one).
  // `shift` as KeyUp reports it: Ctrl with Home or End goes to the text's
  // first or last line.
  void Key(int key_code, int shift = 0);
  // A click on cell (x, y) of the area: the cursor goes to the nearest byte.
  void ClickAt(int x, int y);
  // Moves the shown part by `rows` (the wheel), the cursor staying in sight.
  void Scroll(int rows);

  // The bytes shown on screen row `y` (tabs expanded, cut to the width).
  std::string ShownRow(int y) const;
  // The cursor's cell within the area.
  int CursorX() const;
  int CursorY() const { return row_ - top_; }

  std::function<void()> on_change;
  // The cursor or the shown part moved (also after a change).
  std::function<void()> on_move;

 private:
  void Changed();
  void FollowCursor();
  // Read-only: the shown part moves `columns` sideways, up to the end of the
  // longest row shown.
  void ScrollColumns(int columns);
  void Moved();
  int Rows() const;
  int Columns() const;

  std::vector<std::string> lines_{std::string()};
  int row_ = 0;
  int col_ = 0;
  int want_column_ = 0;  // the screen column kept over Up and Down
  int top_ = 0;
  int left_ = 0;
};

// Screen column of byte `col` of `line`; the byte at a screen column.
int ColumnOf(std::string_view line, int col);
int ByteAtColumn(std::string_view line, int column);

}  // namespace ui
