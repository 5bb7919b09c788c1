/*
 * Shows a multi-line text field from a copy of its visible rows and sends the user's input to the
 * model. Sync compares the model with the copy and asks for a repaint when they differ; draw reads
 * the copy for text, cursor and colours. Keys go to the dialog's RouteKey, while clicks and wheel
 * turns are posted as actions that run later.
 */
#include "ui/finalcut/fc_text_area.h"

#include <algorithm>

#include "ui/cp437.h"
#include "ui/finalcut/fc_dialog.h"

namespace ui::finalcut {

using ::finalcut::FColor;
using ::finalcut::FPoint;
using ::finalcut::FString;

TextAreaView::TextAreaView(FormDialog& dialog, ::finalcut::FWidget* parent, TextArea& area)
    : FWidget(parent), ControlView(dialog, area) {
  setVisibleCursor();
}

bool TextAreaView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  const auto& area = static_cast<const TextArea&>(control_);
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(std::max(0, area.rect().height)));
  // Asks for the rows in view only, so the cost of a Sync follows the height of the field and not
  // the length of its text.
  for (int y = 0; y < area.rect().height; ++y) rows.push_back(area.ShownRow(y));
  // SyncLook must stay first: it stores the new look as it compares, and || would skip it after an
  // earlier difference.
  if (SyncLook() || rows != rows_ || area.CursorX() != cursor_x_ || area.CursorY() != cursor_y_ ||
      area.read_only != read_only_) {
    rows_ = std::move(rows);
    cursor_x_ = area.CursorX();
    cursor_y_ = area.CursorY();
    read_only_ = area.read_only;
    changed = true;
  }
  // A change of place or visibility is reported through the return value instead of being
  // repainted here.
  if (changed && !layout) Repaint();
  return layout;
}

void TextAreaView::draw() {
  const int width = static_cast<int>(getWidth());
  const FColor fore =
      isEnabled() ? PcColor(fore_) : PcColor(back_ == kDarkGrey ? kGrey : kDarkGrey);
  const FColor back = PcColor(back_);
  for (int y = 0; y < static_cast<int>(getHeight()); ++y) {
    std::wstring text;
    if (y < static_cast<int>(rows_.size())) text = Cp437ToWide(rows_[static_cast<std::size_t>(y)]);
    // Cuts or pads to the exact width, so that each row overwrites what stood there before.
    text.resize(static_cast<std::size_t>(std::max(0, width)), L' ');
    print() << FPoint{1, y + 1};
    // The viewer marks its current line instead of showing a cursor.
    if (read_only_ && y == cursor_y_)
      setColor(back, fore);
    else
      setColor(fore, back);
    print(FString(text));
  }
  if (read_only_)
    setCursorPos(FPoint{1, cursor_y_ + 1});
  else
    setCursorPos(FPoint{cursor_x_ + 1, cursor_y_ + 1});
}

void TextAreaView::onKeyPress(::finalcut::FKeyEvent* ev) {
  dialog_.RouteKey(ev);
}

void TextAreaView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  // FINAL CUT counts cells from 1 and ClickAt from 0: the top left cell becomes 0, 0.
  const int x = ev->getX() - 1;
  const int y = ev->getY() - 1;
  dialog_.PostControl(control_, [x, y](Control& c) {
    c.SetFocus();
    static_cast<TextArea&>(c).ClickAt(x, y);
  });
}

void TextAreaView::onWheel(::finalcut::FWheelEvent* ev) {
  // One wheel step moves three rows, negative towards the start.
  const int step = ev->getWheel() == ::finalcut::MouseWheel::Up ? -3 : 3;
  dialog_.PostControl(control_, [step](Control& c) { static_cast<TextArea&>(c).Scroll(step); });
}

void TextAreaView::onFocusIn(::finalcut::FFocusEvent*) {
  Repaint();
}
void TextAreaView::onFocusOut(::finalcut::FFocusEvent*) {
  Repaint();
}

}  // namespace ui::finalcut
