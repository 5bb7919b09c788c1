// The controls of the forms model: plain objects holding the properties and
// events that window logic uses. No toolkit is visible here; a backend draws
// them and feeds user input back through the same events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

// The sixteen text colours of the PC palette.
enum Color : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

enum class Kind {
  kLabel,
  kButton,
  kTextBox,
  kPicture,
  kListBox,
  kCheckBox,
  kOptionButton,
  kFrame,
  kTimer,
  kTextArea,
};

// Cell geometry relative to the form's client area.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
};

// Key codes for KeyUp, as the design's toolkit numbers them.
enum KeyCode : int {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyDelete = 46,
  kKeyF1 = 112,
};

// The Ctrl bit of the shift state KeyUp reports (Shift 1, Ctrl 2, Alt 4).
inline constexpr int kCtrlShift = 2;

class Control {
 public:
  Control(Form& form, Kind kind, std::string name, int index, Rect rect);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return form_; }
  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }  // -1 unless part of a control array

  const Rect& rect() const { return rect_; }
  void SetRect(Rect r);

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string text);
  int fore_color() const { return fore_color_; }
  void SetForeColor(int c);
  int back_color() const { return back_color_; }
  void SetBackColor(int c);
  bool visible() const { return visible_; }
  void SetVisible(bool v);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);

  // The key that reaches this control from the keyboard: a letter used with
  // Alt (shown underlined in the caption) or a function key (shown beside it).
  char access_key() const { return access_key_; }
  void SetAccessKey(char key) {
    access_key_ = key;
    Touch();
  }
  int function_key() const { return function_key_; }  // 1..12, 0 for none
  void SetFunctionKey(int n) {
    function_key_ = n;
    Touch();
  }
  bool tab_stop() const { return tab_stop_; }
  void SetTabStop(bool t) { tab_stop_ = t; }

  void SetFocus();

  std::function<void()> on_click;
  std::function<void()> on_dbl_click;

  // A double click (Enter on a list): what the control itself does with it,
  // then on_dbl_click.
  virtual void DblClick() {
    if (on_dbl_click) on_dbl_click();
  }
  // Whether a double click does anything.
  virtual bool HasDblClick() const { return static_cast<bool>(on_dbl_click); }

  // Fires on_click as a user's click would: only for a visible, enabled control.
  bool Click();

 protected:
  void Touch();

 private:
  Form& form_;
  Kind kind_;
  std::string name_;
  int index_;
  Rect rect_;
  std::string caption_;
  int fore_color_ = kBlack;
  int back_color_ = kGrey;
  bool visible_ = true;
  bool enabled_ = true;
  char access_key_ = 0;
  int function_key_ = 0;
  bool tab_stop_ = false;
};

class Label : public Control {
 public:
  Label(Form& f, std::string name, int index, Rect r) : Control(f, Kind::kLabel, name, index, r) {}
  bool centred = false;
};

class Button : public Control {
 public:
  Button(Form& f, std::string name, int index, Rect r) : Control(f, Kind::kButton, name, index, r) {
    SetTabStop(true);
  }
};

class Frame : public Control {
 public:
  Frame(Form& f, std::string name, int index, Rect r) : Control(f, Kind::kFrame, name, index, r) {}
};

class TextBox : public Control {
 public:
  TextBox(Form& f, std::string name, int index, Rect r)
      : Control(f, Kind::kTextBox, name, index, r) {
    SetTabStop(true);
    SetBackColor(kWhite);
  }

  const std::string& text() const { return text_; }
  // Setting the text from code fires on_change, as typing does.
  void SetText(std::string t);
  int sel_start() const { return sel_start_; }
  // Moves the caret and clears the selection.
  void SetSelStart(int pos);
  // The selected text runs from sel_start() for sel_length() characters;
  // typing replaces it, Backspace and Delete remove it.
  int sel_length() const { return sel_length_; }
  void SetSelLength(int length);
  void SelectAll();
  // Removes the selected text; false when nothing was selected.
  bool DeleteSelection();
  bool password = false;  // shown as asterisks
  int max_length = 0;     // 0: no limit (bytes)
  // The text is UTF-8, not code page 437: a character may take several bytes,
  // and the caret, Backspace and Delete go a whole character at a time. For
  // what the keyboard gives whatever the character (text for a BBS in its own
  // set, file names in the system's).
  bool utf8 = false;

