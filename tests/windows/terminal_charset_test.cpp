#include <string>

#include "terminal_fixture.h"
#include "ui/charset.h"
#include "ui/cp437.h"

namespace window_tests {
namespace {

class TerminalCharsetTest : public TerminalTest {
 protected:
  // Row `row` of the receive area as the screen shows it, in UTF-8, without
  // its trailing blanks.
  std::string Shown(int row) {
    const auto& area = Get<ui::Picture>("Skterm", "AreaRX");
    std::u32string cells;
    for (int x = 0; x < area.rect().width; ++x) {
      const ui::Cell& c = area.At(x, row);
      cells += c.wide ? c.wide : ui::Cp437ToUnicode(c.ch);
    }
    while (!cells.empty() && cells.back() == U' ') cells.pop_back();
    return ui::ToUtf8(cells);
  }
};

TEST_F(TerminalCharsetTest, EachSetShowsTheBbsTextAndTheRingKeepsTheBytes) {
  struct Case {
    const char* line20;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"NOT", "caf\x82 \xC4", "café ─"},
      {"ISO-8859-1", "caf\xE9 \xC4", "café Ä"},
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", "café €"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line20);
    WriteSettings({{20, c.line20}});
    Open();
    Receive(c.bytes + "\r\n");
    EXPECT_EQ(Shown(16), c.shown);
    EXPECT_EQ(Slot(1), c.bytes);
  }
}

TEST_F(TerminalCharsetTest, AUtf8CharacterSplitAcrossReadsShowsWholeAndBadBytesNeverShiftTheRow) {
  WriteSettings({{20, "UTF-8"}});
  Open();
  Receive("caf\xC3");
  EXPECT_EQ(Shown(17), "caf");  // the rest is on its way
  Receive("\xA9|\xFF|\xE2\x82|x\r\n");
  EXPECT_EQ(Shown(16), "café|�|�|x");
  // 80 characters of two bytes each fill one row; the next one wraps.
  std::string row;
  for (int i = 0; i < 80; ++i) row += "\xC3\xA9";
  Receive(row + "Z\r\n");
  EXPECT_EQ(Shown(15), row);
  EXPECT_EQ(Shown(16), "Z");
  // Backspace takes back a whole character.
  Receive("ab\xC3\xA9\x08" "c\r\n");
  EXPECT_EQ(Shown(16), "abc");
}

// The keys give any character; the line goes out in the chosen set, and a
// character the set has no byte for is refused with a beep as it is typed.
// The sent lines above the typing line show what was typed.
TEST_F(TerminalCharsetTest, TypedTextGoesOutInTheChosenSet) {
  struct Case {
    const char* line20;
    std::string sent;
    int beeps;
    std::string shown;
  };
  for (const Case& c : {Case{"NOT", "caf\x82  !\r", 2, "café  !"},
                        Case{"ISO-8859-1", "caf\xE9  !\r", 2, "café  !"},
                        Case{"UTF-8", "caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC!\r", 0, "café — €!"}}) {
    SCOPED_TRACE(c.line20);
    WriteSettings({{20, c.line20}});
    Open();
    Sent();
    const int beeps = ui_.beeps();
    TypeLine("café — €!");  // as the keyboard gives it
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(ui_.beeps() - beeps, c.beeps);
    const auto& history = Get<ui::Picture>("Skterm", "AreaTXBuf");
    std::u32string row;
    for (int x = 0; x < static_cast<int>(ui::DecodeCells(c.shown, ui::Charset::kUtf8).size()); ++x)
      row += history.At(x, 3).wide ? history.At(x, 3).wide : ui::Cp437ToUnicode(history.At(x, 3).ch);
    EXPECT_EQ(ui::ToUtf8(row), c.shown);
  }
}

}  // namespace
}  // namespace window_tests
