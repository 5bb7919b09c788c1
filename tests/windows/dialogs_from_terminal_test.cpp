// The terminal's command bar opens the prepared-text dialog, the editor and
// viewer, the directory view and the program settings.
#include "terminal_fixture.h"

namespace window_tests {
namespace {

using DialogsFromTerminalTest = TerminalTest;

TEST_F(DialogsFromTerminalTest, EachLabelOpensItsWindowFreshly) {
  struct Case {
    const char* label;
    bool second_page;
    const char* form;
    const char* control;  // and what it shows
    const char* shows;
  };
  const Case cases[] = {
      {"SendLabel", false, "SkText", "TextCallCMD", "Send now"},
      {"EdLabel", false, "SkEDFile", "EdFileNamelab0", " File editing"},
      {"DirLabel", false, "Skdir", "DirViewLabel", "Directory Structure show"},
      {"ViewFileLabel", true, "SkEDFile", "EdFileNamelab0", " Files viewing"},
      {"SetPRGLab", true, "SkSetPRG", "PRGlab", "Program Environment Settings"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if ((app_.MenuPage == 2) != c.second_page) {
      ASSERT_TRUE(driver_.Click("Skterm", "MenuLabel"));
    }
    ASSERT_TRUE(driver_.Click("Skterm", c.label));
    ASSERT_TRUE(driver_.Visible(c.form));
    EXPECT_EQ(ui_.active_form(), &ui_.form(c.form));
    EXPECT_EQ(driver_.Caption(c.form, c.control), c.shows);
    ui_.Hide(c.form);
  }
}

}  // namespace
}  // namespace window_tests
