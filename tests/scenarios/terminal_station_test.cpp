// The terminal against the simulated station in virtual time: a connect
// through two nodes, a busy hop, BBS logins answered by the password
// responder, and the link going down after "b".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/channels.h"
#include "app/forms.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/text.h"
#include "support/temp_dir.h"
#include "ui/headless/driver.h"

namespace {

// A radio faster than the line, so that what is measured is the program.
constexpr const char* kWorld = R"([line]
baud 9600
[radio]
rate 100000
frame_delay 0.01
[tnc]
mycall N0SKY
newmode on
[node RELAY-1]
connect_delay 1
[node HILL-2]
connect_delay 1
[bbs N0BBS-1]
password LIGHTHOUSE7
challenge md2
challenge_text N0BBS-1 password
[bbs N0NUM-1]
password KEEPERS
challenge positions
challenge_text N0NUM-1 password
[bbs N0FBB-7]
password SYSOPWORD
challenge fbb7
[bbs N0SYS-1]
password SYSOPWORD
challenge fbb7
challenge_on sys
[echo N0BUSY]
answer busy
)";

// Records what the program writes to the station.
class Tap final : public core::ChannelWrapper {
 public:
  // The log is held by reference, so the string must outlive the channel; the fixture passes its
  // own sent_.
  Tap(std::unique_ptr<core::ByteChannel> inner, std::string& log)
      : ChannelWrapper(std::move(inner)), log_(log) {}
  bool Write(std::string_view bytes) override {
    // Logged before it is passed on, so bytes count as sent even when the inner channel's Write
    // returns false.
    log_.append(bytes);
    return inner().Write(bytes);
  }

 private:
  std::string& log_;
};

class TerminalStationTest : public ::testing::Test {
 protected:
  TerminalStationTest()
      : app_(ui_, clock_,
             [this](const core::PortSettings& port,
                    std::string& error) -> std::unique_ptr<core::ByteChannel> {
               auto inner = MakeChannelFactory(clock_)(port, error);
               // A failed open stays a null pointer with the inner factory's error text; wrapped,
               // it would look like an open channel.
               if (!inner) return nullptr;
               return std::make_unique<Tap>(std::move(inner), sent_);
             }),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [this](double ms) { clock_.Advance(ms / 1000); }) {
    testing_support::WriteFile("skydrift.sim", kWorld);
    testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
    // The fourth line is 1 here and 0 in the other files: the answer to this BBS is expected with
    // one more CR than usual.
    testing_support::WriteFile("N0NUM.PWD", "N0NUM-1 password\r\nKEEPERS\r\n1\r\n1\r\n");
    testing_support::WriteFile("N0FBB.PWD", "N0FBB-7>\r\nSYSOPWORD\r\n1\r\n0\r\nPOS\r\n");
    testing_support::WriteFile("N0SYS.PWD", "N0SYS-1>\r\nSYSOPWORD\r\n2\r\n0\r\nPOS\r\n");
    std::string settings;
    for (int n = 1; n <= core::kSettingFileLines; ++n) {
      char head[8];
      std::snprintf(head, sizeof head, "%03d.", n);
      std::string value = core::DefaultSettingLine(n);
      if (n == 1) value = "SIM:";
      if (n == 13) value = "NOT";
      // Each entry is a call padded to eight characters and a "*", nine in all, without the SSID:
      // N0BBS stands for the N0BBS-1 that is called.
      if (n == 19) value = "N0BBS   *N0NUM   *N0FBB   *N0SYS   *NOPWD   *";
      settings += head + value + "\r\n";
    }
    testing_support::WriteFile(core::kSettingsFileName, settings);
    RegisterForms(app_);
    StartProgram(app_);
    EXPECT_TRUE(driver_.Click("Skstart", "start"));
    driver_.Tick();
    // A constructor cannot hold a fatal assertion, so a failed open is recorded here and the test
    // body still runs.
    EXPECT_EQ(app_.tnc.ComOpenFailed, 0) << app_.tnc.open_error();
  }

  // Only the 18 rows in view are searched, so text that has scrolled off is not found. Trailing
  // blanks are cut and each row ends in a newline, which lets a search such as "\nOk\n" match a
  // whole row.
  std::string Screen() {
    std::string s;
    for (int r = 0; r < 18; ++r)
      s += core::TrimRight(driver_.PictureRow("Skterm", "AreaRX", r)) + "\n";
    return s;
  }
  // Lets virtual time pass until the receive area shows `text`.
  bool WaitFor(const std::string& text, double seconds = 120) {
    // The screen is looked at before any waiting, so text still in view from earlier satisfies it
    // at once. The time is virtual: the default 120 s is about 1200 steps of 0.1 s.
    for (double waited = 0; waited < seconds; waited += 0.1) {
      if (Screen().find(text) != std::string::npos) return true;
      driver_.Wait(0.1);
    }
    ADD_FAILURE() << "never saw \"" << text << "\" on\n" << Screen();
    return false;
  }
  void TypeLine(const std::string& line) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(driver_.Type("Skterm", "AreaTX", line + "\r"));
    driver_.Tick();
  }
  // The connect list's part: the first hop typed, the rest left to the terminal.
  void ConnectThrough(const std::string& first, const std::string& rest) {
    // Both are set before the first hop is typed, so that the rest of the path is there when its
    // connect report arrives. Hops are separated by "/".
    app_.ConnectPath = rest;
    app_.ConnectPending = 1;
    TypeLine("c " + first);
  }
  int Colour(const char* label) { return ui_.form("Skterm").control(label).back_color(); }

  // Order matters: app_ takes ui_ and clock_, and its channel writes to sent_, so these are built
  // before it and destroyed after it.
  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  ui::Application ui_;
  std::string sent_;
  core::App app_;
  ui::headless::Driver driver_;
};

