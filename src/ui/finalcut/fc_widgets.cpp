/*
 * Holds what the control views share and the views for labels, buttons, toggles and frames. A view
 * keeps copies of its control's state: Sync brings them up to date through SyncFrame (place,
 * visibility, enabling) and SyncLook (caption, keys, colours), and draw paints from the copies.
 * Sync repaints by itself for a change of content and returns true for a change of layout, which
 * is left to the caller. Input takes the opposite way, through the dialog's RouteKey or as an
 * action posted to run later on the control. MakeView picks the view class for a control.
 */
#include "ui/finalcut/fc_widgets.h"

#include <algorithm>
#include <cctype>

#include "ui/cp437.h"
#include "ui/finalcut/fc_dialog.h"
#include "ui/finalcut/fc_text_area.h"
#include "ui/finalcut/key_actions.h"
#include "ui/form.h"

namespace ui::finalcut {

using ::finalcut::FColor;
using ::finalcut::FPoint;
using ::finalcut::FSize;
using ::finalcut::FString;

namespace {

// The captions' line breaks: CR LF, CR or LF.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starts with one line, so an empty caption gives one empty line and lines.back() is valid from
  // the first character on.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// A label of several rows shows a line too wide for it on the next rows,
// broken at the last blank that fits (or at the width when none does).
std::vector<std::string> WrapLines(std::vector<std::string> lines, int width, int height) {
  // A label of one row is not wrapped; its draw cuts the line at the width.
  if (height <= 1 || width <= 0) return lines;
  std::vector<std::string> out;
  const auto w = static_cast<std::size_t>(width);
  for (std::string line : lines) {
    while (line.size() > w) {
      // The search begins at w itself, since a blank just past the last column still leaves a full
      // row before it: "hello world" at width 5 is cut at 5 into "hello" and "world".
      std::size_t cut = line.rfind(' ', w);
      // A cut at 0 would put out an empty row, so a leading blank counts as no place to break.
      if (cut == std::string::npos || cut == 0) cut = w;
      out.push_back(line.substr(0, cut));
      // The blank at the break is swallowed; a break inside a word loses no character.
      line.erase(0, cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Disabled controls are drawn in a colour that stands back from their ground.
FColor DimmedFore(int back) {
  return PcColor(back == kDarkGrey ? kGrey : kDarkGrey);
}

// The model's colours for buttons are those of its toolkit (black on grey);
// those defaults take the look of FINAL CUT's buttons instead.
bool DefaultButtonColours(int fore, int back) {
  return fore == kBlack && back == kGrey;
}

}  // namespace

// Gives the text to show and the place of the access key in it. The key is looked up before the
// function key hint is put in front, so the F of the hint can't be mistaken for it.
ShownCaption MakeCaption(const std::string& caption, char access_key, int function_key, int width) {
  ShownCaption shown;
  shown.text = Utf8ToWide(caption);
  if (access_key != 0) {
    // The cast keeps a char above 127 from reaching tolower as a negative number, which it does
    // not allow.
    const auto want = static_cast<wchar_t>(std::tolower(static_cast<unsigned char>(access_key)));
    for (std::size_t i = 0; i < shown.text.size(); ++i) {
      const wchar_t c = shown.text[i];
      // The first match in either case wins. Only ASCII characters are compared, which keeps the
      // argument of tolower in range.
      if (c < 128 && std::tolower(static_cast<int>(c)) == static_cast<int>(want)) {
        shown.access_pos = i;
        break;
      }
    }
  }
  if (function_key > 0) {
    const std::wstring hint = L"F" + std::to_wstring(function_key) + L" ";
    // The hint is left out when it would not fit whole; a width of 0 or less means no limit.
    // "Save" with F2 needs 3 + 4 = 7 cells, so it shows as "F2 Save" at width 7 and as "Save" at
    // width 6.
    if (width <= 0 || static_cast<int>(hint.size() + shown.text.size()) <= width) {
      shown.text = hint + shown.text;
      // Moves the underline along with the text: in "F2 Save" the S goes from 0 to 3.
      if (shown.access_pos != std::wstring::npos) shown.access_pos += hint.size();
    }
  }
  return shown;
}

// ---------------------------------------------------------------------------

bool ControlView::SyncLook() {
  const Control& c = control_;
  if (c.caption() == caption_ && c.access_key() == access_key_ &&
      c.function_key() == function_key_ && c.fore_color() == fore_ && c.back_color() == back_)
    return false;
  // All five are stored together, so a second call without a change in between returns false. Call
  // it once in each Sync and use its result.
  caption_ = c.caption();
  access_key_ = c.access_key();
  function_key_ = c.function_key();
  fore_ = c.fore_color();
  back_ = c.back_color();
  return true;
}

// Reports two kinds of change: the return value says that place or visibility changed, and changed
// is set when only the enabled state did. changed is never cleared here, so the caller starts it
// at false.
bool ControlView::SyncFrame(bool& changed) {
  auto& w = widget();
  bool layout = false;
  const Rect& r = control_.rect();
  if (r.x != rect_.x || r.y != rect_.y || r.width != rect_.width || r.height != rect_.height) {
    rect_ = r;
    // The model counts cells from 0 and FINAL CUT from 1. The size is kept at 1 or more, which the
    // draw methods rely on; a control with no area is hidden below instead.
    w.setGeometry(FPoint{r.x + 1, r.y + 1},
                  FSize{static_cast<std::size_t>(std::max(1, r.width)),
                        static_cast<std::size_t>(std::max(1, r.height))},
                  false);
    layout = true;
  }
  const int shown = control_.visible() && r.width > 0 && r.height > 0 ? 1 : 0;
  if (shown != shown_) {
    // Stored before the widget is shown or hidden, so the state is already up to date if that call
    // leads to other work.
    shown_ = shown;
    if (shown)
      w.show();
    else
      w.hide();
    layout = true;
  }
  const int enabled = control_.enabled() ? 1 : 0;
  if (enabled != enabled_) {
    enabled_ = enabled;
    w.setEnable(enabled != 0);
    changed = true;
  }
  // Set on each call because a change of tab_stop is not tracked. Hidden and disabled controls are
  // taken out of FINAL CUT's focus order along with those that are no tab stop.
  w.setFocusable(focusable() && control_.tab_stop() && shown && enabled);
  return layout;
}

void ControlView::Repaint() {
  // A hidden widget is skipped; its copies are current, so it has the right content when it is
  // shown.
  if (widget().isShown()) widget().redraw();
}

void ControlView::Clicked() {
  // Focus and activation go into one action, so they run together and in this order, with the
  // control already focused when it is activated.
  dialog_.PostControl(control_, [](Control& c) {
    if (c.tab_stop() && c.kind() != Kind::kButton) c.SetFocus();
    ActivateControl(c);
  });
}

void ControlView::DoubleClicked() {
  dialog_.PostControl(control_, [](Control& c) { c.DblClick(); });
}

// ---------------------------------------------------------------------------

LabelView::LabelView(FormDialog& dialog, ::finalcut::FWidget* parent, Label& label)
    : FWidget(parent), ControlView(dialog, label) {}

bool LabelView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  const auto& l = static_cast<const Label&>(control_);
  if (SyncLook() || l.centred != centred_) {
    lines_ = WrapLines(SplitLines(caption_), l.rect().width, l.rect().height);
    centred_ = l.centred;
    changed = true;
  }
  if (changed && !layout) Repaint();
  return layout;
}

void LabelView::draw() {
  const int width = static_cast<int>(getWidth());
  const FColor fore = isEnabled() ? PcColor(fore_) : DimmedFore(back_);
  // The access key is marked once: after the first row that contains it, later rows are given 0 as
  // their key.
  bool key_shown = false;
  for (int row = 0; row < static_cast<int>(getHeight()); ++row) {
    ShownCaption line;
    if (row < static_cast<int>(lines_.size()))
      line = MakeCaption(lines_[static_cast<std::size_t>(row)], key_shown ? 0 : access_key_,
                         row == 0 ? function_key_ : 0, width);
    if (line.access_pos != std::wstring::npos) key_shown = true;
    std::wstring& text = line.text;
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
    // An odd remainder goes to the right: 5 characters in 10 cells get 2 blanks before and 3
    // after.
    const int pad = centred_ ? (width - static_cast<int>(text.size())) / 2 : 0;
    print() << FPoint{1, row + 1};
    setColor(fore, PcColor(back_));
    print(FString(std::wstring(static_cast<std::size_t>(pad), L' ')));
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Characters go out one at a time because the underline is for a single cell.
      if (i == line.access_pos) {
        setUnderline();
        print(text[i]);
        unsetUnderline();
      } else {
        print(text[i]);
      }
    }
    const int rest = width - pad - static_cast<int>(text.size());
    if (rest > 0) print(FString(std::wstring(static_cast<std::size_t>(rest), L' ')));
  }
}

void LabelView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() == ::finalcut::MouseButton::Left) Clicked();
}

void LabelView::onMouseDoubleClick(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() == ::finalcut::MouseButton::Left) DoubleClicked();
}

