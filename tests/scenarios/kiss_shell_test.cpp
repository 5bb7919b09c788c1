// While the user is away in the shell (Dos), the TNC inside the program goes
// on as a TNC2 on its own power would: a poll from the peer meanwhile is
// answered at once. Against a hand-played peer in virtual time (which runs
// ahead while the real shell takes its moment).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/clock.h"
#include "core/window_links.h"
#include "support/kiss_session.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"
#include "tnc/played_peer.h"

namespace {

using ax25::FrameType;

TEST(KissShellTest, APollIsAnsweredWhileTheShellRuns) {
  testing_support::TempDir dir;
  testing_support::WriteFile("shell.sh", "#!/bin/sh\nsleep 0.3\n");
  std::filesystem::permissions("shell.sh", std::filesystem::perms::owner_all);
  testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
  testing_support::WriteSettings({{1, "KISS:127.0.0.1:8001"}, {13, "INI"}, {17, "INI"}});
  core::VirtualClock clock;
  tnc_test::PlayedPeer* peer = nullptr;
  testing_support::KissSession s(
      clock, [&clock](double seconds) { clock.Advance(seconds); },
      [&](const core::PortSettings&, std::string&) -> std::unique_ptr<core::ByteChannel> {
        auto played = std::make_unique<tnc_test::PlayedPeer>(clock, "N0SKY", "N0BBS");
        peer = played.get();
        return std::make_unique<tnc::KissChannel>(clock, std::move(played));
      });
  ASSERT_TRUE(s.Start());
  s.TypeLine("c N0BBS");
  // A 2.0 station: DM to the SABME, UA to the SABM that follows.
  peer->Play(clock.Now() + 0.2, FrameType::kDM, false, true);
  peer->Play(clock.Now() + 0.5, FrameType::kUA, false, true);
  ASSERT_TRUE(s.WaitFor("*** CONNECTED to N0BBS", 5));

  const double t0 = clock.Now();
  peer->Play(t0 + 1, FrameType::kRR, true, true);
  const char* old = std::getenv("SHELL");
  const std::string saved = old ? old : "";
  setenv("SHELL", (std::filesystem::current_path() / "shell.sh").c_str(), 1);
  const bool clicked = s.driver().Click(core::kTerminalWindow, "DosLabel");
  old ? setenv("SHELL", saved.c_str(), 1) : unsetenv("SHELL");
  ASSERT_TRUE(clicked);

  bool answered = false;
  for (const tnc_test::Heard& h : peer->HeardSince(t0, FrameType::kRR)) {
    if (h.frame.command || !h.frame.poll) continue;
    EXPECT_NEAR(h.at, t0 + 1, 0.01);
    answered = true;
    break;
  }
  EXPECT_TRUE(answered) << "the poll made during the shell was never answered";
}

}  // namespace
