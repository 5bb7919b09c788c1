// YAPP over the TNC inside the program, against the simulated station over
// KISS in virtual time: a 100-KB YD and YU at 1200 and 9600 bit/s, without
// loss and with 5 % of frames lost. Each transfer's data phase (from the RF
// that asks for the data to the AF that acknowledges its end, as the program
// writes or reads them) is set against what the channel can carry with
// AX.25's framing at MAXFRAME 7 and PACLEN 256; the whole transfer, from GO
// to its end with the pauses of the way back to converse mode, is shown too. Fails when a lossless
// transfer makes less than 90 % of that, or a lossy one takes more than twice its lossless time, or
// a file does not arrive identical.
//
// Usage: skydrift_kiss_bench   (gtest options work; the table goes to stdout)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "sim/kiss/kiss_world.h"
#include "sim/world/world_file.h"
#include "support/kiss_session.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"

namespace {

constexpr std::size_t kFileBytes = 100 * 1024;
constexpr int kMaxframe = 7;
constexpr int kPaclen = 256;
constexpr double kTxDelay = 0.1;  // of the simulated air, for every transmission

// Bytes of information a second that a channel of `bit_rate` carries at best:
// windows of MAXFRAME I frames of PACLEN (address of 14 bytes, control, PID,
// the FCS and two flags), each answered by an RR, each transmission keyed up
// for TXDELAY.
double IdealRate(double bit_rate) {
  const double i_frame = (14 + 1 + 1 + kPaclen + 2 + 2) * 8 / bit_rate;
  const double rr = (14 + 1 + 2 + 2) * 8 / bit_rate;
  const double window = kTxDelay + kMaxframe * i_frame + kTxDelay + rr;
  return kMaxframe * kPaclen / window;
}

std::string Data(std::size_t size) {
  std::string data;
  unsigned x = 4711;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245 + 12345;
    data += static_cast<char>(x >> 16);
  }
  return data;
}

const std::string kRF = "\x06\x02";
const std::string kAF = "\x06\x03";
// The frames that mark the data phase, and what each is noted as: an RF
// asking for checksummed blocks (YAPPC) is an RF all the same.
const std::pair<std::string, std::string> kMarks[] = {
    {kRF, kRF}, {"\x06\x06", kRF}, {kAF, kAF}};

// Notes when the program writes or reads the RF and the AF of a transfer.
class Stopwatch final : public core::ChannelWrapper {
 public:
  Stopwatch(core::Clock& clock, std::unique_ptr<core::ByteChannel> inner)
      : ChannelWrapper(std::move(inner)), clock_(clock) {}
  bool Write(std::string_view bytes) override {
    // RF goes as it is, AF as a line.
    for (const auto& [frame, mark] : kMarks)
      if (bytes.size() <= 3 && bytes.substr(0, 2) == frame) Note(true, mark);
    return inner().Write(bytes);
  }
  long Read(char* out, std::size_t max) override {
    const long n = inner().Read(out, max);
    if (n > 0) {
      read_.append(out, static_cast<std::size_t>(n));
      for (const auto& [frame, mark] : kMarks)
        if (read_.find(frame) != std::string::npos) Note(false, mark);
      if (read_.size() > 1) read_.erase(0, read_.size() - 1);
    }
    return n;
  }

  // The first time since Reset() that `frame` went that way; negative if not.
  double When(bool written, const std::string& frame) const {
    const auto it = seen_.find({written, frame});
    return it == seen_.end() ? -1 : it->second;
  }
  void Reset() { seen_.clear(); }

 private:
  void Note(bool written, const std::string& frame) {
    seen_.emplace(std::make_pair(written, frame), clock_.Now());
  }
  core::Clock& clock_;
  std::string read_;
  std::map<std::pair<bool, std::string>, double> seen_;
};

struct Timing {
  double data = -1;   // seconds of the data phase; negative when the transfer failed
  double whole = -1;  // from GO to the end
};