TEST_F(TerminalStationTest, ThroughTwoNodesToTheBbsLoggedInByDigestAndOutAfterB) {
  ConnectThrough("RELAY-1", "HILL-2/N0BBS-1");
  ASSERT_TRUE(WaitFor("*** CONNECTED to RELAY-1"));
  EXPECT_EQ(app_.LinkState, core::kLinkUp);
  EXPECT_EQ(Colour("ConLabel"), ui::kBlue);
  ASSERT_TRUE(WaitFor("Connected to HILL-2"));
  ASSERT_TRUE(WaitFor("Connected to N0BBS-1"));
  ASSERT_TRUE(WaitFor("N0BBS-1 BBS (H for help) >"));
  // The small "c" was typed by the test, the capital ones come from the terminal. One unbroken
  // match also shows that nothing else was sent between the hops.
  EXPECT_NE(sent_.find("c RELAY-1\rC HILL-2\rC N0BBS-1\r"), std::string::npos) << sent_;
  // The digest went out by itself, and the BBS took it.
  const auto challenge = Screen().find("N0BBS-1 password [");
  ASSERT_NE(challenge, std::string::npos);
  EXPECT_EQ(Screen().find("Wrong password"), std::string::npos);
  EXPECT_EQ(core::TrimRight(driver_.Caption("Skterm", "PortSetLabel")), "N0BBS");
  TypeLine("b");
  ASSERT_TRUE(WaitFor("*** DISCONNECTED"));
  EXPECT_EQ(app_.LinkState, core::kLinkDown);
  EXPECT_EQ(Colour("ConLabel"), ui::kRed);
  EXPECT_EQ(Colour("KissLabel"), ui::kYellow);
}

TEST_F(TerminalStationTest, ABusyHopEndsTheChain) {
  ConnectThrough("RELAY-1", "N0BUSY/N0BBS-1");
  ASSERT_TRUE(WaitFor("Busy from N0BUSY"));
  // Time for a wrongly sent next hop to show up in sent_ before its absence is checked.
  driver_.Wait(10);
  EXPECT_EQ(app_.ConnectPending, 0);
  EXPECT_EQ(app_.ConnectPath, "");
  EXPECT_EQ(sent_.find("N0BBS-1"), std::string::npos) << sent_;
}

