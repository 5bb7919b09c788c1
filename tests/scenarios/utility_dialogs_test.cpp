// The connect list and the disconnect dialog against the simulated station in
// virtual time: what they write, when, and what the station makes of it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forms.h"
#include "core/app.h"
#include "core/connect_path.h"
#include "core/text.h"
#include "sim/world/sim_channel.h"
#include "support/temp_dir.h"
#include "tnc_reader.h"
#include "ui/headless/driver.h"

namespace {

// The world the station is built from: two nodes and the BBS, which the first test reaches by way
// of both. N0ECHO, in that test's connect list, is not in it and is never called.
constexpr char kWorld[] = R"([line]
baud 9600
[radio]
rate 1200
frame_delay 0
[tnc]
mycall N0SKY
[node RELAY-1]
[node HILL-2]
[bbs N0BBS-1]
)";

struct Write {
  double at;
  std::string bytes;
  // Compares the time exactly too, so comparing whole logs suits only writes made at a time the
  // test has itself read from the clock; times reached by adding pauses are compared with a
  // tolerance instead.
  bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;

// Lets a failed comparison show the control bytes: a carriage return prints as \r and byte 3 as
// ^C, so "d\r" sent at 5 s reads 5 "d\r".
std::ostream& operator<<(std::ostream& os, const Write& w) {
  std::string shown;
  for (char c : w.bytes)
    shown += c == '\r' ? std::string("\\r") : c == 3 ? "^C" : std::string(1, c);
  return os << w.at << " \"" << shown << "\"";
}

// The simulated station, every write to it noted with the clock's time.
class TimedChannel final : public core::ChannelWrapper {
 public:
  TimedChannel(std::unique_ptr<core::ByteChannel> inner, core::Clock& clock,
               std::shared_ptr<Writes> log)
      : ChannelWrapper(std::move(inner)), clock_(clock), log_(std::move(log)) {}
  bool Write(std::string_view bytes) override {
    // Noted before it is passed on, so the entry has the time of the call and is there whatever
    // the inner channel returns.
    log_->push_back({clock_.Now(), std::string(bytes)});
    return inner().Write(bytes);
  }

 private:
  core::Clock& clock_;
  std::shared_ptr<Writes> log_;
};

class UtilityDialogsTest : public ::testing::Test {
 protected:
  // The driver counts in milliseconds and the clock in seconds: a wait of 250 ms advances the
  // clock by 0.25.
  UtilityDialogsTest()
      : app_(ui_, clock_, Station()),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [this](double ms) { clock_.Advance(ms / 1000); }) {
    RegisterForms(app_);
    StartProgram(app_);
  }

  core::ChannelFactory Station() {
    return [this](const core::PortSettings&, std::string& error) {
      sim::WorldConfig config;
      std::unique_ptr<core::ByteChannel> channel;
      if (sim::ParseWorld(kWorld, config, error))
        channel = sim::MakeSimChannel(clock_, config, error);
      // Both returns name the base pointer type because the lambda declares no return type, and
      // the two must deduce the same one. A null channel leaves the reason in `error`.
      if (!channel) return std::unique_ptr<core::ByteChannel>();
      return std::unique_ptr<core::ByteChannel>(
          std::make_unique<TimedChannel>(std::move(channel), clock_, writes_));
    };
  }

  void StartTerminal() {
    ASSERT_TRUE(driver_.Click("Skstart", "start"));
    ASSERT_EQ(app_.tnc.ComOpenFailed, 0);
  }
  // Connected to the BBS straight from the TNC, its prompt read.
  void ConnectToBbs() {
    StartTerminal();
    app_.tnc.SendLine("c N0BBS-1");
    ReadUntil("*** CONNECTED to N0BBS-1");
    ReadUntil("BBS (H for help) >");
    // Drops the connect command, so a test can compare the whole log with what its dialog wrote.
    writes_->clear();
  }
  std::string ReadUntil(const std::string& text, double seconds = 60,
                        const std::function<void(char)>& each = {}) {
    return reader_.Until(text, seconds, each);
  }

  testing_support::TempDir dir_;
  // 08:00:00.3, so the tests do not start on a whole second. The clock, the window system and the
  // log stand before `app_`, which is built with the first two and whose channel factory uses the
  // clock and the log.
  core::VirtualClock clock_{8 * 3600 + 0.3};
  ui::Application ui_;
  std::shared_ptr<Writes> writes_ = std::make_shared<Writes>();
  core::App app_;
  ui::headless::Driver driver_;
  scenario_tests::TncReader reader_{app_.tnc, clock_};
};

