// The responder in the running program: an answered challenge names its
// password file in the terminal's PortSetLabel and goes out on the port.
#include <string>

#include "core/password_responder.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

using PasswordLabelTest = WindowTest;

TEST_F(PasswordLabelTest, AnAnsweredChallengeNamesItsFileInBlue) {
  testing_support::WriteFile("N0BBS.PWD", "Password\r\nXYZ\r\n1\r\n0\r\n");
  StartTerminal();
  Line(19) = "N0BBS   *";
  for (int i = 0; i < 9; ++i) Line(19) += "NOPWD   *";
  core::LoadPasswordFiles(app_);
  auto& label = Get<ui::Label>("Skterm", "PortSetLabel");

  ports_->sent.clear();
  EXPECT_FALSE(core::AnswerPasswordRequest(app_, "Welcome to N0BBS"));
  EXPECT_EQ(label.caption(), "PWD File");
  EXPECT_EQ(label.back_color(), ui::kGrey);

  EXPECT_TRUE(core::AnswerPasswordRequest(app_, "Password: 3 1"));
  EXPECT_EQ(ports_->sent, "ZX\r");
  EXPECT_EQ(label.caption(), "N0BBS   ");
  EXPECT_EQ(label.back_color(), ui::kBlue);
}

}  // namespace
}  // namespace window_tests
