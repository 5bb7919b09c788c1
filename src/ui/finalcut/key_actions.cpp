/*
 * Turns one key into calls on the forms model. KeyOnForm first tries what belongs to the form as a
 * whole, such as focus moves, access keys and Escape; a key not used up there goes to
 * KeyOnControl, which picks a handler by the kind of the focused control. The handlers keep no
 * state between keys: they read caret, selection and focus from the model and change them through
 * its methods. ActivateControl checks neither visibility nor enabled state, so a caller that picks
 * a control by key tests Usable first.
 */
#include "ui/finalcut/key_actions.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/text_area.h"

namespace ui::finalcut {

// An option button is set, not toggled, so activating it twice leaves it chosen. Kinds without a
// case, text areas among them, get Click().
void ActivateControl(Control& c) {
  switch (c.kind()) {
    case Kind::kCheckBox:
      static_cast<CheckBox&>(c).Toggle();
      break;
    case Kind::kOptionButton:
      static_cast<OptionButton&>(c).SetValue(true);
      break;
    case Kind::kTextBox:
    case Kind::kListBox:
      c.SetFocus();
      break;
    default:
      c.Click();
      break;
  }
}

namespace {

bool Usable(const Control& c) {
  return c.visible() && c.enabled();
}

// An access key of 0 means none and matches nothing. The range test on b keeps std::tolower within
// the values it is defined for.
bool SameLetter(char a, int b) {
  return a != 0 && b > 0 && b < 128 &&
         std::tolower(static_cast<unsigned char>(a)) == std::tolower(b);
}

// A new caret position for a movement key, or -1 when the key does not move it.
int CaretAfter(const TextBox& box, int code) {
  // Positions are bytes. With start 3 and length 4 selected, Left gives 3 and Right gives 7;
  // without a selection the box steps by whole characters.
  const int pos = box.sel_start();
  // An arrow first leaves a selection at its end.
  const int selected = box.sel_length();
  switch (code) {
    case kKeyLeft:
      return selected > 0 ? pos : box.CharacterBefore(pos);
    case kKeyRight:
      return selected > 0 ? pos + selected : box.CharacterAfter(pos);
    case kKeyHome:
      return 0;
    case kKeyEnd:
      return static_cast<int>(box.text().size());
    default:
      return -1;
  }
}

void KeyOnTextBox(TextBox& box, const KeyInput& k) {
  if (k.type == KeyInput::Type::kChar) {
    // Characters below 0x80 are the same single byte in UTF-8, so they take the TypeChar path in
    // either kind of box.
    if (box.utf8 && k.unicode >= 0x80) {
      box.TypeCharacter(k.unicode);
    } else if (k.ch >= 0) {
      box.TypeChar(k.ch);
    } else {
      box.form().app().Beep();  // code page 437 has no byte for it
      return;
    }
    box.KeyUp(k.code, k.shift);
    return;
  }
  if (k.type == KeyInput::Type::kKey) {
    if (const int pos = CaretAfter(box, k.code); pos >= 0) {
      // DeleteSelection() is called only for the Delete key; when it returns false, the character
      // after the caret goes instead.
      box.SetSelStart(pos);
    } else if (k.code == kKeyDelete && !box.DeleteSelection()) {
      const int at = box.sel_start();
      if (at < static_cast<int>(box.text().size())) {
        std::string t = box.text();
        // Erases the whole character: an é at byte 1 of a UTF-8 text has its successor at 3, so
        // two bytes go. The caret is then put back at the saved position.
        t.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(box.CharacterAfter(at) - at));
        box.SetText(std::move(t));
        box.SetSelStart(at);
      }
    }
  }
  // Keys that changed nothing arrive here too, including Alt characters and function keys no one
  // took.
  box.KeyUp(k.code, k.shift);
}

void KeyOnList(ListBox& list, const KeyInput& k) {
  const int count = list.list_count();
  if (count == 0) return;
  // One row less than the height keeps a line of the old page in view; a list one row high still
  // moves by 1.
  const int page = std::max(1, list.rect().height - 1);
  const int at = list.list_index();
  if (k.type == KeyInput::Type::kChar && (k.ch == 13 || k.ch == ' ')) {
    // With nothing selected, Enter and Space both choose the first item; Space does no more than
    // that.
    if (at < 0) list.SetListIndex(0);
    if (k.ch != 13) return;
    // A list that opens nothing itself leaves Enter to the form's OK.
    Form& f = list.form();
    if (list.HasDblClick() || f.default_control().empty()) {
      list.DblClick();
    } else if (Control* ok = f.find(f.default_control()); ok && Usable(*ok)) {
      ActivateControl(*ok);
    }
    return;
  }
  if (k.type != KeyInput::Type::kKey) return;
  int next = at;
  switch (k.code) {
    case kKeyUp:
      next = at - 1;
      break;
    case kKeyDown:
      next = at + 1;
      break;
    case kKeyPageUp:
      next = at - page;
      break;
    case kKeyPageDown:
      next = at + page;
      break;
    case kKeyHome:
      next = 0;
      break;
    case kKeyEnd:
      next = count - 1;
      break;
    default:
      return;
  }
  // Also covers a list without a selection (-1): Down gives 0, and Up gives -2, which becomes 0.
  // At either end next equals at, and no selection is set again.
  next = std::clamp(next, 0, count - 1);
  if (next != at) list.SetListIndex(next);
}

void KeyOnTextArea(TextArea& area, const KeyInput& k) {
  if (k.type == KeyInput::Type::kChar && k.ch < 0)
    area.form().app().Beep();  // the text is code page 437, which has no byte for it
  else if (k.type == KeyInput::Type::kChar)
    area.TypeChar(k.ch);
  else if (k.type == KeyInput::Type::kKey)
    area.Key(k.code, k.shift);
}

// Up and Down on a button, a check box or an option button go to the
// previous or next one, as Shift+Tab and Tab do; among option buttons the
// one reached is chosen.
bool MoveBetweenChoices(Control& c, const KeyInput& k) {
  // With a modifier held the key is left to the caller.
  if (k.type != KeyInput::Type::kKey || k.shift != 0) return false;
  if (k.code != kKeyUp && k.code != kKeyDown) return false;
  Form& f = c.form();
  f.FocusNext(k.code == kKeyUp);
  Control* reached = f.focus();
  // Only a move from one option button to another chooses; arriving from a button or check box
  // just moves the focus.
  if (c.kind() == Kind::kOptionButton && reached && reached != &c &&
      reached->kind() == Kind::kOptionButton)
    ActivateControl(*reached);
  // The key counts as used even if the focus found nowhere else to go.
  return true;
}

void KeyOnControl(Control& c, const KeyInput& k) {
  const bool enter_or_space = k.type == KeyInput::Type::kChar && (k.ch == 13 || k.ch == ' ');
  switch (c.kind()) {
    case Kind::kTextBox:
      KeyOnTextBox(static_cast<TextBox&>(c), k);
      break;
    case Kind::kListBox:
      KeyOnList(static_cast<ListBox&>(c), k);
      break;
    case Kind::kTextArea:
      KeyOnTextArea(static_cast<TextArea&>(c), k);
      break;
    case Kind::kButton:
      if (MoveBetweenChoices(c, k)) break;
      if (enter_or_space) c.Click();
      break;
    case Kind::kCheckBox:
    case Kind::kOptionButton:
      if (MoveBetweenChoices(c, k)) break;
      // Enter does nothing on these two kinds, unlike on a button.
      if (k.type == KeyInput::Type::kChar && k.ch == ' ') ActivateControl(c);
      break;
    default:
      break;
  }
}

}  // namespace

