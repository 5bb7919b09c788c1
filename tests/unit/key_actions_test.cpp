#include "ui/finalcut/key_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/cp437.h"
#include "ui/form.h"

namespace {

using ui::finalcut::KeyInput;
using ui::finalcut::KeyOnForm;

KeyInput Char(int ch, int code, int shift = 0) {
  return {KeyInput::Type::kChar, ch, code, shift, 0};
}
KeyInput Key(int code, int shift = 0) {
  return {KeyInput::Type::kKey, 0, code, shift, 0};
}
KeyInput Alt(char ch) {
  return {KeyInput::Type::kAltChar, ch, std::toupper(ch), ui::finalcut::kAltMask, 0};
}
KeyInput Fn(int n, int shift = 0) {
  return {KeyInput::Type::kFunction, 0, ui::kKeyF1 + n - 1, shift, n};
}
const KeyInput kTab{KeyInput::Type::kTab, 0, ui::kKeyTab, 0, 0};
const KeyInput kBackTab{KeyInput::Type::kBackTab, 0, ui::kKeyTab, 1, 0};

// A form with one control of each kind that takes keys, recording what the
// model's events report.
class Panel final : public ui::Form {
 public:
  explicit Panel(ui::Application& app) : Form(app, "Panel", "Panel", {0, 0, 60, 20}) {
    auto& line = Add<ui::TextBox>("Line", {1, 1, 20, 1});
    line.on_key_press = [this](int& ch) {
      presses.push_back(ch);
      if (ch == '#') ch = 0;  // swallowed
    };
    line.on_key_up = [this](int code, int shift) { ups.push_back({code, shift}); };
    Add<ui::TextBox>("Other", {1, 3, 20, 1});
    auto& hidden = Add<ui::TextBox>("Hidden", {1, 5, 20, 1});
    hidden.SetVisible(false);
    AddButton("Go", {1, 7, 8, 1}, "Go", 'g').on_click = [this] { ++go; };
    auto& save = AddButton("Save", {10, 7, 8, 1}, "Save");
    save.SetFunctionKey(2);
    save.on_click = [this] { ++saves; };
    auto& off = AddButton("Off", {20, 7, 8, 1}, "Off", 'o');
    off.SetEnabled(false);
    off.on_click = [this] { ++offs; };
    Add<ui::CheckBox>("Tick", {1, 9, 10, 1}).SetAccessKey('k');
    Add<ui::OptionButton>("A", {1, 10, 10, 1});
    Add<ui::OptionButton>("B", {1, 11, 10, 1}).SetAccessKey('b');
    auto& list = Add<ui::ListBox>("List", {30, 1, 20, 5});
    for (int i = 0; i < 12; ++i) list.AddItem("entry " + std::to_string(i));
    list.on_dbl_click = [this] { ++opened; };
  }

  std::vector<int> presses;
  std::vector<std::pair<int, int>> ups;
  int go = 0, saves = 0, offs = 0, opened = 0;
};

class KeyActionsTest : public ::testing::Test {
 protected:
  KeyActionsTest() {
    app_.Register("Panel", [](ui::Application& a) { return std::make_unique<Panel>(a); });
    app_.Show("Panel");
  }
  Panel& panel() { return app_.form_as<Panel>("Panel"); }
  ui::TextBox& line() { return panel().get<ui::TextBox>("Line"); }
  ui::ListBox& list() { return panel().get<ui::ListBox>("List"); }
  void Press(const KeyInput& k) { KeyOnForm(panel(), k); }
  std::string Focus() { return panel().focus() ? panel().focus()->name() : ""; }

