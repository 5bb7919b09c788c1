// The YAPP receiver in virtual time, through the program's TNC link, ticking
// at a given rate (the real backend's, measured by bench/tick_rate.sh).
//
//   skydrift_yapp_rx_bench rate [--ticks N] [--baud B] [--bytes S]
//     a download of S bytes (default 1 MB) from the simulated FBB BBS, in
//     its 250-byte blocks, over a serial line of B baud (default 38400) with
//     a radio far faster than the line: the data phase (first block to last)
//     beside the line's own limit for the same bytes (the share of the line),
//     the whole transfer and the peak resident memory of the process (which
//     holds the simulated BBS's copy of the file too).
//   skydrift_yapp_rx_bench memory [--ticks N] [--baud B] [--bytes S]
//     a download of S bytes (default 100 MB) from a sender that makes its
//     data as it goes, so nothing but the receiver holds memory: the peak
//     resident memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/tnc_link.h"
#include "core/yappc_setting.h"
#include "sim/world/sim_channel.h"
#include "yapp/frames.h"
#include "yapp/receiver.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string mode;
  double ticks = 194;
  double baud = 38400;
  long long bytes = -1;
};

class QuietView final : public yapp::TransferView {
 public:
  void D2MsgLAB(std::string_view) override {}
  void D2BytesShow(int, std::string_view) override {}
  void D2BytesDes(int, std::string_view) override {}
  void D2TimeShow(int, std::string_view) override {}
  void D2WorkLa3(int) override {}
  void DisableStartButtons() override {}
  void SetTimer(yapp::TransferTimer, bool) override {}
  void HideWindow() override {}
  void Beep() override {}
};

// An FBB-style sender that makes the file's bytes as the line carries them:
// "YD" gets SI, RR the header, RF the blocks and EF (RF under YAPPC, 6 6,
// blocks with their checksum), AF gets ET, AT the prompt 3 s later. Bytes
// reach the terminal at the line's rate; what the terminal leaves unread
// waits on the line and costs no memory here.
class StreamingBbs final : public core::ByteChannel {
 public:
  StreamingBbs(core::Clock& clock, long long size, double bytes_per_second)
      : clock_(clock), size_(size), rate_(bytes_per_second) {}

  bool Write(std::string_view bytes) override {
    heard_ += bytes;
    Answer();
    return true;
  }
  long Read(char* out, std::size_t max) override {
    const double now = clock_.Now();
    // What the line has carried by now, one byte every 1/rate seconds.
    std::size_t n = 0;
    while (n < max && Next(now)) out[n++] = TakeByte();
    return static_cast<long>(n);
  }
  void Close() override {}

 private:
  void Answer() {
    auto take = [this](std::string_view frame) {
      const auto at = heard_.find(frame);
      if (at == std::string::npos) return false;
      heard_.erase(0, at + frame.size());
      return true;
    };
    if (take("YD ")) Queue(std::string("Ready to send\r") + "\x05\x01");
    if (take("\x06\x01")) {
      const std::string size = std::to_string(size_);
      const std::string body = "BIG.BIN" + std::string(1, '\0') + size + '\0';
      Queue("\x01" + std::string(1, static_cast<char>(body.size())) + body);
    }
    if (take("\x06\x02")) sending_ = true;
    if (take("\x06\x06")) sending_ = checksums_ = true;
    if (take("\x06\x03")) Queue("\x04\x01");
    if (take("\x06\x04")) prompt_at_ = clock_.Now() + 3;
  }
  void Queue(const std::string& bytes) {
    if (pending_.empty()) line_free_at_ = std::max(line_free_at_, clock_.Now());
    pending_ += bytes;
  }
  // Whether a byte has reached the terminal by `now`; makes the next block
  // when the line has nothing else to carry.
  bool Next(double now) {
    if (pending_.empty() && prompt_at_ > 0 && now >= prompt_at_) {
      prompt_at_ = -1;
      Queue("(1) N0BBS-1 BBS >\r");
    }
    // The next block follows the last one on the line without a gap.
    if (pending_.empty() && sending_) MakeBlock();
    return !pending_.empty() && line_free_at_ + 1 / rate_ <= now;
  }
  char TakeByte() {
    line_free_at_ += 1 / rate_;
    const char c = pending_[0];
    pending_.erase(0, 1);
    return c;
  }
  void MakeBlock() {
    if (sent_ == size_) {
      sending_ = false;
      Queue("\x03\x01");
      return;
    }
    const auto n = static_cast<int>(std::min<long long>(250, size_ - sent_));
    std::string block = "\x02" + std::string(1, static_cast<char>(n));
    for (int i = 0; i < n; ++i) block += static_cast<char>((sent_ + i) * 7);
    if (checksums_) block += static_cast<char>(yapp::Checksum(std::string_view(block).substr(2)));
    sent_ += n;
    pending_ += block;
  }

