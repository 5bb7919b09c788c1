// The program against another program's AX.25: through Direwolf A's KISS port
// (the program's own AX.25) or its AGW port (Direwolf's), over the air to
// Direwolf B, and through B's AGW port to the simulated BBS. Run by
// direwolf_test.sh, which brings the rig up in the current directory and
// names A's port in SKYDRIFT_KISS or SKYDRIFT_AGW. Time is the machine's.
// Run by peer_test.sh, DirewolfPeer plays a station of raw_peer.py's behind
// B's KISS port instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "core/clock.h"
#include "core/tnc_link.h"
#include "support/kiss_session.h"
#include "tnc/kiss_channel.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The time of day to the millisecond, as Direwolf's logs and the audio
// forwarder's note theirs.
std::string WallClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms.count()));
  return text;
}

struct OnAir {
  double at;
  bool ours;
  ax25::Frame frame;
};

// The KISS port below the TNC inside the program, every AX.25 frame that
// crosses it noted with the time.
class FrameLog final : public core::ChannelWrapper {
 public:
  FrameLog(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss, std::vector<OnAir>& log)
      : ChannelWrapper(std::move(kiss)), clock_(clock), log_(log) {}
  bool Write(std::string_view bytes) override {
    Note(true, out_, bytes);
    return inner().Write(bytes);
  }
  long Read(char* out, std::size_t max) override {
    const long n = inner().Read(out, max);
    if (n > 0) Note(false, in_, std::string_view(out, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  void Note(bool ours, ax25::KissDecoder& d, std::string_view bytes) {
    std::vector<ax25::KissReceived> got;
    d.Feed(bytes, got);
    for (const auto& k : got) {
      ax25::Frame f;
      if (k.command == 0 && parser_.Parse(k.payload, f) == ax25::ParseResult::kOk)
        log_.push_back({clock_.Now(), ours, f});
    }
  }
  core::Clock& clock_;
  std::vector<OnAir>& log_;
  ax25::KissDecoder out_, in_;
  ax25::HeardParser parser_;  // a modulo-128 link's frames in its modulo
};

bool IsSupervisory(ax25::FrameType t) {
  return t == ax25::FrameType::kRR || t == ax25::FrameType::kRNR || t == ax25::FrameType::kREJ ||
         t == ax25::FrameType::kSREJ;
}

// While the program sits in a 10-s pause (the download job's after its
// good-bye) and the BBS sends a text, the TNC inside must go on: each I frame
// of Direwolf's acknowledged within `ack_within`, each poll answered with F=1
// within `answer_within`. Direwolf's own retries would show a TNC that sleeps.
void CheckAwakeDuring(const std::vector<OnAir>& log, double from, double to, double ack_within,
                      double answer_within) {
  int frames = 0, polls = 0, ours = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const OnAir& a = log[i];
    if (a.at < from || a.at > to) continue;
    if (a.ours) {
      ++ours;
      continue;
    }
    const bool i_frame = a.frame.type == ax25::FrameType::kI;
    const bool poll = a.frame.command && a.frame.poll && (i_frame || IsSupervisory(a.frame.type));
    if (!i_frame && !poll) continue;
    i_frame ? ++frames : ++polls;
    double acked = -1, answered = -1;
    for (std::size_t j = i + 1; j < log.size(); ++j) {
      const OnAir& b = log[j];
      if (!b.ours) continue;
      const bool carries_nr = b.frame.type == ax25::FrameType::kI || IsSupervisory(b.frame.type);
      const int modulus = b.frame.modulo128 ? 128 : 8;
      if (acked < 0 && carries_nr && b.frame.type != ax25::FrameType::kSREJ &&
          (b.frame.nr - a.frame.ns + modulus) % modulus != 0)
        acked = b.at;
      if (answered < 0 && carries_nr && !b.frame.command && b.frame.poll) answered = b.at;
    }
    if (i_frame) {
      EXPECT_TRUE(acked >= 0 && acked - a.at <= ack_within)
          << "I frame N(S)=" << a.frame.ns << " heard " << a.at - from << " s into the pause, "
          << (acked < 0 ? "never acknowledged" : "acknowledged after ") << acked - a.at;
    }
    if (poll) {
      EXPECT_TRUE(answered >= 0 && answered - a.at <= answer_within)
          << "poll heard " << a.at - from << " s into the pause, "
          << (answered < 0 ? "never answered" : "answered after ") << answered - a.at;
    }
  }
  std::printf("during the 10-s pause: %d I frames and %d polls heard, %d frames of ours\n", frames,
              polls, ours);
  // A TNC that sleeps through the pause hears the text only after it.
  EXPECT_GT(frames, 0) << "nothing was heard from the KISS TNC during the pause";
}

// The rig's bit rate (SKYDRIFT_BAUD), 9600 unless named.
int Baud() {
  const int baud = std::atoi(Env("SKYDRIFT_BAUD").c_str());
  return baud > 0 ? baud : 9600;
}

// The start-up file, the password file and the settings of a session through
// the port the test script names.
void WriteStationFiles() {
  const std::string kiss = Env("SKYDRIFT_KISS");
  const std::string agw = Env("SKYDRIFT_AGW");
  ASSERT_FALSE(kiss.empty() && agw.empty())
      << "neither SKYDRIFT_KISS nor SKYDRIFT_AGW names a port (run direwolf_test.sh)";
  testing_support::WriteFile(
      "SKYDRIFT.INI",
      "MYCALL N0SKY\r\nHBAUD " + std::to_string(Baud()) +
          "\r\nMAXFRAME 7\r\nPACLEN 0\r\nFRACK 2\r\nRESPTIME 1\r\nNEWMODE ON\r\n"
          // Direwolf takes these from the KISS parameters.
          "TXDELAY 10\r\nPERSIST 255\r\nSLOTTIME 1\r\n" +
          (Env("SKYDRIFT_VERSION").empty() ? std::string()
                                           : "VERSION " + Env("SKYDRIFT_VERSION") + "\r\n"));
  testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  testing_support::WriteSettings({{1, agw.empty() ? "KISS:" + kiss : "AGW:" + agw},
                                  {13, "INI"},
                                  {17, "INI"},
                                  {19, "N0BBS   *"}});
}

TEST(Direwolf, ConnectLoginDownloadUploadDisconnect) {
  const std::string data = testing_support::ReadFile("bbs/files/DATA.BIN");
  ASSERT_FALSE(data.empty()) << "no bbs/files/DATA.BIN";
  ASSERT_NO_FATAL_FAILURE(WriteStationFiles());
  // Through the AGW port, Direwolf's own AX.25 keeps the link going during
  // the program's pauses; the frames on the KISS port show the program's.
  const bool over_kiss = Env("SKYDRIFT_AGW").empty();

  core::SystemClock clock;
  std::vector<OnAir> air;
  core::ChannelFactory logged = [&](const core::PortSettings& port,
                                    std::string& error) -> std::unique_ptr<core::ByteChannel> {
    core::PortSettings below = port;
    below.device = port.device.substr(std::string_view("KISS:").size());
    auto kiss = core::OpenSystemChannel(below, error);
    if (!kiss) return nullptr;
    auto channel = std::make_unique<tnc::KissChannel>(
        clock, std::make_unique<FrameLog>(clock, std::move(kiss), air));
    if (!channel->Write({})) return nullptr;
    return channel;
  };
  testing_support::KissSession s(
      clock, [&clock](double seconds) { clock.Sleep(seconds); },
      over_kiss ? logged : core::ChannelFactory{});
  const double t0 = clock.Now();
  auto mark = [&](const char* what) {
    std::printf("%-28s at %6.1f s (%s)\n", what, clock.Now() - t0, WallClock().c_str());
  };
  ASSERT_TRUE(s.Start());
  mark("started");
  s.TypeLine("c N0BBS-1");
  ASSERT_TRUE(s.WaitFor("*** CONNECTED to N0BBS-1", 30));
  // The password responder answers the MD2 challenge; the prompt follows.
  ASSERT_TRUE(s.WaitFor("BBS (H for help) >", 60));
  ASSERT_EQ(s.app().LinkState, core::kLinkUp);
  mark("logged in");

  const double slower = 9600.0 / Baud();
  // The BBS sends a text while the program pauses as the job does.
  if (over_kiss) {
    std::string text;
    for (int n = 1; text.size() < 8000; ++n)
      text += "Line " + std::to_string(n) + " of a text that the BBS sends during a pause\r\n";
    testing_support::WriteFile("bbs/files/PAUSE.TXT", text);
    s.TypeLine("D PAUSE.TXT");
    const double pause = clock.Now();
    core::PauseSeconds(clock, 10);
    const double pause_end = clock.Now();
    // The rest of the text, until the BBS has been quiet for 3 s at 9600 bit/s
    // (between two windows lie our RR, its TXDELAY and the next full frame).
    for (double end = clock.Now() + 120 * slower; clock.Now() < end;) {
      s.driver().Wait(0.5);
      if (!air.empty() && clock.Now() - air.back().at > 3 * slower) break;
    }
    // Judged once what followed the pause is in: a frame heard in its last
    // moments is acknowledged after it.
    // One RR a transmission: at 9600 bit/s the first frame of the BBS's
    // longest burst under 2.2 (14 frames) waits for the other thirteen (3 s
    // of air), T2 (1.2 s) and the channel; a repeat after a spoiled frame
    // comes later still. A TNC asleep in the pause answers only after its
    // 10 s. A slower rig gives as much more time (at 1200 bit/s this no
    // longer tells a TNC asleep in the pause).
    CheckAwakeDuring(air, pause, pause_end, 6.0 * slower, 1.0 * slower);
    mark("text during a pause");
  }

  // Room for 100 bytes/s at 9600 bit/s (a slow, spoiled channel), and as
  // much less at a lower rate.
  const double limit = (60 + static_cast<double>(data.size()) / 100) * std::max(1.0, slower);
  mark("download begins");
  const double go = clock.Now();
  ASSERT_TRUE(s.Transfer(false, "DATA.BIN", "data.bin", limit));
  const double took = clock.Now() - go;
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  mark("downloaded");
  std::printf("YD of %zu bytes: %.1f s from GO to its end, %.0f bytes/s\n", data.size(), took,
              static_cast<double>(data.size()) / took);
  if (over_kiss) {
    int heard = 0, acks = 0, srej = 0, rej = 0;
    for (const OnAir& a : air) {
      if (a.at < go || !a.ours) {
        heard += a.at >= go && a.frame.type == ax25::FrameType::kI;
        continue;
      }
      acks += a.frame.type == ax25::FrameType::kRR;
      srej += a.frame.type == ax25::FrameType::kSREJ;
      rej += a.frame.type == ax25::FrameType::kREJ;
    }
    std::printf("during the YD: %d I frames heard, %d RR, %d SREJ and %d REJ of ours\n", heard,
                acks, srej, rej);
  }

  if (!Env("SKYDRIFT_DOWNLOAD_ONLY").empty()) return;
  mark("upload begins");
  const double up = clock.Now();
  ASSERT_TRUE(s.Transfer(true, "UP.BIN", "data.bin", limit));
  const double up_took = clock.Now() - up;
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), data);
  mark("uploaded");
  std::printf("YU of %zu bytes: %.1f s from GO to its end, %.0f bytes/s\n", data.size(), up_took,
              static_cast<double>(data.size()) / up_took);