  ui::Application app_;
};

TEST_F(KeyActionsTest, TabAndShiftTabVisitOnlyUsableTabStops) {
  ASSERT_EQ(Focus(), "Line");  // the first tab stop when shown
  const char* forward[] = {"Other", "Go", "Save", "Tick", "A", "B", "List", "Line"};
  for (const char* name : forward) {
    Press(kTab);
    EXPECT_EQ(Focus(), name);  // the hidden box and the disabled button are skipped
  }
  Press(kBackTab);
  EXPECT_EQ(Focus(), "List");
}

TEST_F(KeyActionsTest, AltCharacterActsOnTheControlWithThatAccessKey) {
  Press(Alt('G'));  // access keys ignore case
  EXPECT_EQ(panel().go, 1);
  Press(Alt('k'));
  EXPECT_EQ(panel().get<ui::CheckBox>("Tick").value(), 1);
  Press(Alt('b'));
  EXPECT_TRUE(panel().get<ui::OptionButton>("B").value());
  // A disabled control is out of reach: the key falls to the focused box.
  Press(Alt('o'));
  EXPECT_EQ(panel().offs, 0);
  ASSERT_FALSE(panel().ups.empty());
  EXPECT_EQ(panel().ups.back(), std::make_pair(int{'O'}, ui::finalcut::kAltMask));
  EXPECT_EQ(line().text(), "");  // and types nothing
}

TEST_F(KeyActionsTest, AFunctionKeyGoesToItsBearerBeforeTheFocusedBox) {
  Press(Fn(2));
  EXPECT_EQ(panel().saves, 1);
  EXPECT_TRUE(panel().ups.empty());
  Press(Fn(2, 1));  // Shift+F2 is not F2
  Press(Fn(5));
  EXPECT_EQ(panel().saves, 1);
  const std::vector<std::pair<int, int>> ups = {{ui::kKeyF1 + 1, 1}, {ui::kKeyF1 + 4, 0}};
  EXPECT_EQ(panel().ups, ups);
}

// A key whose character code page 437 lacks: a UTF-8 box takes it whole (and
// its KeyPress sees the character), a code page 437 box beeps and takes
// nothing; in a UTF-8 box the caret, Backspace and Delete go a character at a time.
TEST_F(KeyActionsTest, AUtf8BoxTakesAnyCharacterAndEditsWholeCharacters) {
  auto unicode = [](char32_t c) {
    KeyInput k = Char(ui::UnicodeToCp437(c), 0);
    k.unicode = c;
    return k;
  };
  Press(unicode(U'\u2014'));
  EXPECT_EQ(line().text(), "");
  EXPECT_EQ(app_.beeps(), 1);
  line().utf8 = true;
  panel().presses.clear();
  for (char32_t c : std::u32string(U"a\u2014\u00E9\u20AC")) Press(unicode(c));
  EXPECT_EQ(line().text(), "a\xE2\x80\x94\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(panel().presses, (std::vector<int>{'a', 0x2014, 0xE9, 0x20AC}));
  EXPECT_EQ(app_.beeps(), 1);
  Press(Key(ui::kKeyLeft));
  EXPECT_EQ(line().sel_start(), 6);
  Press(Char(8, ui::kKeyBack));
  EXPECT_EQ(line().text(), "a\xE2\x80\x94\xE2\x82\xAC");
  Press(Key(ui::kKeyHome));
  Press(Key(ui::kKeyRight));
  Press(Key(ui::kKeyDelete));
  EXPECT_EQ(line().text(), "a\xE2\x82\xAC");
  Press(Key(ui::kKeyRight));
  EXPECT_EQ(line().sel_start(), 4);
}

TEST_F(KeyActionsTest, ATextBoxTypesThroughKeyPressAndMovesItsCaret) {
  for (char c : std::string("ab#c")) Press(Char(c, std::toupper(c)));
  EXPECT_EQ(line().text(), "abc");  // '#' was swallowed by KeyPress
  EXPECT_EQ(line().sel_start(), 3);
  Press(Key(ui::kKeyLeft));
  Press(Key(ui::kKeyLeft));
  Press(Char(8, ui::kKeyBack));  // backspace deletes before the caret
  EXPECT_EQ(line().text(), "bc");
  EXPECT_EQ(line().sel_start(), 0);
  Press(Key(ui::kKeyLeft));  // stays at the start
  Press(Key(ui::kKeyDelete));
  EXPECT_EQ(line().text(), "c");
  EXPECT_EQ(line().sel_start(), 0);
  Press(Key(ui::kKeyEnd));
  EXPECT_EQ(line().sel_start(), 1);
  Press(Key(ui::kKeyRight));  // stays at the end
  Press(Key(ui::kKeyHome));
  EXPECT_EQ(line().sel_start(), 0);
  panel().presses.clear();
  panel().ups.clear();
  Press(Char(13, ui::kKeyReturn));
  Press(Key(ui::kKeyUp));
  EXPECT_EQ(line().text(), "c");  // Enter is reported, not inserted
  EXPECT_EQ(panel().presses, std::vector<int>{13});
  const std::vector<std::pair<int, int>> ups = {{ui::kKeyReturn, 0}, {ui::kKeyUp, 0}};
  EXPECT_EQ(panel().ups, ups);
}

TEST_F(KeyActionsTest, AListMovesItsSelectionAndEnterOpensTheEntry) {
  list().SetFocus();
  Press(Key(ui::kKeyDown));  // from no selection to the first entry
  EXPECT_EQ(list().list_index(), 0);
  Press(Key(ui::kKeyUp));
  EXPECT_EQ(list().list_index(), 0);
  Press(Key(ui::kKeyPageDown));  // a page is the rows shown less one
  EXPECT_EQ(list().list_index(), 4);
  EXPECT_EQ(list().top_index, 0);
  Press(Key(ui::kKeyEnd));
  EXPECT_EQ(list().list_index(), 11);
  EXPECT_EQ(list().top_index, 7);  // the selection stays in sight
  Press(Key(ui::kKeyPageDown));
  EXPECT_EQ(list().list_index(), 11);
  Press(Char(13, ui::kKeyReturn));
  EXPECT_EQ(panel().opened, 1);
  list().Clear();
  Press(Char(13, ui::kKeyReturn));  // an empty list opens nothing
  EXPECT_EQ(panel().opened, 1);
  list().AddItem("only");
  Press(Char(' ', ' '));  // Space picks the first entry when none is
  EXPECT_EQ(list().list_index(), 0);
}

TEST_F(KeyActionsTest, ButtonsTakeEnterAndSpaceTogglesTakeSpace) {
  panel().control("Go").SetFocus();
  Press(Char(13, ui::kKeyReturn));
  Press(Char(' ', ' '));
  Press(Char('x', 'X'));
  EXPECT_EQ(panel().go, 2);
  auto& tick = panel().get<ui::CheckBox>("Tick");
  tick.SetFocus();
  Press(Char(13, ui::kKeyReturn));
  EXPECT_EQ(tick.value(), 0);
  Press(Char(' ', ' '));
  EXPECT_EQ(tick.value(), 1);
  Press(Char(' ', ' '));
  EXPECT_EQ(tick.value(), 0);
}

// Up and Down step through buttons, check boxes and option buttons as
// Shift+Tab and Tab do; from one option button to the next they choose it.
TEST_F(KeyActionsTest, UpAndDownStepBetweenButtonsAndChoices) {
  panel().control("Go").SetFocus();
  const KeyInput down = Key(ui::kKeyDown);
  const KeyInput up = Key(ui::kKeyUp);
  Press(down);
  EXPECT_EQ(Focus(), "Save");  // past the disabled button
  Press(down);
  EXPECT_EQ(Focus(), "Tick");
  Press(down);
  EXPECT_EQ(Focus(), "A");
  EXPECT_FALSE(panel().get<ui::OptionButton>("A").value());  // reached from a check box
  Press(down);
  EXPECT_EQ(Focus(), "B");
  EXPECT_TRUE(panel().get<ui::OptionButton>("B").value());
  Press(up);
  EXPECT_EQ(Focus(), "A");
  EXPECT_TRUE(panel().get<ui::OptionButton>("A").value());
  EXPECT_FALSE(panel().get<ui::OptionButton>("B").value());
  Press(up);
  Press(up);
  EXPECT_EQ(Focus(), "Save");
  EXPECT_EQ(panel().saves + panel().go, 0);  // moving clicks nothing
}

// Enter in a list that opens nothing itself presses the form's OK.
TEST_F(KeyActionsTest, EnterInAListWithoutItsOwnActionPressesTheDefaultControl) {
  list().on_dbl_click = nullptr;
  list().SetFocus();
  Press(Char(13, ui::kKeyReturn));
  EXPECT_EQ(panel().go, 0);  // no default control: nothing
  panel().SetDefaultControl("Go");
  Press(Char(13, ui::kKeyReturn));
  EXPECT_EQ(panel().go, 1);
  panel().SetDefaultControl("Off");  // disabled: nothing
  Press(Char(13, ui::kKeyReturn));
  EXPECT_EQ(panel().offs, 0);
  int opened = 0;
  list().on_dbl_click = [&opened] { ++opened; };
  panel().SetDefaultControl("Go");
  Press(Char(13, ui::kKeyReturn));  // a list that opens its entry keeps Enter
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(panel().go, 1);
}

// A function key no control bears goes to the application's handler (F1:
// the help) before the focused box; one the handler leaves reaches the box.
TEST_F(KeyActionsTest, AnUnclaimedFunctionKeyGoesToTheApplication) {
  std::vector<int> asked;
  app_.on_function_key = [&asked](int fn) {
    asked.push_back(fn);
    return fn == 1;
  };
  Press(Fn(1));
  Press(Fn(2));  // Save bears it
  Press(Fn(3));
  EXPECT_EQ(asked, (std::vector<int>{1, 3}));
  EXPECT_EQ(panel().saves, 1);
  const std::vector<std::pair<int, int>> ups = {{ui::kKeyF1 + 2, 0}};
  EXPECT_EQ(panel().ups, ups);
}

// Escape clicks the control the form names for it, whatever has the focus;
// a form without one passes the key on to the focused control as before.
TEST_F(KeyActionsTest, EscapeClicksTheFormsCancelControl) {
  const KeyInput escape = Char(27, ui::kKeyEscape);
  Press(escape);
  EXPECT_EQ(panel().go, 0);
  EXPECT_EQ(panel().presses, std::vector<int>{27});
  panel().SetCancelControl("Go");
  panel().get<ui::CheckBox>("Tick").SetFocus();
  Press(escape);
  EXPECT_EQ(panel().go, 1);
  EXPECT_EQ(panel().get<ui::CheckBox>("Tick").value(), 0);
  panel().SetCancelControl("Off");  // disabled: nothing happens
  Press(escape);
  EXPECT_EQ(panel().offs, 0);
  EXPECT_EQ(panel().presses, std::vector<int>{27});
}

// Tab into a text box selects its text: typing replaces it, an arrow leaves
// the selection at its end, Delete and Backspace remove it.
TEST_F(KeyActionsTest, TabbingIntoATextBoxSelectsItsText) {
  auto& other = panel().get<ui::TextBox>("Other");
  other.SetText("8192");
  Press(kTab);
  ASSERT_EQ(Focus(), "Other");
  EXPECT_EQ(other.sel_start(), 0);
  EXPECT_EQ(other.sel_length(), 4);
  Press(Char('1', '1'));
  EXPECT_EQ(other.text(), "1");
  EXPECT_EQ(other.sel_start(), 1);
  EXPECT_EQ(other.sel_length(), 0);
  Press(kBackTab);
  Press(kTab);
  Press(Key(ui::kKeyRight));
  Press(Char('0', '0'));
  EXPECT_EQ(other.text(), "10");
  for (const KeyInput& remove : {Key(ui::kKeyDelete), Char(8, ui::kKeyBack)}) {
    Press(kBackTab);
    Press(kTab);
    Press(remove);
    EXPECT_EQ(other.text(), "");
    other.SetText("10");
  }
  // Clicking or code that moves the focus leaves the text unselected.
  line().SetText("abc");
  line().SetSelStart(3);
  line().SetFocus();
  EXPECT_EQ(line().sel_length(), 0);
}

}  // namespace