TEST_F(UtilityDialogsTest, TheConnectListCallsTheFirstNodeAndThePathGoesOnHopByHop) {
  testing_support::WriteFile("skydrift.con", "N0ECHO\r\nRELAY-1/HILL-2/N0BBS-1\r\n");
  StartTerminal();
  writes_->clear();
  ui_.Show("SkCon");
  ASSERT_TRUE(driver_.Select("SkCon", "ConList", 1));
  const double t0 = clock_.Now();
  ASSERT_TRUE(driver_.Click("SkCon", "ConCallCMD"));
  EXPECT_EQ(*writes_, (Writes{{t0, "C RELAY-1\r"}}));
  // The click itself takes one second of virtual time, though the call goes out at its very start.
  EXPECT_DOUBLE_EQ(clock_.Now(), t0 + 1);
  EXPECT_EQ(app_.ConnectPending, 1);
  EXPECT_EQ(app_.ConnectPath, "HILL-2/N0BBS-1");

  // The terminal's part, reduced to what carries the path on: each report of
  // a connection calls the next hop.
  std::vector<std::string> calls_at_report;
  // Runs for every byte while the reader waits, so the next hop is called from inside the read.
  // The reports of RELAY-1 and HILL-2 each make a call; at the BBS's own report nothing is
  // pending, so it adds no third entry.
  ReadUntil("BBS (H for help) >", 120, [&](char c) {
    if (app_.ConnectPending != 1) return;
    app_.ConnectReply += c;
    if (core::ToUpper(app_.ConnectReply).find("CONNECTED TO") == std::string::npos) return;
    // The search covers the whole reply, so the last report must be gone before the next hop's is
    // gathered. Both fields are reset before the call because the call sets `ConnectPending` again
    // while hops remain.
    app_.ConnectReply.clear();
    app_.ConnectPending = 0;
    calls_at_report.push_back(app_.ConnectPath);
    core::CallConnectPath(app_, app_.ConnectPath);
  });
  EXPECT_EQ(calls_at_report, (std::vector<std::string>{"HILL-2/N0BBS-1", "N0BBS-1"}));
  ASSERT_EQ(writes_->size(), 3u);
  EXPECT_EQ((*writes_)[1].bytes, "C HILL-2\r");
  EXPECT_EQ((*writes_)[2].bytes, "C N0BBS-1\r");
  EXPECT_GE((*writes_)[2].at - (*writes_)[1].at, 1.0);  // the pause after a hop with more to come
  EXPECT_EQ(app_.ConnectPending, 0);
  EXPECT_EQ(app_.ConnectPath, "");
}

TEST_F(UtilityDialogsTest, WildModeTakesTheTncToCommandModeAndDisconnectsTwice) {
  ConnectToBbs();
  ui_.Show("Skdisc");
  const double t0 = clock_.Now();
  ASSERT_TRUE(driver_.Click("Skdisc", "DiscDCMD"));
  // Three Ctrl-C 0.25 s apart, 1.5 s of silence after the last (0.5 to 2.0), then the command
  // twice, 0.25 s apart.
  const Writes expected = {
      {t0, "\x03"}, {t0 + 0.25, "\x03"}, {t0 + 0.5, "\x03"}, {t0 + 2.0, "d\r"}, {t0 + 2.25, "d\r"}};
  ASSERT_EQ(writes_->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*writes_)[i].bytes, expected[i].bytes);
    EXPECT_NEAR((*writes_)[i].at, expected[i].at, 1e-9);
  }
  EXPECT_DOUBLE_EQ(clock_.Now(), t0 + 2.25);  // nothing waits after the second "d"
  EXPECT_FALSE(driver_.Visible("Skdisc"));
  ReadUntil("*** DISCONNECTED", 30);
}

TEST_F(UtilityDialogsTest, BbsModeSaysGoodByeAndReturnsAtTheNextWholeSecond) {
  ConnectToBbs();
  // Puts the click 0.4 s into a second: from 28812.7 the clock goes to 28813.4, and the dialog
  // must return at 28814, 0.6 s later. The target is always ahead, since the floor plus 1 already
  // exceeds the present time.
  clock_.AdvanceTo(std::floor(clock_.Now()) + 1.4);
  ui_.Show("Skdisc");
  const double t0 = clock_.Now();
  ASSERT_TRUE(driver_.Click("Skdisc", "DiscBCMD"));
  EXPECT_EQ(*writes_, (Writes{{t0, "b\r"}}));
  EXPECT_NEAR(clock_.Now(), std::floor(t0) + 1, 1e-3);
  EXPECT_FALSE(driver_.Visible("Skdisc"));
  // The reader searches on from its last match, so these two reads also prove the order: the
  // good-bye first, then the disconnection.
  ReadUntil("73 de N0BBS-1, good-bye.", 30);
  ReadUntil("*** DISCONNECTED", 30);
}

}  // namespace