  core::Clock& clock_;
  long long size_;
  double rate_;
  std::string heard_, pending_;
  double line_free_at_ = 0;
  double prompt_at_ = -1;
  bool sending_ = false;
  bool checksums_ = false;
  long long sent_ = 0;
};

struct Run {
  double start = 0, first_block = -1, last_block = -1, end = -1;
  // The figures at the first tick that had a block: a tick may take several.
  long long first_block_bytes = 0, first_blocks = 0;
  long long blocks = 0;
  double wall_seconds = 0;
  long long ticks = 0;
  bool cancelled = false;  // the sender gave up after EF
};

Run Download(const Options& o, core::VirtualClock& clock, core::TncLink& tnc,
             core::Settings& settings) {
  core::YappFrames frames;
  yapp::InitYappFrames(frames);
  core::TransferFigures x;
  QuietView view;
  yapp::TncLinkPort link(tnc);
  yapp::Receiver receiver(link, clock, view, settings, frames, x);
  Run r;
  const auto wall0 = std::chrono::steady_clock::now();
  r.start = clock.Now();
  receiver.Start({yapp::kFbbYapp, "YD BIG.BIN", "big.bin", 1});
  while (receiver.running()) {
    receiver.ReceiverTick();
    ++r.ticks;
    if (x.BlocksDone >= 1 && r.first_block < 0) {
      r.first_block = clock.Now();
      r.first_block_bytes = x.BytesDone;
      r.first_blocks = x.BlocksDone;
    }
    if (x.BlocksDone > 0 && x.BytesDone == x.ExpectedBytes && r.last_block < 0) {
      r.last_block = clock.Now();
      r.blocks = x.BlocksDone;
    }
    clock.Advance(1 / o.ticks);
  }
  r.end = clock.Now();
  r.cancelled = x.SenderCancelled != 0;
  r.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  return r;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Settle(core::Settings& settings) {
  settings.YappTimeout = 180;
  settings[15] = "180";
  settings[16] = "ENG";
  settings[7] = "8192";  // RB, the link's receive buffer
}

int RateRun(const Options& o) {
  const long long size = o.bytes > 0 ? o.bytes : 1 << 20;
  fs::create_directory("files");
  {
    std::ofstream f("files/BIG.BIN", std::ios::binary);
    for (long long i = 0; i < size; ++i) f.put(static_cast<char>(i * 13));
  }
  const std::string world = "[line]\nbaud " + std::to_string(static_cast<long>(o.baud)) +
                            "\n[radio]\nrate 1000000\npaclen 256\nframe_delay 0\n"
                            "[tnc]\nmycall N0SKY\n[bbs N0BBS-1]\nconnect_delay 0.5\n"
                            "files_dir files\nblock_size 250\n"
                            // The BBS's own wait for AF starts when it has queued
                            // the whole file, long before the line has carried it.
                            "yapp_timeout 100000\n";
  sim::WorldConfig config;
  std::string error;
  if (!sim::ParseWorld(world, config, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  core::VirtualClock clock;
  core::Settings settings;
  Settle(settings);
  core::TncLink tnc(settings, clock, [&](const core::PortSettings&, std::string& e) {
    return std::unique_ptr<core::ByteChannel>(sim::MakeSimChannel(clock, config, e));
  });
  tnc.OpenTncPort();
  tnc.SendLine("c N0BBS-1");
  std::string seen;
  while (seen.find(">\r") == std::string::npos && clock.Now() < 8 * 3600 + 60) {
    clock.Advance(0.01);
    while (tnc.RxPending()) seen += tnc.ReadChar();
  }
  const Run r = Download(o, clock, tnc, settings);
  std::string got;
  {
    std::ifstream f("big.bin", std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(f), {});
  }
  bool same = static_cast<long long>(got.size()) == size;
  for (long long i = 0; same && i < size; ++i) same = got[i] == static_cast<char>(i * 13);
  if (r.last_block < 0 || !same || r.cancelled) {
    std::fprintf(stderr, "the download did not complete normally\n");
    return 1;
  }
  const double line_rate = o.baud / 10;
  // The frames of blocks 2 to N went over the line between the first block
  // and the last.
  const double frame_bytes = core::YappcOn(settings) ? 3 : 2;  // STX, length (, checksum)
  const double span_bytes =
      static_cast<double>(size - r.first_block_bytes) + frame_bytes * (r.blocks - r.first_blocks);
  const double span = r.last_block - r.first_block;
  const double limit = span_bytes / line_rate;
  std::printf(
      "YAPP download of %lld bytes in 250-byte blocks, %g baud, %g ticks/s (virtual time)\n", size,
      o.baud, o.ticks);
  std::printf(
      "  data phase: %.0f bytes in %.2f s = %.0f B/s; the line's limit %.2f s = %.0f B/s: %.1f "
      "%%\n",
      span_bytes, span, span_bytes / span, limit, line_rate, 100 * limit / span);
  std::printf("  command to file complete: %.2f s; whole transfer to converse mode: %.2f s\n",
              r.last_block - r.start, r.end - r.start);
  std::printf("  %lld ticks in %.2f s of wall time (%.0f ticks/s); peak resident memory %.1f MB\n",
              r.ticks, r.wall_seconds, r.ticks / r.wall_seconds, PeakMegabytes());
  return 0;
}

int MemoryRun(const Options& o) {
  const long long size = o.bytes > 0 ? o.bytes : 100LL << 20;
  core::VirtualClock clock;
  core::Settings settings;
  Settle(settings);
  core::TncLink tnc(settings, clock, [&](const core::PortSettings&, std::string&) {
    return std::make_unique<StreamingBbs>(clock, size, o.baud / 10);
  });
  tnc.OpenTncPort();
  const Run r = Download(o, clock, tnc, settings);
  const auto on_disk = fs::exists("big.bin") ? fs::file_size("big.bin") : 0;
  std::printf(
      "YAPP download of %lld bytes (%ju on disk) at %g baud, %g ticks/s: %.0f s virtual, "
      "%.1f s wall\n",
      size, on_disk, o.baud, o.ticks, r.end - r.start, r.wall_seconds);
  std::printf("  peak resident memory: %.1f MB\n", PeakMegabytes());
  return on_disk == static_cast<std::uintmax_t>(size) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (arg == "--ticks") {
      o.ticks = value();
    } else if (arg == "--baud") {
      o.baud = value();
    } else if (arg == "--bytes") {
      o.bytes = static_cast<long long>(value());
    } else if (o.mode.empty()) {
      o.mode = arg;
    }
  }
  if (o.ticks <= 0 || o.baud <= 0 || (o.mode != "rate" && o.mode != "memory")) {
    std::fprintf(stderr,
                 "usage: skydrift_yapp_rx_bench rate|memory [--ticks N] [--baud B] [--bytes S]\n");
    return 2;
  }
  // Files go to a directory of their own.
  std::string dir = (fs::temp_directory_path() / "skydrift-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  fs::current_path(dir);
  const int status = o.mode == "rate" ? RateRun(o) : MemoryRun(o);
  fs::current_path("/");
  fs::remove_all(dir);
  return status;
}
