/*
 * Keeps the state of a form's controls and turns changes to it into events. A setter stores its
 * value and calls Touch, which passes the change on to the owning form; where the setter also
 * fires a handler, that comes last, so the handler finds the state settled. Edits to a text box
 * are made on a copy of the text, which then goes through SetText for the length limit, the caret
 * bounds and on_change. Caret positions are byte offsets, and in a UTF-8 box the character edges
 * come from the cell splitting in charset. A picture is a grid of cells stored row by row, sized
 * from its rectangle.
 */
#include "ui/controls.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/charset.h"
#include "ui/cp437.h"
#include "ui/form.h"

namespace ui {

Control::Control(Form& form, Kind kind, std::string name, int index, Rect rect)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index), rect_(rect) {}

void Control::Touch() {
  form_.Touch();
}

void Control::SetRect(Rect r) {
  rect_ = r;
  Touch();
}
void Control::SetCaption(std::string text) {
  if (text == caption_) return;
  caption_ = std::move(text);
  Touch();
}
// Only the low four bits count, so the colour stays within 0 to 15: 16 becomes 0.
void Control::SetForeColor(int c) {
  fore_color_ = c & 15;
  Touch();
}
void Control::SetBackColor(int c) {
  back_color_ = c & 15;
  Touch();
}
void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Touch();
}
void Control::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Touch();
}
void Control::SetFocus() {
  form_.SetFocusTo(this);
}

// True means the click was accepted, even when no on_click is set.
bool Control::Click() {
  if (!visible_ || !enabled_ || !form_.visible()) return false;
  if (on_click) on_click();
  return true;
}

void TextBox::SetText(std::string t) {
  if (max_length > 0 && t.size() > static_cast<std::size_t>(max_length))
    t.resize(static_cast<std::size_t>(max_length));
  text_ = std::move(t);
  // The start is clamped first because the length is measured from it. With caret 8 and 2
  // selected, a new text of 5 bytes gives start 5 and length 0.
  sel_start_ = std::min(sel_start_, static_cast<int>(text_.size()));
  sel_length_ = std::min(sel_length_, static_cast<int>(text_.size()) - sel_start_);
  Touch();
  if (on_change) on_change();
}

void TextBox::SetSelStart(int pos) {
  sel_start_ = std::clamp(pos, 0, static_cast<int>(text_.size()));
  sel_length_ = 0;
  Touch();
}

void TextBox::SetSelLength(int length) {
  sel_length_ = std::clamp(length, 0, static_cast<int>(text_.size()) - sel_start_);
  Touch();
}

void TextBox::SelectAll() {
  // This order matters: SetSelStart clears the selection, and SetSelLength limits the length by
  // the start.
  SetSelStart(0);
  SetSelLength(static_cast<int>(text_.size()));
}

bool TextBox::DeleteSelection() {
  if (sel_length_ == 0) return false;
  std::string t = text_;
  t.erase(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_));
  // Cleared before SetText, which would otherwise keep the old length and select text after the
  // gap: removing "bc" from "abcdef" would leave "de" selected.
  sel_length_ = 0;
  SetText(std::move(t));
  return true;
}

void TextBox::TypeChar(int ch) {
  if (on_key_press) on_key_press(ch);
  if (form().unloaded()) return;  // the key closed the form
  ch &= 0xff;
  if (ch == 0 || (ch < 32 && ch != kKeyBack)) return;
  if (ch != kKeyBack) {
    Insert(std::string(1, static_cast<char>(ch)));
    return;
  }
  std::string t = text_;
  int pos = std::min(sel_start_, static_cast<int>(t.size()));
  // A selection gives way to what is typed; Backspace only removes it.
  if (sel_length_ > 0) {
    t.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(sel_length_));
  } else {
    if (pos == 0) return;
    const int from = CharacterBefore(pos);
    t.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(pos - from));
    pos = from;
  }
  // The caret is placed before SetText, so on_change already sees it where the deletion happened.
  sel_start_ = pos;
  sel_length_ = 0;
  SetText(std::move(t));
}

void TextBox::TypeCharacter(char32_t c) {
  int code = static_cast<int>(c);
  if (on_key_press) on_key_press(code);
  // A handler that sets the code to 0 is caught by the same test as control codes.
  if (form().unloaded() || code < 32) return;
  Insert(ToUtf8(std::u32string(1, static_cast<char32_t>(code))));
}

// Replaces the selection (or nothing, at the caret) with `bytes`, when the
// text has room for them.
void TextBox::Insert(const std::string& bytes) {
  std::string t = text_;
  const int pos = std::min(sel_start_, static_cast<int>(t.size()));
  t.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(sel_length_));
  // Refused whole, with text and selection untouched, since only the copy was cut. With a limit of
  // 5, a two-byte character does not fit after "abcd", but does when it replaces one selected
  // byte.
  if (max_length > 0 && t.size() + bytes.size() > static_cast<std::size_t>(max_length)) return;
  t.insert(static_cast<std::size_t>(pos), bytes);
  sel_start_ = pos + static_cast<int>(bytes.size());
  sel_length_ = 0;
  SetText(std::move(t));
}