  s.TypeLine("b");
  EXPECT_TRUE(s.WaitFor("*** DISCONNECTED", 60));
  mark("disconnected");
}

// The download job, unattended: the reset of the TNC, the call, the MD2 login,
// a YD and the good-bye. SKYDRIFT_NO_JOB=1 leaves it out.
TEST(Direwolf, DownloadJob) {
  if (!Env("SKYDRIFT_NO_JOB").empty()) GTEST_SKIP() << "SKYDRIFT_NO_JOB";
  const std::string data = testing_support::ReadFile("bbs/files/DATA.BIN");
  ASSERT_FALSE(data.empty()) << "no bbs/files/DATA.BIN";
  ASSERT_NO_FATAL_FAILURE(WriteStationFiles());
  std::filesystem::remove("job.bin");

  core::SystemClock clock;
  testing_support::KissSession s(clock, [&clock](double seconds) { clock.Sleep(seconds); });
  const double t0 = clock.Now();
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(
      s.RunJob("N0BBS-1", "DATA.BIN", "job.bin", 120 + static_cast<double>(data.size()) / 100))
      << s.last_status();
  std::printf("%-28s at %6.1f s: %s\n", "download job ended", clock.Now() - t0,
              s.last_status().c_str());
  EXPECT_EQ(testing_support::ReadFile("job.bin"), data) << s.last_status();
}

