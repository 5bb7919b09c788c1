// The multi-line text field: short key sequences and what they leave, as
// text with the cursor shown as "|".
#include "ui/text_area.h"

#include <gtest/gtest.h>

#include "ui/application.h"

namespace {

class Pad final : public ui::Form {
 public:
  explicit Pad(ui::Application& app) : Form(app, "Pad", "Pad", {0, 0, 40, 10}) {
    Add<ui::TextArea>("Editor", {0, 0, 10, 3});
  }
};

// Keys as a string: printable bytes are typed; "<" left, ">" right, "^" up,
// "v" down, "H" Home, "E" End, "T" Ctrl+Home, "B" Ctrl+End, "U" Page Up, "D"
// Page Down, "X" Delete, "#" Backspace, "/" Enter.
void Press(ui::TextArea& area, std::string_view keys) {
  for (char k : keys) {
    switch (k) {
      case '<':
        area.Key(ui::kKeyLeft);
        break;
      case '>':
        area.Key(ui::kKeyRight);
        break;
      case '^':
        area.Key(ui::kKeyUp);
        break;
      case 'v':
        area.Key(ui::kKeyDown);
        break;
      case 'H':
        area.Key(ui::kKeyHome);
        break;
      case 'E':
        area.Key(ui::kKeyEnd);
        break;
      case 'T':
        area.Key(ui::kKeyHome, ui::kCtrlShift);
        break;
      case 'B':
        area.Key(ui::kKeyEnd, ui::kCtrlShift);
        break;
      case 'U':
        area.Key(ui::kKeyPageUp);
        break;
      case 'D':
        area.Key(ui::kKeyPageDown);
        break;
      case 'X':
        area.Key(ui::kKeyDelete);
        break;
      case '#':
        area.TypeChar(ui::kKeyBack);
        break;
      case '/':
        area.TypeChar(ui::kKeyReturn);
        break;
      default:
        area.TypeChar(static_cast<unsigned char>(k));
        break;
    }
  }
}

std::string Shown(const ui::TextArea& area) {
  std::string out;
  for (int r = 0; r < static_cast<int>(area.lines().size()); ++r) {
    std::string line = area.lines()[static_cast<std::size_t>(r)];
    if (r == area.row()) {
      const auto at = static_cast<std::size_t>(area.col());
      line = line.substr(0, at) + "|" + line.substr(at);
    }
    out += (r ? "\n" : "") + line;
  }
  return out;
}

class TextAreaTest : public ::testing::Test {
 protected:
  TextAreaTest() {
    ui_.Register("Pad", [](ui::Application& a) { return std::make_unique<Pad>(a); });
  }
  ui::TextArea& area() { return ui_.form("Pad").get<ui::TextArea>("Editor"); }
  ui::Application ui_;
};

TEST_F(TextAreaTest, EditingKeys) {
  struct Case {
    const char* start;  // the text before, cursor at its start
    const char* keys;
    const char* after;
  };
  const Case cases[] = {
      {"", "ab", "ab|"},
      {"", "ab/cd", "ab\ncd|"},
      {"abcd", ">>/", "ab\n|cd"},   // Enter splits the line
      {"ab\r\ncd", "v#", "ab|cd"},  // Backspace at a line start joins
      {"ab\r\ncd", "E#", "a|\ncd"},
      {"ab\r\ncd", "EX", "ab|cd"},  // Delete at a line end joins the next
      {"ab\r\ncd", "X", "|b\ncd"},
      {"ab", "#", "|ab"},              // nothing before the start
      {"ab\r\ncd", "vEX", "ab\ncd|"},  // nor after the end
      {"abc\r\nx\r\nlonger", "EvvH>", "abc\nx\nl|onger"},
      {"abcdef\r\nx\r\nabcdef", "EEvv",
       "abcdef\nx\nabcdef|"},         // the column is kept over a short line
      {"ab\r\ncd", "E>", "ab\n|cd"},  // Right at a line end goes to the next line
      {"ab\r\ncd", "v<", "ab|\ncd"},
      {"a", "\x01\x1b", "|a"},  // other control codes are not typed
      {"ab\r\ncd\r\nlonger", "B", "ab\ncd\nlonger|"},  // Ctrl+End: the text's end
      {"ab\r\ncd\r\nlonger", "vEvT", "|ab\ncd\nlonger"},  // Ctrl+Home: its start
  };
  for (const Case& c : cases) {
    area().SetText(c.start);
    Press(area(), c.keys);
    EXPECT_EQ(Shown(area()), c.after) << c.start << " + " << c.keys;
  }
}

TEST_F(TextAreaTest, PageKeysAndScrollingKeepTheCursorInSight) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::to_string(i) + "\r\n";
  area().SetText(text);  // 11 lines, 3 shown
  Press(area(), "D");
  EXPECT_EQ(area().row(), 2);
  EXPECT_EQ(area().top_row(), 2);
  Press(area(), "DDDDD");
  EXPECT_EQ(area().row(), 10);
  EXPECT_EQ(area().top_row(), 8);
  Press(area(), "U");
  EXPECT_EQ(area().row(), 8);
  EXPECT_EQ(area().top_row(), 6);
  // Sideways: 10 columns shown, the cell after the last character counts.
  area().SetText("0123456789abc");
  Press(area(), "E");
  EXPECT_EQ(area().left_column(), 4);
  EXPECT_EQ(area().ShownRow(0), "456789abc");
  EXPECT_EQ(area().CursorX(), 9);
  Press(area(), "H");
  EXPECT_EQ(area().left_column(), 0);
}

TEST_F(TextAreaTest, TabsShowToTheNextMultipleOfEightAndClicksLandOnTheirByte) {
  area().SetText("a\tb\r\nxy");
  EXPECT_EQ(area().ShownRow(0), "a       b");
  area().ClickAt(8, 0);
  EXPECT_EQ(Shown(area()), "a\t|b\nxy");
  area().ClickAt(9, 1);  // beyond the end of a line: its end
  EXPECT_EQ(Shown(area()), "a\tb\nxy|");
  area().ClickAt(0, 5);  // below the last line: the last line
  EXPECT_EQ(area().row(), 1);
}

TEST_F(TextAreaTest, TextIsLinesJoinedByCrLfAndReadOnlyRefusesEdits) {
  area().SetText("one\r\ntwo\nthree\r\n");
  EXPECT_EQ(area().lines(), (std::vector<std::string>{"one", "two", "three", ""}));
  EXPECT_EQ(area().Text(), "one\r\ntwo\r\nthree\r\n");
  area().read_only = true;
  Press(area(), "x/#X");
  EXPECT_EQ(area().Text(), "one\r\ntwo\r\nthree\r\n");
  Press(area(), "vv");
  EXPECT_EQ(area().row(), 2);
}

}  // namespace