int TextBox::CharacterBefore(int pos) const {
  pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
  if (pos == 0) return 0;
  if (!utf8) return pos - 1;
  return static_cast<int>(
      LastCellStart(std::string_view(text_).substr(0, static_cast<std::size_t>(pos)),
                    Charset::kUtf8));
}

int TextBox::CharacterAfter(int pos) const {
  const int size = static_cast<int>(text_.size());
  pos = std::clamp(pos, 0, size);
  if (pos == size || !utf8) return std::min(size, pos + 1);
  // The next cell starts where a cell of the rest after the first begins.
  CellSplitter split(Charset::kUtf8);
  // The result is ignored: the call gives the splitter the lead byte, so it knows how many
  // continuations to expect. For C3 A9 78 from 0, A9 continues and 78 starts a cell, so the end is
  // 2.
  split.StartsCell(static_cast<std::uint8_t>(text_[static_cast<std::size_t>(pos)]));
  int end = pos + 1;
  while (end < size &&
         !split.StartsCell(static_cast<std::uint8_t>(text_[static_cast<std::size_t>(end)])))
    ++end;
  return end;
}

void TextBox::KeyUp(int key_code, int shift) {
  if (on_key_up) on_key_up(key_code, shift);
}

Picture::Picture(Form& f, std::string name, int index, Rect r)
    : Control(f, Kind::kPicture, std::move(name), index, r) {
  // The colour is set before Clear, which fills the cells with it.
  SetBackColor(kWhite);
  Clear();
}

void Picture::SetRect(Rect r) {
  Control::SetRect(r);
  // Cells are indexed by the width, so a new rectangle needs a new grid; the old contents and
  // print position are lost.
  Clear();
}

void Picture::Clear() {
  const Rect& r = rect();
  cells_.assign(
      static_cast<std::size_t>(std::max(0, r.width * r.height)),
      Cell{' ', static_cast<std::uint8_t>(fore_color()), static_cast<std::uint8_t>(back_color())});
  current_x = 0;
  current_y = 0;
  Touch();
}

void Picture::Print(std::string_view text, bool line_end) {
  const Rect& r = rect();
  for (char c : text) {
    if (current_y >= 0 && current_y < r.height && current_x >= 0 && current_x < r.width) {
      cells_[static_cast<std::size_t>(current_y * r.width + current_x)] =
          Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(fore_color()),
               static_cast<std::uint8_t>(back_color())};
    }
    // The position advances for cut characters too: four characters from column 8 of a 10-wide
    // picture store two and leave it at 12.
    ++current_x;
  }
  if (line_end) {
    current_x = 0;
    ++current_y;
  }
  Touch();
}

void Picture::PrintCells(std::u32string_view cells) {
  const Rect& r = rect();
  for (char32_t c : cells) {
    if (current_y >= 0 && current_y < r.height && current_x >= 0 && current_x < r.width) {
      // The code page's byte where it has one, so a row reads the same.
      const int b = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
      // A character without a code page byte is stored as "?" with itself in `wide`, so Row gives
      // "?" for it.
      cells_[static_cast<std::size_t>(current_y * r.width + current_x)] =
          Cell{static_cast<std::uint8_t>(b < 0 ? '?' : b), static_cast<std::uint8_t>(fore_color()),
               static_cast<std::uint8_t>(back_color()), b < 0 ? c : 0};
    }
    ++current_x;
  }
  Touch();
}

std::string Picture::Row(int y) const {
  std::string row;
  if (y < 0 || y >= rect().height) return row;
  for (int x = 0; x < rect().width; ++x) row += static_cast<char>(At(x, y).ch);
  return row;
}

void ListBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Touch();
}

void ListBox::Clear() {
  items_.clear();
  list_index_ = -1;
  top_index = 0;
  Touch();
}

void ListBox::SetListIndex(int i) {
  if (i < -1 || i >= list_count()) i = -1;
  list_index_ = i;
  if (i >= 0) {
    const int rows = std::max(1, rect().height);
    if (i < top_index) top_index = i;
    // Scrolls just far enough to make the entry the last row shown: entry 7 in 5 rows gives a top
    // of 3.
    if (i >= top_index + rows) top_index = i - rows + 1;
  }
  Touch();
  if (i < 0) return;
  Picked();
  if (on_click) on_click();
}

void CheckBox::SetValue(int v) {
  const int nv = v ? 1 : 0;
  // Setting the value it already has fires nothing; any non-zero value counts as 1.
  if (nv == value_) return;
  value_ = nv;
  Touch();
  if (on_click) on_click();
}

bool CheckBox::Toggle() {
  if (!visible() || !enabled() || !form().visible()) return false;
  SetValue(value_ ? 0 : 1);
  return true;
}

void OptionButton::SetValue(bool v) {
  if (v) {
    for (const auto& c : form().controls()) {
      // The kind check makes the cast valid. Writing value_ directly clears the others without
      // running their on_click.
      if (c.get() != this && c->kind() == Kind::kOptionButton)
        static_cast<OptionButton&>(*c).value_ = false;
    }
  }
  value_ = v;
  Touch();
  if (v && on_click) on_click();
}

}  // namespace ui
