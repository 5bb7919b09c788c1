// The views of controls that show bytes: text boxes, list boxes and picture
// areas. Their contents are code page 437 (list entries and some text boxes
// may be UTF-8, such as file names), converted only here.
#include <algorithm>

#include "ui/charset.h"
#include "ui/cp437.h"
#include "ui/finalcut/fc_dialog.h"
#include "ui/finalcut/fc_widgets.h"

namespace ui::finalcut {

using ::finalcut::FColor;
using ::finalcut::FPoint;
using ::finalcut::FString;

namespace {

// A negative n gives an empty string; cast to size_t without the clamp it would ask for an
// enormous one.
FString Blanks(int n) {
  return FString(std::wstring(static_cast<std::size_t>(std::max(0, n)), L' '));
}

}  // namespace

// ---------------------------------------------------------------------------

TextBoxView::TextBoxView(FormDialog& dialog, ::finalcut::FWidget* parent, TextBox& box)
    : FWidget(parent), ControlView(dialog, box) {
  setVisibleCursor();
}

// Copies the model's text and byte selection, then turns both into cells, the unit that draw() and
// the mouse work in. SyncLook() stands first in the condition so that short-circuiting can't skip
// it: it updates its own copies while it compares.
bool TextBoxView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  const auto& box = static_cast<const TextBox&>(control_);
  if (SyncLook() || box.text() != text_ || box.sel_start() != byte_start_ ||
      box.sel_length() != byte_length_ || box.password != password_) {
    text_ = box.text();
    byte_start_ = box.sel_start();
    byte_length_ = box.sel_length();
    // Cells from here on: a character of several UTF-8 bytes is one.
    const Charset charset = box.utf8 ? Charset::kUtf8 : Charset::kCp437;
    // Index i must mean the same cell in cells_ and in cell_starts_, since the caret and clicks
    // are worked out with one and drawn with the other. Both are therefore built from text_ with
    // the same charset.
    cells_ = charset == Charset::kCp437 ? Cp437ToWide(text_) : [&] {
      std::wstring w;
      for (char32_t c : DecodeCells(text_, charset)) w += static_cast<wchar_t>(c);
      return w;
    }();
    // UTF-8 "aéb" is the bytes 61 C3 A9 62, so the starts become 0, 1, 3.
    cell_starts_.clear();
    CellSplitter split(charset);
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (split.StartsCell(static_cast<std::uint8_t>(text_[i])))
        cell_starts_.push_back(static_cast<int>(i));
    // Both ends are converted separately because a length in bytes is not a length in cells. In
    // "aéb", start 1 and length 2 give cells 1 and 2: one cell selected, caret at 2.
    const int from = CellAt(byte_start_);
    sel_start_ = from;
    sel_length_ = CellAt(byte_start_ + byte_length_) - from;
    // The caret stands after the selection.
    caret_ = sel_start_ + sel_length_;
    password_ = box.password;
    changed = true;
  }
  // After a layout change the caller repaints the whole dialog, so a repaint here would be wasted.
  if (changed && !layout) Repaint();
  return layout;
}

void TextBoxView::draw() {
  const int width = std::max(1, static_cast<int>(getWidth()));
  // Keep the caret in sight; the cell after the last character counts too.
  if (caret_ < scroll_) scroll_ = caret_;
  // Scrolls just far enough to put the caret in the last column: width 10, caret 12 and scroll 0
  // give scroll 3, and 12 - 3 + 1 is column 10.
  if (caret_ - scroll_ >= width) scroll_ = caret_ - width + 1;
  // substr() throws when its start lies beyond the end of the string; a start equal to the size is
  // allowed and gives an empty part.
  scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(cells_.size())));
  const std::wstring part =
      cells_.substr(static_cast<std::size_t>(scroll_), static_cast<std::size_t>(width));
  // One asterisk per cell keeps the length, so the caret and selection offsets below hold for
  // passwords too.
  const std::wstring shown = password_ ? std::wstring(part.size(), L'*') : part;
  // Disabled text is dark grey, or grey where dark grey is the background and would hide it.
  const FColor fore =
      isEnabled() ? PcColor(fore_) : PcColor(back_ == kDarkGrey ? kGrey : kDarkGrey);
  for (int row = 1; row <= static_cast<int>(getHeight()); ++row) {
    print() << FPoint{1, row};
    setColor(fore, PcColor(back_));
    // A selection that begins left of the view is cut at the first column: with scroll 3, start 1
    // and caret 6, from is 0 and to is 3. Without the focus to equals from, so the text goes out
    // in two plain pieces.
    if (row == 1) {
      // The selection shows in reverse colours while the box has the focus.
      const int from = std::clamp(sel_start_ - scroll_, 0, static_cast<int>(shown.size()));
      const int to =
          hasFocus() ? std::clamp(caret_ - scroll_, from, static_cast<int>(shown.size())) : from;
      print(FString(shown.substr(0, static_cast<std::size_t>(from))));
      if (to > from) {
        setColor(PcColor(back_), fore);
        print(FString(
            shown.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
        setColor(fore, PcColor(back_));
      }
      print(FString(shown.substr(static_cast<std::size_t>(to))));
      print(Blanks(width - static_cast<int>(shown.size())));
    } else {
      print(Blanks(width));
    }
  }
  // Comes after the scroll adjustment above, since the cursor column is counted from scroll_.
  PlaceCursor();
}

// Binary search for the first cell starting at or after the byte, which relies on cell_starts_
// being ascending. With starts 0, 1, 3, byte 3 gives cell 2, byte 2 (inside a character) also
// gives 2, and the end of the text, byte 4, gives 3.
int TextBoxView::CellAt(int byte) const {
  return static_cast<int>(std::lower_bound(cell_starts_.begin(), cell_starts_.end(), byte) -
                          cell_starts_.begin());
}

void TextBoxView::PlaceCursor() {
  setCursorPos(FPoint{caret_ - scroll_ + 1, 1});
}

void TextBoxView::onKeyPress(::finalcut::FKeyEvent* ev) {
  dialog_.RouteKey(ev);
}

void TextBoxView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  // Mouse columns count from 1, so with scroll 3 a click in column 1 is cell 3. A click right of
  // the text puts the caret at its end.
  const int cell = scroll_ + ev->getX() - 1;
  const int pos = cell >= 0 && cell < static_cast<int>(cell_starts_.size())
                      ? cell_starts_[static_cast<std::size_t>(cell)]
                      : static_cast<int>(text_.size());
  // The model counts in bytes, so the cell is converted before posting. The lambda holds only that
  // number and takes the control as its argument, so it doesn't depend on the view.
  dialog_.PostControl(control_, [pos](Control& c) {
    c.SetFocus();
    static_cast<TextBox&>(c).SetSelStart(pos);
  });
}