// ---------------------------------------------------------------------------

ButtonView::ButtonView(FormDialog& dialog, ::finalcut::FWidget* parent, Button& button)
    : FWidget(parent), ControlView(dialog, button) {}

bool ButtonView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  if (SyncLook()) changed = true;
  if (changed && !layout) Repaint();
  return layout;
}

// Colours are settled in layers: the control's own, then the theme's for default buttons, then
// focus, and last the disabled look, which overrides the rest.
void ButtonView::draw() {
  const auto& theme = getColorTheme();
  FColor fore = PcColor(fore_);
  FColor back = PcColor(back_);
  FColor hotkey = PcColor(kRed);
  if (DefaultButtonColours(fore_, back_)) {
    fore = hasFocus() ? theme->button_active_focus_fg : theme->button_active_fg;
    back = hasFocus() ? theme->button_active_focus_bg : theme->button_active_bg;
    hotkey = theme->button_hotkey_fg;
    // The focused button must stand out from a form of the theme's focus colour.
    const auto* parent = getParentWidget();
    // Comparing with the parent's background catches a focus colour that would vanish into the
    // form. White on cyan is used then, or white on blue if the form is cyan itself.
    if (hasFocus() && parent && parent->getBackgroundColor() == back) {
      fore = FColor::White;
      back = back == FColor::Cyan ? FColor::Blue : FColor::Cyan;
    }
  } else if (hasFocus()) {
    // A button with colours of its own shows focus by exchanging them.
    std::swap(fore, back);
  }
  if (!isEnabled()) {
    fore = theme->button_inactive_fg;
    back = theme->button_inactive_bg;
  }
  const int width = static_cast<int>(getWidth());
  const int height = static_cast<int>(getHeight());
  // Two cells are held back for the focus markers when deciding whether the function key hint
  // fits.
  ShownCaption c = MakeCaption(caption_, access_key_, function_key_, width - 2);
  if (static_cast<int>(c.text.size()) > width) c.text.resize(static_cast<std::size_t>(width));
  // Focus shows as markers at both ends as well as in colour, so it is seen on
  // terminals with few colours too.
  const int pad = (width - static_cast<int>(c.text.size())) / 2;
  // The middle row, or the upper of two middle rows: row 1 for a height of 3 and also for 4.
  const int text_row = (height - 1) / 2;
  for (int row = 0; row < height; ++row) {
    print() << FPoint{1, row + 1};
    setColor(fore, back);
    std::wstring line(static_cast<std::size_t>(width), L' ');
    if (row == text_row) {
      // Replaces as many blanks as the caption has characters, so the line keeps the width of the
      // button.
      line.replace(static_cast<std::size_t>(pad), c.text.size(), c.text);
      // Needs a free cell at both ends: 8 characters in 10 cells leave them, 9 do not, and the
      // caption then stays whole without markers.
      if (hasFocus() && width >= static_cast<int>(c.text.size()) + 2) {
        line.front() = down_ ? L'»' : L'►';
        line.back() = down_ ? L'«' : L'◄';
      }
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Both parts are needed: access_pos counts within the caption, so pad is added to find the
      // cell, and a disabled button does not mark its key.
      const bool key = row == text_row && c.access_pos != std::wstring::npos &&
                       i == static_cast<std::size_t>(pad) + c.access_pos && isEnabled();
      if (key) {
        setColor(hotkey, back);
        setUnderline();
        print(line[i]);
        unsetUnderline();
        setColor(fore, back);
      } else {
        print(line[i]);
      }
    }
  }
}