void KeyOnForm(Form& f, const KeyInput& k) {
  switch (k.type) {
    case KeyInput::Type::kTab:
    case KeyInput::Type::kBackTab:
      f.FocusNext(k.type == KeyInput::Type::kBackTab);
      return;
    case KeyInput::Type::kAltChar:
      // The first usable control with the letter wins, so a hidden or disabled one doesn't block a
      // later control sharing its key.
      for (const auto& c : f.controls()) {
        if (SameLetter(c->access_key(), k.ch) && Usable(*c)) {
          ActivateControl(*c);
          return;
        }
      }
      break;
    case KeyInput::Type::kFunction:
      // A control bearing the key takes it; otherwise the focused control
      // (a text box: KeyUp) sees it.
      if (k.shift == 0) {
        for (const auto& c : f.controls()) {
          if (c->function_key() == k.fn && Usable(*c)) {
            ActivateControl(*c);
            return;
          }
        }
        // The callback's result decides: true ends the key here, false passes it on to the focused
        // control.
        if (auto& fallback = f.app().on_function_key; fallback && fallback(k.fn)) return;
      }
      break;
    case KeyInput::Type::kChar:
      if (k.ch == kKeyEscape && !f.cancel_control().empty()) {
        f.Cancel();
        return;
      }
      break;
    default:
      break;
  }
  // Without a focused control, or with one that is hidden or disabled, the key is dropped.
  if (Control* focus = f.focus(); focus && Usable(*focus)) KeyOnControl(*focus, k);
}

}  // namespace ui::finalcut
