// Download jobs against the simulated station with seeded random faults, in
// virtual time: links that drop, a BBS that falls silent, a cancel after EF,
// stray bytes between frames, garbled text while the job logs in, a disk
// that fills on our side (a file size limit while the first try runs), and a
// manual download (a resume, mostly) that the user quit half-way before the
// job, leaving its resume.tmp and the shared transfer figures behind, and a
// BBS whose n-th data block of each download has a byte changed on the line
// (YAPPC's checksum catches it; with --no-yappc the file takes it).
//
// After each job every local file is checked: none may be lost or shorter
// than before, and every file the job counted as fetched must equal the
// BBS's copy byte for byte.
//
//   skydrift_job_reliability [--jobs N] [--seed S] [--no-yappc] [--trace]
// (--no-yappc: the job asks for plain blocks, settings line 21 "OFF"; --trace: every change of state, and the faults of each job that ended
// with a file missing)
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autodownload/download_job.h"
#include "autodownload/job_view.h"
#include "core/app.h"
#include "core/clock.h"
#include "core/password_responder.h"
#include "core/port_settings.h"
#include "core/text.h"
#include "core/yappc_setting.h"
#include "sim/world/sim_channel.h"
#include "ui/application.h"
#include "yapp/frames.h"
#include "yapp/receiver.h"
#include "yapp/transfer_view.h"

namespace {

namespace fs = std::filesystem;
namespace state = autodownload::state;

constexpr double kTick = 0.05;          // seconds of virtual time a tick
constexpr double kJobLimit = 6 * 3600;  // a job still running then counts as hung

struct Totals {
  long jobs = 0, files = 0, fetched = 0, resumes = 0, tries = 0, faults = 0, lost = 0, corrupt = 0,
       hung = 0, complete_jobs = 0, manual_quits = 0;
  std::map<std::string, long> by_fault;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Flips bytes of what the station sends while `garble` says so.
class GarblingChannel final : public core::ChannelWrapper {
 public:
  GarblingChannel(std::unique_ptr<core::ByteChannel> inner, std::function<bool()> garble,
                  double chance, unsigned seed)
      : ChannelWrapper(std::move(inner)), garble_(std::move(garble)), chance_(chance), rng_(seed) {}
  long Read(char* out, std::size_t max) override {
    const long n = inner().Read(out, max);
    if (n > 0 && chance_ > 0 && garble_()) {
      std::uniform_real_distribution<double> p(0, 1);
      for (long i = 0; i < n; ++i)
        if (p(rng_) < chance_) out[i] = static_cast<char>(out[i] ^ (1 + rng_() % 127));
    }
    return n;
  }

 private:
  std::function<bool()> garble_;
  double chance_;
  std::mt19937 rng_;
};

struct FileCase {
  std::string name;
  std::string data;  // the BBS's copy; missing when `on_bbs` is false
  bool on_bbs = true;
  std::string before;  // the local file before the job; none when !had_local
  bool had_local = false;
};

bool g_trace = false;  // --trace: every change of state, for one seed's story
bool g_yappc = true;   // --no-yappc turns it off

class NullTransferView final : public yapp::TransferView {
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

// What the user does at the terminal before the job: connect to the BBS,
// answer its challenge, "YD" `name` into `name` and Quit once half the part
// to come has arrived, as the transfer window's Quit does (a cancel, and
// Quit again should the BBS not answer it). True when it got that far.
bool ManualDownloadQuitHalfWay(core::App& app, core::VirtualClock& clock, const std::string& name) {
  const core::PasswordRecord record =
      core::ParsePasswordRecord(core::ReadPasswordFile("N0BBS.PWD").value_or(
          std::vector<std::string>{}));
  app.tnc.SendLine("c N0BBS-1");
  std::string line, seen;
  for (const double end = clock.Now() + 120; clock.Now() < end && seen.find(">") == std::string::npos;) {
    clock.Advance(kTick);
    while (app.tnc.RxPending()) {
      const std::string c = app.tnc.ReadChar();
      if (c != "\r") {
        if (c != "\n") line += c;
        continue;
      }
      if (const auto reply = core::BuildPasswordReply(record, line, 1))
        core::SendPasswordReply(app.tnc, *reply);
      seen += line;
      line.clear();
    }
    seen += line;
  }
  yapp::TncLinkPort link(app.tnc);
  NullTransferView view;
  yapp::Receiver receiver(link, clock, view, app.settings, app.yapp_frames, app.transfer);
  if (!receiver.Start({yapp::kFbbYapp, "YD " + name, name, 0})) return false;
  bool quit = false;
  for (const double end = clock.Now() + 900; receiver.running() && clock.Now() < end;) {
    receiver.ReceiverTick();
    clock.Advance(kTick);
    if (!quit && app.transfer.ExpectedBytes > 0 &&
        app.transfer.BytesDone * 2 >= app.transfer.ExpectedBytes) {
      quit = true;
      if (!receiver.Cancel()) receiver.Quit();
    }
  }
  if (receiver.running()) receiver.Quit();
  return quit;
}

void RunJob(unsigned seed, Totals& t) {
  std::mt19937 rng(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto between = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };

  const fs::path dir = fs::temp_directory_path() / ("skydrift-job-" + std::to_string(seed));
  fs::remove_all(dir);
  fs::create_directories(dir / "bbs" / "files");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir);