void ButtonView::onKeyPress(::finalcut::FKeyEvent* ev) {
  dialog_.RouteKey(ev);
}

void ButtonView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  // Remembers that the press began here; the click itself is posted on release. Until then draw
  // shows the pressed markers.
  down_ = true;
  dialog_.PostControl(control_, [](Control& c) { c.SetFocus(); });
  Repaint();
}

void ButtonView::onMouseUp(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() != ::finalcut::MouseButton::Left || !down_) return;
  // Cleared before the position is tested, so the button looks released even if the mouse has left
  // it.
  down_ = false;
  Repaint();
  // A press that slides off the button before release is no click.
  const FPoint p = ev->getPos();
  // Positions count from 1 within the widget, so the last cell is at width and height themselves.
  if (p.getX() >= 1 && p.getY() >= 1 && p.getX() <= static_cast<int>(getWidth()) &&
      p.getY() <= static_cast<int>(getHeight()))
    dialog_.PostControl(control_, [](Control& c) { c.Click(); });
}

void ButtonView::onFocusIn(::finalcut::FFocusEvent*) {
  Repaint();
}
void ButtonView::onFocusOut(::finalcut::FFocusEvent*) {
  // Losing the focus calls off a press in progress; the release that follows is then ignored.
  down_ = false;
  Repaint();
}

