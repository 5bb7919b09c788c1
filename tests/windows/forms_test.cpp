#include <cctype>
#include <map>
#include <string>

#include "core/text.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

using FormsTest = WindowTest;

const char* const kForms[] = {"Skstart", "Skend", "Skterm", "SkCom", "Sktnc", "Skhelp"};

// Every button and clickable label has its own key on its form, and every
// form fits the 80x25 screen with its controls inside its border.
TEST_F(FormsTest, EveryClickableControlHasItsOwnKeyAndEveryFormFitsTheScreen) {
  for (const char* language : {"ENG", "ITA"}) {
    WriteSettings({{16, language}});
    ui_.Reload("Skstart");
    for (const char* name : kForms) {
      SCOPED_TRACE(std::string(language) + " " + name);
      ui_.Reload(name);
      const ui::Form& form = ui_.form(name);
      const ui::Rect& r = form.rect();
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 80 && r.y + r.height <= 25);
      // Inside the border and title; the terminal spans the whole screen.
      const bool full_screen = std::string(name) == "Skterm";
      const ui::Rect client{0, 0, full_screen ? 80 : r.width - 2, full_screen ? 25 : r.height - 2};
      std::map<int, std::string> keys;
      for (const auto& c : form.controls()) {
        const ui::Rect& cr = c->rect();
        const bool inside = cr.x >= 0 && cr.y >= 0 && cr.x + cr.width <= client.width &&
                            cr.y + cr.height <= client.height;
        EXPECT_TRUE(inside || c->kind() == ui::Kind::kTimer) << c->name();
        // A click into a picture area only puts the keyboard back where it
        // already is, in the typing line.
        if (!c->on_click || c->kind() == ui::Kind::kListBox || c->kind() == ui::Kind::kPicture)
          continue;
        const char letter =
            static_cast<char>(std::toupper(static_cast<unsigned char>(c->access_key())));
        const int key = letter ? letter : 1000 + c->function_key();
        EXPECT_NE(key, 1000) << c->name() << " has no key";
        EXPECT_TRUE(keys.emplace(key, c->name()).second)
            << c->name() << " shares its key with " << keys[key];
        if (!letter) continue;
        const std::string upper = core::ToUpper(c->caption());
        EXPECT_NE(upper.find(letter), std::string::npos)
            << c->name() << ": key " << letter << " not in \"" << c->caption() << "\"";
      }
    }
  }
}

TEST_F(FormsTest, TheStartWindowCanBeWorkedFromTheKeyboardAlone) {
  Start();
  ASSERT_TRUE(driver_.AccessKey("Skstart", 'H'));
  EXPECT_TRUE(driver_.Visible("Skhelp"));
  ASSERT_TRUE(driver_.AccessKey("Skhelp", 'Q'));
  ASSERT_TRUE(driver_.AccessKey("Skstart", 'C'));
  EXPECT_TRUE(driver_.Visible("SkCom"));
  ASSERT_TRUE(driver_.AccessKey("SkCom", 'A'));
  ASSERT_TRUE(driver_.AccessKey("Skstart", 'S'));
  EXPECT_TRUE(driver_.Visible("Skterm"));
  // Tab walks the start window's buttons in their screen order.
  ui_.Show("Skstart");
  ui::Form& start = ui_.form("Skstart");
  std::string order;
  start.SetFocusTo(nullptr);
  for (int i = 0; i < 6; ++i) {
    start.FocusNext();
    order += start.focus()->name() + " ";
  }
  EXPECT_EQ(order, "start Language Help SCom STNC Quit ");
}

}  // namespace
}  // namespace window_tests
