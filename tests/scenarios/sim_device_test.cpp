// The program against the station built into it ("SIM:"), in virtual time:
// the terminal opens the device, the start-up file reaches the simulated TNC,
// and the TNC link then talks to nodes and the BBS as to real equipment.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/channels.h"
#include "app/forms.h"
#include "core/app.h"
#include "core/md2.h"
#include "support/temp_dir.h"
#include "tnc_reader.h"
#include "ui/headless/driver.h"

namespace {

namespace fs = std::filesystem;

class SimDeviceTest : public ::testing::Test {
 protected:
  SimDeviceTest()
      : app_(ui_, clock_, MakeChannelFactory(clock_)),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [this](double ms) { clock_.Advance(ms / 1000); }) {
    for (const auto& f : fs::directory_iterator(SKYDRIFT_DEMO_DIR))
      fs::copy_file(f.path(), dir_.path() / f.path().filename());
    RegisterForms(app_);
    StartProgram(app_);
  }

  std::string ReadUntil(const std::string& text) { return reader_.Until(text); }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  ui::Application ui_;
  core::App app_;
  ui::headless::Driver driver_;
  scenario_tests::TncReader reader_{app_.tnc, clock_};
};

TEST_F(SimDeviceTest, StartOpensTheSimulatedTncAndSendsTheStartUpFile) {
  const double before = clock_.Now();
  ASSERT_TRUE(driver_.Click("Skstart", "start"));
  EXPECT_EQ(app_.tnc.ComOpenFailed, 0);
  EXPECT_FALSE(driver_.Visible("Skterm", "Comerror"));
  // Five command lines 0.2 s apart, then a second more.
  EXPECT_NEAR(clock_.Now() - before, 5 * 0.2 + 1, 1e-6);
  // The TNC echoed them and took MYCALL from the file.
  app_.tnc.SendLine("MYCALL");
  EXPECT_NE(ReadUntil("MYCALL N0SKY").find("8BITCONV ON"), std::string::npos);
}

TEST_F(SimDeviceTest, ThroughANodeToTheBbsAnsweringItsChallenge) {
  ASSERT_TRUE(driver_.Click("Skstart", "start"));
  ReadUntil("cmd:");
  app_.tnc.SendLine("c RELAY-1");
  ReadUntil("*** CONNECTED to RELAY-1");
  app_.tnc.SendLine("c N0BBS-1");
  ReadUntil("RELAY-1} Connected to N0BBS-1");

  // The request text of the demo password file, then ten characters in brackets.
  std::string banner = ReadUntil("password [");
  banner += ReadUntil("]");
  EXPECT_NE(banner.find("[FBB-"), std::string::npos);
  const auto request = banner.find("N0BBS-1 password [");
  ASSERT_NE(request, std::string::npos) << banner;
  const std::string challenge = banner.substr(banner.find('[', request) + 1, 10);
  app_.tnc.SendLine(core::Md2HexDigest(challenge + "LIGHTHOUSE7"));
  EXPECT_NE(ReadUntil(">\r").find("BBS"), std::string::npos);

  app_.tnc.SendLine("B");
  ReadUntil("*** DISCONNECTED");
}

TEST_F(SimDeviceTest, AWrongAnswerIsRefused) {
  ASSERT_TRUE(driver_.Click("Skstart", "start"));
  app_.tnc.SendLine("c N0BBS-1");
  ReadUntil("password [");
  ReadUntil("]");
  app_.tnc.SendLine("0123456789abcdef0123456789abcdef");
  EXPECT_NE(ReadUntil("*** DISCONNECTED").find("Wrong password."), std::string::npos);
}

}  // namespace