// ---------------------------------------------------------------------------

ToggleView::ToggleView(FormDialog& dialog, ::finalcut::FWidget* parent, Control& toggle)
    : FWidget(parent), ControlView(dialog, toggle), option_(toggle.kind() == Kind::kOptionButton) {}

bool ToggleView::Sync() {
  bool changed = false;
  const bool layout = SyncFrame(changed);
  // The control is cast by the kind noted in the constructor. For a check box any value other than
  // 0 shows as ticked.
  const bool checked = option_ ? static_cast<const OptionButton&>(control_).value()
                               : static_cast<const CheckBox&>(control_).value() != 0;
  if (SyncLook() || checked != checked_) {
    checked_ = checked;
    changed = true;
  }
  if (changed && !layout) Repaint();
  return layout;
}

void ToggleView::draw() {
  const FColor fore = isEnabled() ? PcColor(fore_) : DimmedFore(back_);
  const FColor back = PcColor(back_);
  const int width = static_cast<int>(getWidth());
  std::wstring mark = option_ ? (checked_ ? L"(•)" : L"( )") : (checked_ ? L"[X]" : L"[ ]");
  // Toggles pass 0 as function key and so never show a hint.
  ShownCaption c = MakeCaption(caption_, access_key_, 0, 0);
  print() << FPoint{1, 1};
  // Focus reverses only the mark, not the caption.
  setColor(hasFocus() ? back : fore, hasFocus() ? fore : back);
  print(FString(mark.substr(0, static_cast<std::size_t>(std::max(0, width)))));
  setColor(fore, back);
  int used = static_cast<int>(mark.size());
  // Cell 0 after the mark is a blank and cell i holds caption character i - 1. At width 10 that
  // leaves 3 cells for the mark, 1 blank and 6 for the caption; a longer one is cut.
  for (std::size_t i = 0; used < width; ++i, ++used) {
    const wchar_t ch = i == 0 ? L' ' : i - 1 < c.text.size() ? c.text[i - 1] : L' ';
    if (i > 0 && i - 1 == c.access_pos && isEnabled()) {
      setUnderline();
      print(ch);
      unsetUnderline();
    } else {
      print(ch);
    }
  }
  for (int row = 2; row <= static_cast<int>(getHeight()); ++row) {
    print() << FPoint{1, row};
    print(FString(std::wstring(static_cast<std::size_t>(width), L' ')));
  }
  // Column 2 lies between the brackets, on the mark itself.
  if (hasFocus()) setCursorPos(FPoint{2, 1});
}