  // The files: new, partly here, complete, larger here, or not on the BBS.
  std::vector<FileCase> files(static_cast<std::size_t>(between(1, 4)));
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileCase& f = files[i];
    f.name = "F" + std::to_string(i + 1) + ".BIN";
    f.data.resize(static_cast<std::size_t>(between(0, 6000)));
    for (char& c : f.data) c = static_cast<char>(rng());
    const long kind = between(0, 99);
    if (kind < 5) {
      f.on_bbs = false;
    } else if (kind < 35) {
      f.had_local = true;
      f.before = f.data.substr(
          0, static_cast<std::size_t>(between(1, 1 + static_cast<long>(f.data.size()))));
    } else if (kind < 42) {
      f.had_local = true;
      f.before = f.data + "more";
    }
    if (f.on_bbs) WriteAll(dir / "bbs" / "files" / f.name, f.data);
    if (f.had_local) WriteAll(dir / f.name, f.before);
  }

  // The faults of this job.
  std::string bbs =
      "[bbs N0BBS-1]\nconnect_delay 1\npassword LIGHTHOUSE7\nchallenge md2\n"
      "challenge_text N0BBS-1 password\nfiles_dir bbs/files\n";
  auto fault = [&](const char* name) {
    ++t.faults;
    ++t.by_fault[name];
  };
  if (chance(0.3)) {
    bbs += "drop_after " + std::to_string(between(100, 12000)) + "\n";
    fault("link drop");
  }
  if (chance(0.15)) {
    bbs += "fault_stop_after " + std::to_string(between(0, 6000)) + "\n";
    fault("BBS stops");
  }
  if (chance(0.15)) {
    bbs += "fault_cancel_after_ef on\n";
    fault("cancel after EF");
  }
  if (chance(0.2)) {
    // From the 4th block on, so each resume gets further than the last.
    bbs += "fault_corrupt_block " + std::to_string(between(4, 12)) + "\n";
    fault("damaged block");
  }
  if (chance(0.2)) {
    // Between frames, never inside a block; nothing a frame starts with.
    const char* stray[] = {"\\r\\n", "  ", "zz", "\\x11\\x13"};
    bbs += std::string("extra_bytes ") + stray[between(0, 3)] + "\nextra_every " +
           std::to_string(between(1, 5)) + "\n";
    fault("stray bytes");
  }
  const double garble = chance(0.15) ? 0.01 : 0;
  if (garble > 0) fault("garbled text");
  const long disk_fills_at = chance(0.15) ? between(0, 8000) : -1;
  if (disk_fills_at >= 0) fault("disk fills");
  // The manual download's file is none of the job's; mostly a resume.
  FileCase manual;
  if (chance(0.5)) {
    manual.name = "MANUAL.BIN";
    manual.data.resize(static_cast<std::size_t>(between(3000, 12000)));
    for (char& c : manual.data) c = static_cast<char>(rng());
    if (chance(0.8)) {
      manual.had_local = true;
      manual.before = manual.data.substr(0, static_cast<std::size_t>(between(600, 2000)));
      WriteAll(dir / manual.name, manual.before);
    }
    WriteAll(dir / "bbs" / "files" / manual.name, manual.data);
    fault("manual transfer quit half-way");
  }