// Sync() doesn't compare the focus, yet draw() shows the selection by it, so a focus change has to
// ask for its own repaint.
void TextBoxView::onFocusIn(::finalcut::FFocusEvent*) {
  Repaint();
}
void TextBoxView::onFocusOut(::finalcut::FFocusEvent*) {
  Repaint();
}

// ---------------------------------------------------------------------------

PictureView::PictureView(FormDialog& dialog, ::finalcut::FWidget* parent, Picture& picture)
    : FWidget(parent), ControlView(dialog, picture) {}

// Compares cell by cell and copies the differences; a single changed cell repaints the whole
// picture, and an unchanged picture costs no drawing.
bool PictureView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  const auto& pic = static_cast<const Picture&>(control_);
  const int w = std::max(0, pic.rect().width);
  const int h = std::max(0, pic.rect().height);
  // The buffer is laid out by row, so a new width would shift the old rows. It is refilled with
  // default cells at the new size, which the loop below then overwrites from the model.
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    cells_.assign(static_cast<std::size_t>(w * h), Cell{});
    changed = true;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell& now = pic.At(x, y);
      Cell& mine = cells_[static_cast<std::size_t>(y * w + x)];
      if (now != mine) {
        mine = now;
        changed = true;
      }
    }
  }
  if (changed && !layout) Repaint();
  return layout;
}

void PictureView::draw() {
  // Runs of one colour pair go out as one string.
  for (int y = 0; y < height_; ++y) {
    print() << FPoint{1, y + 1};
    int x = 0;
    while (x < width_) {
      // The cell at x always matches itself, so end moves at least one past x and the outer loop
      // can't stall.
      const Cell& first = cells_[static_cast<std::size_t>(y * width_ + x)];
      std::wstring run;
      int end = x;
      while (end < width_) {
        const Cell& c = cells_[static_cast<std::size_t>(y * width_ + end)];
        if (c.fore != first.fore || c.back != first.back) break;
        // A nonzero wide character takes precedence over the code page byte.
        run += static_cast<wchar_t>(c.wide ? c.wide : Cp437ToUnicode(c.ch));
        ++end;
      }
      setColor(PcColor(first.fore), PcColor(first.back));
      print(FString(run));
      x = end;
    }
  }
}

void PictureView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() == ::finalcut::MouseButton::Left) Clicked();
}

void PictureView::onMouseDoubleClick(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() == ::finalcut::MouseButton::Left) DoubleClicked();
}

// ---------------------------------------------------------------------------

ListBoxView::ListBoxView(FormDialog& dialog, ::finalcut::FWidget* parent, ListBox& list)
    : FWidget(parent), ControlView(dialog, list) {}

bool ListBoxView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  const auto& list = static_cast<const ListBox&>(control_);
  // top_index is compared apart from the selection, because the wheel and the scroll bar change it
  // alone.
  if (SyncLook() || list.items() != items_ || list.list_index() != index_ ||
      list.top_index != top_) {
    items_ = list.items();
    index_ = list.list_index();
    top_ = list.top_index;
    changed = true;
  }
  if (changed && !layout) Repaint();
  return layout;
}