void ToggleView::onKeyPress(::finalcut::FKeyEvent* ev) {
  dialog_.RouteKey(ev);
}

void ToggleView::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (ev->getButton() == ::finalcut::MouseButton::Left) Clicked();
}

void ToggleView::onFocusIn(::finalcut::FFocusEvent*) {
  Repaint();
}
void ToggleView::onFocusOut(::finalcut::FFocusEvent*) {
  Repaint();
}

// ---------------------------------------------------------------------------

FrameView::FrameView(FormDialog& dialog, ::finalcut::FWidget* parent, Frame& frame)
    : FWidget(parent), ControlView(dialog, frame) {}

bool FrameView::Sync() {
  bool changed = false;
  // Runs before the widget is disabled, because SyncFrame enables it when the model's frame
  // becomes enabled.
  const bool layout = SyncFrame(changed);
  // A frame only draws; the controls inside it take the mouse.
  setEnable(false);
  if (SyncLook()) changed = true;
  if (changed && !layout) Repaint();
  return layout;
}

void FrameView::draw() {
  // Only the border: the controls inside draw themselves over the interior.
  const int w = static_cast<int>(getWidth());
  const int h = static_cast<int>(getHeight());
  setColor(PcColor(fore_), PcColor(back_));
  for (int row = 1; row <= h; ++row) {
    const bool top = row == 1;
    // A frame one row high has just its top edge, since that row can't be the bottom as well.
    const bool bottom = row == h && h > 1;
    if (top || bottom) {
      // front() needs at least one character; SyncFrame gives widgets a width of 1 or more.
      std::wstring line(static_cast<std::size_t>(w), L'─');
      line.front() = top ? L'┌' : L'└';
      if (w > 1) line.back() = top ? L'┐' : L'┘';
      print() << FPoint{1, row};
      print(FString(line));
    } else {
      print() << FPoint{1, row};
      print(L'│');
      if (w > 1) {
        print() << FPoint{w, row};
        print(L'│');
      }
    }
  }
  std::wstring title = Utf8ToWide(caption_);
  if (!title.empty() && w > 4) {
    title = L" " + title + L" ";
    // Both corners stay free: at width 10, "Options" with its blanks has 9 characters and is cut
    // to 8, losing the blank at the end.
    if (static_cast<int>(title.size()) > w - 2) title.resize(static_cast<std::size_t>(w - 2));
    print() << FPoint{2, 1};
    print(FString(title));
  }
}

// ---------------------------------------------------------------------------

std::unique_ptr<ControlView> MakeView(FormDialog& dialog, ::finalcut::FWidget* parent,
                                      Control& control) {
  // The casts are valid only as long as kind() matches the control's real class, so a new control
  // class needs its own kind and a case here.
  switch (control.kind()) {
    case Kind::kLabel:
      return std::make_unique<LabelView>(dialog, parent, static_cast<Label&>(control));
    case Kind::kButton:
      return std::make_unique<ButtonView>(dialog, parent, static_cast<Button&>(control));
    case Kind::kTextBox:
      return std::make_unique<TextBoxView>(dialog, parent, static_cast<TextBox&>(control));
    case Kind::kPicture:
      return std::make_unique<PictureView>(dialog, parent, static_cast<Picture&>(control));
    case Kind::kListBox:
      return std::make_unique<ListBoxView>(dialog, parent, static_cast<ListBox&>(control));
    case Kind::kCheckBox:
    case Kind::kOptionButton:
      return std::make_unique<ToggleView>(dialog, parent, control);
    case Kind::kFrame:
      return std::make_unique<FrameView>(dialog, parent, static_cast<Frame&>(control));
    case Kind::kTextArea:
      return std::make_unique<TextAreaView>(dialog, parent, static_cast<TextArea&>(control));
    case Kind::kTimer:
      // Timers have nothing to show and get no view, so callers must expect a null result.
      break;
  }
  return nullptr;
}

}  // namespace ui::finalcut