  std::string hops;
  const long hop_count = between(0, 2);
  const char* nodes[] = {"RELAY-1", "HILL-2"};
  for (long h = 0; h < hop_count; ++h) hops += std::string(nodes[h]) + "/";
  const std::string world =
      "[line]\nbaud 9600\n[radio]\nrate 960\npaclen 256\nframe_delay 0.02\n"
      "[tnc]\nmycall N0SKY\n[node RELAY-1]\n[node HILL-2]\n" +
      bbs;

  core::VirtualClock clock(8 * 3600.0 + static_cast<double>(between(0, 16 * 3600)));
  ui::Application ui;
  autodownload::DownloadJob job;
  core::App app(
      ui, clock,
      [&](const core::PortSettings&, std::string& error) -> std::unique_ptr<core::ByteChannel> {
        sim::WorldConfig config;
        if (!sim::ParseWorld(world, config, error)) return nullptr;
        auto channel = sim::MakeSimChannel(clock, config, error);
        if (!channel) return nullptr;
        return std::make_unique<GarblingChannel>(
            std::move(channel),
            [&job] { return job.JobState >= state::kPrepare && job.JobState <= state::kLogIn; },
            garble, seed);
      });
  for (int n = 1; n <= core::kSettingFileLines; ++n) app.settings[n] = core::DefaultSettingLine(n);
  app.settings[13] = "NOT";
  app.settings[15] = "60";
  app.settings.YappTimeout = 60;
  if (!g_yappc) app.settings[core::kYappcLine] = core::kYappcOff;
  app.settings[19] = "N0BBS   *";
  for (int k = 2; k <= 10; ++k) app.settings[19] += "NOPWD   *";
  WriteAll("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  core::LoadPasswordFiles(app);
  yapp::InitYappFrames(app.yapp_frames);
  app.tnc.OpenTncPort();
  if (app.tnc.ComOpenFailed != 0) {
    std::fprintf(stderr, "seed %u: the station did not start: %s\n", seed,
                 app.tnc.open_error().c_str());
    std::exit(2);
  }

  if (!manual.name.empty() && ManualDownloadQuitHalfWay(app, clock, manual.name))
    ++t.manual_quits;

  yapp::TncLinkPort link(app.tnc);
  autodownload::NullJobView view;
  autodownload::JobEngine engine(app, link, job, view);
  // The disk fills during the first try: no file of ours may grow past
  // `disk_fills_at` bytes until the next try begins.
  auto disk = [&](bool full) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? static_cast<rlim_t>(disk_fills_at) : limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  if (disk_fills_at >= 0) disk(true);
  std::set<int> fetched;
  engine.on_state = [&](int from, int to) {
    if (g_trace)
      std::fprintf(stderr, "%s %d -> %d file %d try %d\n", core::TimeText(clock.Now()).c_str(),
                   from, to, job.FileIndex, job.TryNumber);
    if (to == state::kAnnounceTry) ++t.tries;
    if (to == state::kAnnounceTry && job.TryNumber == 2 && disk_fills_at >= 0) disk(false);
    if (to == state::kOpenRecordFile && app.transfer.Resuming == 1) ++t.resumes;
    // Fetched only when the program said so: a join that failed leaves the
    // local part as it was and goes to the failure, not to the next file.
    if (from == state::kRebuild && to == state::kNextFile) fetched.insert(job.FileIndex);
    if (from == state::kAnswerHeader && to == state::kAwaitPromptAfterRefusal &&
        static_cast<std::size_t>(app.transfer.FileSize) ==
            ReadAll(files[static_cast<std::size_t>(job.FileIndex - 1)].name).size())
      fetched.insert(job.FileIndex);
  };

  job.TargetBbs = "N0BBS-1";
  job.Hops.fill({});
  for (long h = 0; h < hop_count; ++h) job.Hops[static_cast<std::size_t>(h + 1)] = nodes[h];
  job.FileCount = static_cast<int>(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    job.RemoteNames[i + 1] = files[i].name;
    job.LocalNames[i + 1] = files[i].name;
  }
  job.MaxTries = 6;
  job.RetryInterval = 0.5;
  job.TryNumber = 1;
  job.FileIndex = 1;
  engine.EnterState(state::kPrepare);
  const double end = clock.Now() + kJobLimit;
  while (job.JobState != state::kIdle && clock.Now() < end) {
    clock.Advance(kTick);
    engine.JobTick();
  }

  if (disk_fills_at >= 0) disk(false);
  ++t.jobs;
  if (job.JobState != state::kIdle) ++t.hung;
  bool complete = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileCase& f = files[i];
    ++t.files;
    const bool exists = fs::exists(f.name);
    const std::string now = exists ? ReadAll(f.name) : std::string();
    if (f.had_local && (!exists || now.size() < f.before.size())) {
      ++t.lost;
      std::fprintf(stderr, "seed %u: %s lost or shortened (%zu -> %zu bytes)\n", seed,
                   f.name.c_str(), f.before.size(), now.size());
    }
    if (fetched.count(static_cast<int>(i + 1))) {
      ++t.fetched;
      if (now != f.data) {
        ++t.corrupt;
        std::fprintf(stderr, "seed %u: %s counted as fetched but differs (%zu of %zu bytes)\n",
                     seed, f.name.c_str(), now.size(), f.data.size());
      }
    }
    if (f.on_bbs && f.before.size() <= f.data.size() && now != f.data) complete = false;
  }
  if (manual.had_local && (!fs::exists(manual.name) || ReadAll(manual.name).size() < manual.before.size())) {
    ++t.lost;
    std::fprintf(stderr, "seed %u: the manual download's %s lost or shortened\n", seed,
                 manual.name.c_str());
  }
  if (complete) ++t.complete_jobs;
  if (!complete && g_trace)
    std::fprintf(stderr,
                 "seed %u ended with a file missing after %d tries; garbling %g, disk full "
                 "at %ld bytes, the BBS:\n%s",
                 seed, job.TryNumber - 1, garble, disk_fills_at, bbs.c_str());
  fs::current_path(old_cwd);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  long jobs = 1000;
  unsigned seed = 20261223;
  for (int i = 1; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--trace") {
      g_trace = true;
      --i;
    } else if (opt == "--no-yappc") {
      g_yappc = false;
      --i;
    } else if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: %s [--jobs N] [--seed S] [--no-yappc] [--trace]\n", argv[0]);
      return 2;
    } else if (opt == "--jobs") {
      jobs = std::strtol(argv[i + 1], nullptr, 10);
    } else if (opt == "--seed") {
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--jobs N] [--seed S] [--no-yappc] [--trace]\n", argv[0]);
      return 2;
    }
  }
  // A write past the file size limit fails with EFBIG instead of ending us.
  std::signal(SIGXFSZ, SIG_IGN);
  Totals t;
  for (long j = 0; j < jobs; ++j) RunJob(seed + static_cast<unsigned>(j), t);

  std::printf("YAPPC %s\n", g_yappc ? "on" : "off");
  std::printf("seed %u\njobs %ld\nfiles %ld\nfiles fetched %ld\nresumes %ld\ntries %ld\n", seed,
              t.jobs, t.files, t.fetched, t.resumes, t.tries);
  std::printf("faults injected %ld:", t.faults);
  for (const auto& [name, n] : t.by_fault) std::printf(" %s %ld,", name.c_str(), n);
  std::printf("\nmanual downloads quit half-way before the job %ld", t.manual_quits);
  std::printf("\njobs with every file in place %ld\njobs still running after %g h %ld\n",
              t.complete_jobs, kJobLimit / 3600, t.hung);
  std::printf("files lost %ld\nfetched files that differ %ld\n", t.lost, t.corrupt);
  return t.lost == 0 && t.corrupt == 0 ? 0 : 1;
}