Timing TimeTransfer(double bit_rate, double loss, bool upload) {
  testing_support::TempDir dir;
  std::filesystem::create_directories("bbs/files");
  std::filesystem::create_directories("bbs/upload");
  const std::string data = Data(kFileBytes);
  testing_support::WriteFile(upload ? "up.bin" : "bbs/files/DATA.BIN", data);
  testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\nHBAUD " +
                                                 std::to_string(int(bit_rate)) +
                                                 "\r\nMAXFRAME 7\r\nPACLEN 0\r\nTXDELAY 10\r\n");
  testing_support::WriteSettings({{1, "KISS:127.0.0.1:8001"}, {13, "INI"}, {17, "INI"}});
  char kiss[200];
  std::snprintf(kiss, sizeof kiss,
                "[kiss]\nbit_rate %g\ntxdelay %g\nloss %g\nseed 3\nmaxframe %d\npaclen %d\n",
                bit_rate, kTxDelay, loss, kMaxframe, kPaclen);
  sim::WorldConfig config;
  std::string error;
  if (!sim::ParseWorld(std::string(kiss) + "[bbs N0BBS-1]\nfiles_dir bbs/files\n"
                                           "upload_dir bbs/upload\n"
                                           // The BBS hands the whole file to its
                                           // link at once and starts waiting for
                                           // AF then; at 1200 bit/s 100 KB take
                                           // longer than its usual 119 s.
                                           "yapp_timeout 3000\n",
                       config, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  core::VirtualClock clock;
  Stopwatch* watch = nullptr;
  testing_support::KissSession s(
      clock, [&clock](double seconds) { clock.Advance(seconds); },
      [&](const core::PortSettings&, std::string& e) -> std::unique_ptr<core::ByteChannel> {
        auto world = sim::MakeKissChannel(clock, config, e);
        if (!world) return nullptr;
        auto channel = std::make_unique<tnc::KissChannel>(clock, std::move(world));
        channel->Write({});
        auto w = std::make_unique<Stopwatch>(clock, std::move(channel));
        watch = w.get();
        return w;
      });
  if (!s.Start()) return {};
  s.TypeLine("c N0BBS-1");
  if (!s.WaitFor("BBS (H for help) >", 120)) return {};
  watch->Reset();
  const double start = clock.Now();
  const bool ok = upload ? s.Transfer(true, "UP.BIN", "up.bin", 20000)
                         : s.Transfer(false, "DATA.BIN", "data.bin", 20000);
  Timing t;
  t.whole = clock.Now() - start;
  // Download: the program asks with RF and acknowledges with AF; upload:
  // the BBS does.
  const double from = watch->When(!upload, kRF);
  const double to = watch->When(!upload, kAF);
  if (from >= 0 && to > from) t.data = to - from;
  const std::string got = testing_support::ReadFile(upload ? "bbs/upload/UP.BIN" : "data.bin");
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data) << (upload ? "YU" : "YD") << " at " << bit_rate << " bit/s, loss "
                           << loss << ": the file is not identical";
  if (!ok || got != data) t.data = -1;
  return t;
}

TEST(KissYapp, RatesAgainstTheChannel) {
  std::printf("%-9s %6s %5s %9s %10s %10s %7s %9s %9s\n", "transfer", "bit/s", "loss", "data s",
              "bytes/s", "ideal B/s", "share", "vs clean", "whole s");
  for (const double bit_rate : {1200.0, 9600.0}) {
    for (const bool upload : {false, true}) {
      double clean = -1;
      for (const double loss : {0.0, 0.05}) {
        const Timing t = TimeTransfer(bit_rate, loss, upload);
        const double seconds = t.data;
        const double ideal = IdealRate(bit_rate);
        const double rate = seconds > 0 ? kFileBytes / seconds : 0;
        std::printf("%-9s %6.0f %4.0f%% %9.1f %10.1f %10.1f %6.1f%% %8.2fx %9.1f\n",
                    upload ? "YU 100KB" : "YD 100KB", bit_rate, loss * 100, seconds, rate, ideal,
                    100 * rate / ideal, clean > 0 && seconds > 0 ? seconds / clean : 1.0, t.whole);
        std::fflush(stdout);
        ASSERT_GT(seconds, 0) << "the transfer failed";
        if (loss == 0) {
          clean = seconds;
          EXPECT_GE(rate, 0.9 * ideal) << "below 90 % of the channel";
        } else {
          EXPECT_LE(seconds, 2 * clean) << "more than twice the lossless time";
        }
      }
    }
  }
}

}  // namespace
