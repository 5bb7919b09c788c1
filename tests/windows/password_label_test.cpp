// The responder in the running program: an answered challenge names its
// password file in the terminal's PortSetLabel and goes out on the port.
#include <string>

#include "core/password_responder.h"
#include "support/temp_dir.h"
#include "terminal_fixture.h"

namespace window_tests {
namespace {

using PasswordLabelTest = TerminalTest;

TEST_F(PasswordLabelTest, AnAnsweredChallengeNamesItsFileInBlue) {
  testing_support::WriteFile("N0BBS.PWD", "Password\r\nXYZ\r\n1\r\n0\r\n");
  StartTerminal();
  Line(19) = "N0BBS   *";
  for (int i = 0; i < 9; ++i) Line(19) += "NOPWD   *";
  core::LoadPasswordFiles(app_);
  app_.LinkState = core::kLinkUp;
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

// The responder on the terminal's receive path: the link's reports decide
// what is answered, and a refused challenge is named on screen.
TEST_F(PasswordLabelTest, ChallengesAreAnsweredOnlyOnAConnectionOnceAndTheRefusalIsShown) {
  testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  std::string line19 = "N0BBS   *";
  for (int i = 0; i < 9; ++i) line19 += "NOPWD   *";
  WriteSettings({{19, line19}});
  Open();
  Sent();

  Receive("N0BBS-1 password 1 2 3\r");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Row(15), "N0BBS-1 password 1 2 3");
  EXPECT_EQ(Row(16), "*** Password challenge not answered: no connection is up");
  EXPECT_EQ(Slot(1), Row(16));

  Receive("*** CONNECTED to N0BBS-1\rN0BBS-1 password 1 2 3 4 5 6 7 8 9 10 11\r");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Row(16), "*** Password challenge not answered: 11 positions asked for, at most 5");
  Receive("N0BBS-1>\rN0BBS-1 password 11 2 3 4 5\r");
  EXPECT_EQ(Sent(), "7IGHT\r");
  Receive("N0BBS-1>\rN0BBS-1 password 6 7 8 9 10\r");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Row(16),
            "*** Password challenge not answered: one was answered on this connection already");

  // The next connection answers its own challenge.
  Receive("*** DISCONNECTED\r*** CONNECTED to N0BBS-1\rN0BBS-1 password 6 7 8 9 10\r");
  EXPECT_EQ(Sent(), "HOUSE\r");
}

// A TNC2's monitor writes a frame heard with its header on the row: another
// station's session with the BBS (its sysop challenge, its prompt) is no
// challenge of ours, and no prompt that starts the count afresh. A TNC2 marks
// nothing after the header, so the rows below it are taken as ours.
TEST_F(PasswordLabelTest, ARowAfterATnc2sMonitorHeaderIsNeverAnsweredNorAPrompt) {
  testing_support::WriteFile("N0BBS.PWD", "N0BBS-1>\r\nLIGHTHOUSE7\r\n2\r\n1\r\nPOS\r\n");
  std::string line19 = "N0BBS   *";
  for (int i = 0; i < 9; ++i) line19 += "NOPWD   *";
  WriteSettings({{19, line19}});
  Open();
  Receive("*** CONNECTED to N0BBS-1\r");
  Sent();

  Receive("N0BBS-1>N0XYZ:N0BBS-1>  1 2 3 4 5 [1797950671]\r"
          "cmd:N0BBS-1>N0XYZ <I R2 S3>:N0BBS-1>  1 2 3 4 5 [1797950671]\r");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Row(16), "cmd:N0BBS-1>N0XYZ <I R2 S3>:N0BBS-1>  1 2 3 4 5 [1797950671]");

  Receive("N0ABC>CQ:hello\rN0BBS-1>  1 2 3 4 5 [1797950671]\r");
  EXPECT_EQ(Sent(), "LIGHT\r");
  // Only a prompt of ours would let the next answer count as the first.
  Receive("N0BBS-1>N0XYZ:(1) N0XYZ de N0BBS-1>\rN0BBS-1>  6 7 8 9 10 [1797950671]\r");
  EXPECT_EQ(Sent(), "HOUSE\r\r");
}

}  // namespace
}  // namespace window_tests