TEST_F(TerminalStationTest, ANumericChallengeIsAnsweredWithItsExtraReturn) {
  TypeLine("c N0NUM-1");
  ASSERT_TRUE(WaitFor("N0NUM-1 password"));
  ASSERT_TRUE(WaitFor("N0NUM-1 BBS (H for help) >"));
  EXPECT_EQ(Screen().find("Wrong password"), std::string::npos);
  // The characters at the asked positions, a CR, and the one extra RETURN.
  const std::string screen = Screen();
  // 16 is the length of "N0NUM-1 password", so the scan starts at the figures behind it.
  const auto at = screen.find("N0NUM-1 password") + 16;
  std::string answer;
  // strtol skips the blanks between figures, and the row's newline ends the loop. Positions count
  // from 1: a 1 picks K of KEEPERS, a 7 picks S.
  for (std::size_t i = at; screen[i] != '\n';) {
    char* end = nullptr;
    const long pos = std::strtol(screen.c_str() + i, &end, 10);
    if (end == screen.c_str() + i) break;
    answer += std::string("KEEPERS").at(static_cast<std::size_t>(pos - 1));
    i = static_cast<std::size_t>(end - screen.c_str());
  }
  EXPECT_EQ(answer.size(), 5u);
  EXPECT_NE(sent_.find("c N0NUM-1\r" + answer + "\r\r"), std::string::npos) << sent_;
  EXPECT_EQ(core::TrimRight(driver_.Caption("Skterm", "PortSetLabel")), "N0NUM");
}

TEST_F(TerminalStationTest, AnFbb7SysopChallengeIsAnsweredByPositions) {
  TypeLine("c N0FBB-7");
  // Screen() trims trailing blanks, so the two after ">" match only when the challenge's figures
  // follow on the same row.
  ASSERT_TRUE(WaitFor("N0FBB-7>  "));
  ASSERT_TRUE(WaitFor("N0FBB-7 BBS (H for help) >"));
  EXPECT_EQ(Screen().find("Wrong password"), std::string::npos);
  EXPECT_EQ(core::TrimRight(driver_.Caption("Skterm", "PortSetLabel")), "N0FBB");
}

// The sysop's SYS challenges of one connection are answered as often as the
// file's line 3 says; the next is refused, and the terminal says why.
TEST_F(TerminalStationTest, SysChallengesAreAnsweredAsOftenAsLine3Says) {
  TypeLine("c N0SYS-1");
  ASSERT_TRUE(WaitFor("N0SYS-1 BBS (H for help) >"));
  auto accepted = [this] {
    const std::string screen = Screen();
    int n = 0;
    // The search resumes one character on, so that two rows in succession can share a newline:
    // "\nOk\nOk\n" counts as 2.
    for (auto at = screen.find("\nOk\n"); at != std::string::npos; at = screen.find("\nOk\n", at + 1))
      ++n;
    return n;
  };
  for (int i = 1; i <= 2; ++i) {
    TypeLine("sys");
    // The count is awaited, not the text, since the first "Ok" may still be in view in the second
    // round. 300 steps of 0.1 s allow 30 s for each.
    for (int waited = 0; waited < 300 && accepted() < i; ++waited) driver_.Wait(0.1);
    ASSERT_EQ(accepted(), i) << Screen();
  }
  const std::size_t sent_before = sent_.size();
  TypeLine("sys");
  ASSERT_TRUE(WaitFor(
      "*** Password challenge not answered: 2 were answered on this connection already"));
  // Compared after the refusal has shown: the typed line is all that went out, with no answer
  // behind it.
  EXPECT_EQ(sent_.substr(sent_before), "sys\r");
}

}  // namespace
