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

TEST_F(TerminalCharsetTest, TypedLettersGoOutInTheChosenSet) {
  for (const auto& [line20, sent] : {std::pair{"NOT", "caf\x82\r"},
                                     std::pair{"ISO-8859-1", "caf\xE9\r"},
                                     std::pair{"UTF-8", "caf\xC3\xA9\r"}}) {
    SCOPED_TRACE(line20);
    WriteSettings({{20, line20}});
    Open();
    Sent();
    TypeLine("caf\x82");  // é, as the keyboard gives it
    EXPECT_EQ(Sent(), sent);
  }
}

}  // namespace
}  // namespace window_tests