  // A typed byte: on_key_press may change it or set it to 0 to swallow it;
  // then it is inserted at the caret. Control codes (below 32) are not inserted
  // except that backspace deletes the character before the caret.
  void TypeChar(int ch);
  // A typed character beyond ASCII in a UTF-8 box: on_key_press sees its
  // code point (and may swallow it), then its bytes go in at the caret.
  void TypeCharacter(char32_t c);
  // Where the character before (after) the byte position `pos` begins (ends).
  int CharacterBefore(int pos) const;
  int CharacterAfter(int pos) const;
  // A key without or with a character, after it has been handled.
  void KeyUp(int key_code, int shift);

  std::function<void()> on_change;
  std::function<void(int& key_ascii)> on_key_press;
  std::function<void(int key_code, int shift)> on_key_up;
  std::function<void()> on_got_focus;

 private:
  void Insert(const std::string& bytes);

  std::string text_;
  int sel_start_ = 0;
  int sel_length_ = 0;
};

// One character cell of a picture area: a code page 437 byte and its colours.
struct Cell {
  std::uint8_t ch = ' ';  // a code page 437 character
  std::uint8_t fore = kBlack;
  std::uint8_t back = kWhite;
  // A character code page 437 has no byte for shows this instead (0: `ch`).
  char32_t wide = 0;
  bool operator==(const Cell&) const = default;
};

class Picture : public Control {
 public:
  Picture(Form& f, std::string name, int index, Rect r);

  int current_x = 0;
  int current_y = 0;
  // Prints at the print position in the fore colour; text beyond the right
  // edge is cut. With a line end the position moves to column 0 of the next row.
  void Print(std::string_view text, bool line_end = false);
  // The same for characters already decoded, a cell each (received text in
  // another character set).
  void PrintCells(std::u32string_view cells);
  void Clear();
  void SetRect(Rect r);

  const Cell& At(int x, int y) const { return cells_[static_cast<size_t>(y * rect().width + x)]; }
  // The bytes of one row, trailing blanks included.
  std::string Row(int y) const;

 private:
  std::vector<Cell> cells_;
};

class ListBox : public Control {
 public:
  ListBox(Form& f, std::string name, int index, Rect r)
      : Control(f, Kind::kListBox, name, index, r) {
    SetTabStop(true);
    SetBackColor(kWhite);
  }
  void AddItem(std::string item);
  void Clear();
  int list_count() const { return static_cast<int>(items_.size()); }
  const std::string& List(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& items() const { return items_; }
  int list_index() const { return list_index_; }  // -1: no selection
  // A selection from code fires on_click, as the design's toolkit does.
  void SetListIndex(int i);
  int top_index = 0;  // first row shown

 protected:
  // An entry was selected, before on_click runs.
  virtual void Picked() {}

 private:
  std::vector<std::string> items_;
  int list_index_ = -1;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& f, std::string name, int index, Rect r)
      : Control(f, Kind::kCheckBox, name, index, r) {
    SetTabStop(true);
  }
  int value() const { return value_; }  // 0 unticked, 1 ticked
  void SetValue(int v);
  // A user's click toggles the box, then runs on_click.
  bool Toggle();

 private:
  int value_ = 0;
};

class OptionButton : public Control {
 public:
  OptionButton(Form& f, std::string name, int index, Rect r)
      : Control(f, Kind::kOptionButton, name, index, r) {
    SetTabStop(true);
  }
  bool value() const { return value_; }
  // Selecting one clears the other option buttons of the form.
  void SetValue(bool v);

 private:
  bool value_ = false;
};

class Timer : public Control {
 public:
  Timer(Form& f, std::string name, int index, Rect r) : Control(f, Kind::kTimer, name, index, r) {
    SetVisible(false);
  }
  int interval = 0;  // milliseconds; 0 stops it; 1 fires at every tick
  std::function<void()> on_timer;
  double last_fired = -1;  // set by the application's tick
};

}  // namespace ui