// Rows count from 1: with top_ at 5, row 1 is item 5. Callers must check for -1 before using the
// result as an index.
int ListBoxView::ItemAt(int y) const {
  const int i = top_ + y - 1;
  return i >= 0 && i < static_cast<int>(items_.size()) ? i : -1;
}

void ListBoxView::draw() {
  const int width = static_cast<int>(getWidth());
  const int height = static_cast<int>(getHeight());
  const int count = static_cast<int>(items_.size());
  // A scroll bar in the last column once the entries do not all fit.
  const bool bar = count > height && width > 2;
  const int text_width = bar ? width - 1 : width;
  const FColor fore =
      isEnabled() ? PcColor(fore_) : PcColor(back_ == kDarkGrey ? kGrey : kDarkGrey);
  const FColor back = PcColor(back_);
  const auto& theme = getColorTheme();
  int thumb = -1;
  if (bar) {
    // With 30 entries, height 10 and top 10, last_top is 20 and the thumb is 10 * 9 / 20 = 4, the
    // fifth row. Integer division rounds down, so the thumb reaches the bottom row only at the
    // last top.
    const int last_top = std::max(1, count - height);
    thumb = std::clamp(top_, 0, last_top) * (height - 1) / last_top;
  }
  for (int row = 0; row < height; ++row) {
    const int i = top_ + row;
    std::wstring text;
    if (i >= 0 && i < count) text = Utf8ToWide(items_[static_cast<std::size_t>(i)]);
    if (static_cast<int>(text.size()) > text_width)
      text.resize(static_cast<std::size_t>(text_width));
    // Padding overwrites whatever a longer entry left in this row, and blanks the rows below the
    // last item.
    text.resize(static_cast<std::size_t>(text_width), L' ');
    print() << FPoint{1, row + 1};
    // The check against count keeps a blank row from being highlighted when the index lies past
    // the end.
    if (i == index_ && i < count) {
      if (hasFocus())
        setColor(theme->selected_current_element_focus_fg,
                 theme->selected_current_element_focus_bg);
      else
        setColor(back, fore);
    } else {
      setColor(fore, back);
    }
    print(FString(text));
    if (bar) {
      setColor(theme->scrollbar_fg, theme->scrollbar_bg);
      print(row == thumb ? L'█' : L'░');
    }
  }
  // A selection scrolled out of sight leaves the cursor on the nearest visible row; no selection
  // (-1) leaves it on the top one.
  if (hasFocus())
    setCursorPos(FPoint{1, std::clamp(index_ - top_, 0, std::max(0, height - 1)) + 1});
}

void ListBoxView::onKeyPress(::finalcut::FKeyEvent* ev) {
  dialog_.RouteKey(ev);
}

void ListBoxView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  const int width = static_cast<int>(getWidth());
  const int height = static_cast<int>(getHeight());
  // This test must agree with draw() on when the bar exists and which column it takes, or clicks
  // on entries would page the list.
  if (static_cast<int>(items_.size()) > height && width > 2 && ev->getX() == width) {
    // The scroll bar: a page up or down, by which half was clicked.
    const int step = ev->getY() <= height / 2 ? -height : height;
    // Steps from the model's own top_index, not the view's copy, so a second click counts from
    // where the first left the list.
    dialog_.PostControl(control_, [step](Control& c) {
      auto& list = static_cast<ListBox&>(c);
      list.top_index =
          std::clamp(list.top_index + step, 0, std::max(0, list.list_count() - list.rect().height));
      list.form().Touch();
    });
    return;
  }
  // A click below the last item still gives the list the focus but keeps its selection.
  const int item = ItemAt(ev->getY());
  dialog_.PostControl(control_, [item](Control& c) {
    c.SetFocus();
    if (item >= 0) static_cast<ListBox&>(c).SetListIndex(item);
  });
}

void ListBoxView::onMouseDoubleClick(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  const int item = ItemAt(ev->getY());
  if (item < 0) return;
  dialog_.PostControl(control_, [item](Control& c) {
    auto& list = static_cast<ListBox&>(c);
    // The selection is set before DblClick(), so a handler that reads it finds the item under the
    // mouse.
    if (list.list_index() != item) list.SetListIndex(item);
    c.DblClick();
  });
}

// Scrolls one row without touching the selection. The clamp stops at the last full page: 30
// entries at height 10 give a top of at most 20.
void ListBoxView::onWheel(::finalcut::FWheelEvent* ev) {
  const int step = ev->getWheel() == ::finalcut::MouseWheel::Up ? -1 : 1;
  dialog_.PostControl(control_, [step](Control& c) {
    auto& list = static_cast<ListBox&>(c);
    list.top_index =
        std::clamp(list.top_index + step, 0, std::max(0, list.list_count() - list.rect().height));
    list.form().Touch();
  });
}

// The selected row has other colours with the focus than without it.
void ListBoxView::onFocusIn(::finalcut::FFocusEvent*) {
  Repaint();
}
void ListBoxView::onFocusOut(::finalcut::FFocusEvent*) {
  Repaint();
}

}  // namespace ui::finalcut