// A burst of typed lines to a station that resets the link (it restarted)
// or stays busy for a long spell while they flow (SKYDRIFT_PEER_MODE, as
// raw_peer.py plays it): every line reaches it once and in order, the link
// stays up, and a reset is reported.
TEST(DirewolfPeer, TypedLinesThroughAResetOrABusySpell) {
  const std::string mode = Env("SKYDRIFT_PEER_MODE");
  if (mode.empty()) GTEST_SKIP() << "no SKYDRIFT_PEER_MODE (run peer_test.sh)";
  const std::string kiss = Env("SKYDRIFT_KISS");
  ASSERT_FALSE(kiss.empty()) << "SKYDRIFT_KISS names no port";
  const std::string lines = testing_support::ReadFile("lines.txt");
  ASSERT_FALSE(lines.empty()) << "no lines.txt";
  // RETRY 3 with FRACK 2 gives up on a silent peer within half a minute; a
  // busy one is polled every CHECK (10 s) for as long as it answers.
  testing_support::WriteFile("SKYDRIFT.INI",
                             "MYCALL N0SKY\r\nHBAUD 9600\r\nMAXFRAME 7\r\nPACLEN 0\r\n"
                             "FRACK 2\r\nRESPTIME 1\r\nRETRY 3\r\nCHECK 1\r\nECHO OFF\r\n"
                             "TXDELAY 10\r\nPERSIST 255\r\nSLOTTIME 1\r\n");
  testing_support::WriteSettings({{1, "KISS:" + kiss}, {13, "INI"}});

  core::SystemClock clock;
  testing_support::KissSession s(clock, [&clock](double seconds) { clock.Sleep(seconds); });
  ASSERT_TRUE(s.Start());
  s.TypeLine("c N0RAW");
  ASSERT_TRUE(s.WaitFor("*** CONNECTED to N0RAW", 30));
  std::size_t expected = 0;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    if (line.empty()) continue;
    s.TypeLine(line);
    expected += line.size() + 1;
  }
  if (mode == "reset") {
    EXPECT_TRUE(s.WaitFor("*** LINK RESET", 60));
  }
  ASSERT_TRUE(s.WaitFor("PEER GOT", 180));
  EXPECT_NE(s.Screen().find("PEER GOT " + std::to_string(expected) + " BYTES IN ORDER"),
            std::string::npos)
      << s.Screen();
  EXPECT_EQ(s.Screen().find("retry count exceeded"), std::string::npos) << s.Screen();
  EXPECT_TRUE(s.WaitFor("*** DISCONNECTED", 30));
}

}  // namespace
