// skydrift-sim: the simulated station (TNC, nodes, BBS) in real time, on a
// pseudo-terminal or a loopback TCP port, for the terminal or anything else
// that talks to a TNC. It sleeps in poll() until the next thing is due.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/tcp_channel.h"
#include "sim/kiss/kiss_world.h"
#include "sim/tool/agw_front.h"
#include "sim/tool/serve_port.h"
#include "sim/tool/transcript.h"
#include "sim/world/sim_channel.h"
#include "sim/world/world.h"

namespace {

// Goes to standard output for --help, and to standard error after a complaint about the options.
constexpr const char* kUsage =
    R"(Usage: skydrift-sim [OPTION]... (--pty PATH | --tcp PORT | --kiss-tcp PORT |
                                   --agw HOST:PORT)
Serves the simulated station (a TNC2-style TNC, nodes and an FBB-style BBS) in
real time.

  --pty PATH          open a pseudo-terminal and make PATH a symlink to it, so
                      the terminal can use PATH as its serial device; an old
                      symlink at PATH is replaced and removed again at the end
  --tcp PORT          listen on 127.0.0.1:PORT instead (one client at a time;
                      the TNC keeps its state between clients)
  --kiss-tcp PORT     serve the same stations as AX.25 frames over KISS on
                      127.0.0.1:PORT instead, as a KISS TNC on a radio channel
                      does (the world's [kiss] section sets the channel)
  --loss CHANCE       with --kiss-tcp: the chance (0 to 1) that a frame is lost
  --agw HOST:PORT     put the world's stations (nodes, the BBS) behind a software
                      TNC's AGW port instead: their calls are registered there
                      and connects to them over the air are answered
  --world FILE        the world file (default: skydrift.sim in the current
                      directory, found in any case, else the built-in world)
  --transcript FILE   log both directions with the time of day, one line per
                      burst: ">" terminal to TNC, "<" TNC to terminal; "-" is
                      standard output
  --duration SECONDS  stop after this many seconds (default: until SIGINT or
                      SIGTERM)
  --fast-radio        make the radio far faster than the line, so that every
                      rate measured through the station is the line's
  --baud BAUD         the serial line's rate instead of the world's (with
                      --kiss-tcp: the bit rate of the radio channel)
  --print-world       print the built-in world file (with --fast-radio: its
                      fast-radio variant) and exit
  --help              print this help and exit
)";

// A signal handler may write this type without a data race with the code it interrupts; both
// serving loops test it once per turn.
volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

// The defaults mean "not given", so each lies outside the option's valid range. The loss starts at
// -1 because 0 is a chance the user may ask for.
struct Options {
  std::string pty;
  int tcp = 0;
  int kiss_tcp = 0;
  double loss = -1;
  std::string agw;
  std::string world;
  std::string transcript;
  double duration = -1;
  bool fast_radio = false;
  double baud = 0;
  bool print_world = false;
};

// Returns false when the program should end at once, with the status in `exit_code`: 0 after
// --help or --print-world, 2 for bad usage. On true the status means nothing. An option that is
// unknown, lacks its value or has one out of range matches no `continue` and falls through to the
// complaint at the end of the loop.
bool ParseOptions(int argc, char** argv, Options& o, int& exit_code) {
  exit_code = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the value, whatever it looks like, and moves `i` past it so that
    // the loop does not read it as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      exit_code = 0;
      return false;
    }
    if (arg == "--print-world") {
      o.print_world = true;
      continue;
    }
    if (arg == "--fast-radio") {
      o.fast_radio = true;
      continue;
    }
    if (arg == "--baud" && value(v)) {
      char* end = nullptr;
      o.baud = std::strtod(v.c_str(), &end);
      // The number must reach the end of the text, so "9600x" is refused; an empty value reads as
      // 0 and fails the range.
      if (*end == '\0' && o.baud >= 1 && o.baud <= 1e6) continue;
    }
    if (arg == "--pty" && value(o.pty)) continue;
    if (arg == "--world" && value(o.world)) continue;
    if (arg == "--agw" && value(o.agw)) continue;
    if (arg == "--transcript" && value(o.transcript)) continue;
    if (arg == "--tcp" && value(v)) {
      o.tcp = std::atoi(v.c_str());
      if (o.tcp > 0 && o.tcp <= 65535) continue;
    }
    if (arg == "--kiss-tcp" && value(v)) {
      o.kiss_tcp = std::atoi(v.c_str());
      if (o.kiss_tcp > 0 && o.kiss_tcp <= 65535) continue;
    }
    if (arg == "--loss" && value(v)) {
      char* end = nullptr;
      o.loss = std::strtod(v.c_str(), &end);
      if (*end == '\0' && o.loss >= 0 && o.loss <= 1) continue;
    }
    if (arg == "--duration" && value(v)) {
      char* end = nullptr;
      o.duration = std::strtod(v.c_str(), &end);
      if (*end == '\0' && o.duration > 0) continue;
    }
    std::fprintf(stderr, "skydrift-sim: bad option %s\n%s", arg.c_str(), kUsage);
    return false;
  }
  // Waits until all arguments are read, so that --fast-radio counts whether it comes before or
  // after --print-world.
  if (o.print_world) {
    const std::string text =
        o.fast_radio ? sim::FastRadioWorldText() : std::string(sim::BuiltinWorldText());
    std::fwrite(text.data(), 1, text.size(), stdout);
    exit_code = 0;
    return false;
  }
  // Exactly one way of serving must be chosen: --pty with --tcp adds up to 2 and is refused, as is
  // none at all. main relies on this when it picks the world and the port.
  if ((o.pty.empty() ? 0 : 1) + (o.tcp ? 1 : 0) + (o.kiss_tcp ? 1 : 0) + (o.agw.empty() ? 0 : 1) !=
      1) {
    std::fprintf(stderr, "skydrift-sim: give one of --pty, --tcp, --kiss-tcp and --agw\n%s",
                 kUsage);
    return false;
  }
  return true;
}

// Milliseconds from `now` to `at`, rounded up; -1 for never.
int WaitMs(double now, double at) {
  if (at < 0) return -1;
  // Rounding up keeps poll() from waking just before the event and spinning: 0.4 ms left becomes
  // 1, not 0.
  const double ms = std::ceil((at - now) * 1000);
  // A time already past gives 0. The cap of a minute keeps a distant time within an int; waking
  // early is harmless, as the loops work out the wait again.
  return ms <= 0 ? 0 : ms > 60000 ? 60000 : static_cast<int>(ms);
}

int MinWait(int a, int b) {
  // A negative wait is endless, so the other one wins: -1 and 5 give 5, and only two negatives
  // give a negative.
  return a < 0 ? b : b < 0 ? a : (a < b ? a : b);
}

// `world` is the TNC2 world or the KISS world; both are driven alike.
template <class ServedWorld>
int Serve(ServedWorld& world, sim::ServePort& port, core::Clock& clock, sim::Transcript& log,
          double stop_at) {
  std::string out;  // taken from the line, not yet written
  char buf[4096];
  while (!g_stop) {
    double now = clock.Now();
    if (stop_at >= 0 && now >= stop_at) break;
    // The world must reach the present before its bytes are taken or its next event is asked for,
    // or both would be answered for an earlier time.
    world.CatchUp(now);
    const int fd = port.data_fd();
    // Nothing new is taken while earlier bytes are unwritten or no client is there; until then the
    // bytes stay with the world.
    if (fd >= 0 && out.empty()) out.assign(buf, world.TakeForTerminal(now, buf, sizeof buf));
    if (fd >= 0 && !out.empty()) {
      const ssize_t n = write(fd, out.data(), out.size());
      if (n > 0) {
        // A write may take only part. That part alone is logged and removed, and the rest waits
        // for POLLOUT.
        log.Add(false, std::string_view(out).substr(0, static_cast<std::size_t>(n)), now);
        out.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        port.Drop();
      }
    }
    log.Flush(now);

    int wait = WaitMs(now, world.NextEvent());
    // Bytes due for the terminal wait for their time, or for room to write.
    if (out.empty()) wait = MinWait(wait, WaitMs(now, world.NextForTerminal()));
    wait = MinWait(wait, WaitMs(now, log.NextFlush()));
    if (stop_at >= 0) wait = MinWait(wait, WaitMs(now, stop_at));
    pollfd fds[2];
    nfds_t count = 0;
    // The descriptor is asked for again, since a failed write above may have dropped the client.
    if (port.data_fd() >= 0)
      fds[count++] = {port.data_fd(), static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
    if (port.accept_fd() >= 0) fds[count++] = {port.accept_fd(), POLLIN, 0};
    if (poll(fds, count, wait) < 0) {
      // A signal ends the wait this way; going round again lets the loop see g_stop.
      if (errno == EINTR) continue;
      std::perror("skydrift-sim: poll");
      return 1;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].fd == port.accept_fd() && (fds[i].revents & POLLIN)) {
        if (port.Accept()) std::fprintf(stderr, "skydrift-sim: a terminal is connected\n");
        continue;
      }
      // poll() reports hang-ups and errors without being asked. They are read like data, and the
      // result of read() tells what happened.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        // poll() may have slept, so the clock is read again and the world caught up; otherwise the
        // bytes would arrive at the time the turn began.
        now = clock.Now();
        world.CatchUp(now);
        world.FromTerminal(std::string_view(buf, static_cast<std::size_t>(n)));
        log.Add(true, std::string_view(buf, static_cast<std::size_t>(n)), now);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
        port.Drop();
        // What was left unwritten was meant for the client that has gone, not for the next one.
        out.clear();
        std::fprintf(stderr, "skydrift-sim: the terminal went away\n");
      }
    }
  }
  return 0;
}

// The world behind an AGW port: no terminal, so nothing but the stations.
int ServeAgw(sim::World& world, const std::string& address, core::Clock& clock, double stop_at) {
  std::string error;
  auto channel = core::TcpChannel::Open(address, 10000, error);
  if (!channel) {
    std::fprintf(stderr, "skydrift-sim: AGW port %s: %s\n", address.c_str(), error.c_str());
    return 1;
  }
  sim::AgwFront front(world, std::move(channel));
  if (!front.Start(error)) {
    std::fprintf(stderr, "skydrift-sim: AGW port %s: %s\n", address.c_str(), error.c_str());
    return 1;
  }
  std::string calls;
  for (const std::string& c : front.calls()) calls += " " + c;
  std::fprintf(stderr, "skydrift-sim: registered%s at the AGW port %s\n", calls.c_str(),
               address.c_str());
  while (!g_stop) {
    const double now = clock.Now();
    if (stop_at >= 0 && now >= stop_at) break;
    world.CatchUp(now);
    // Pump does not run the world's agenda, hence the CatchUp before it.
    if (!front.Pump(now, error)) {
      std::fprintf(stderr, "skydrift-sim: AGW port %s: %s\n", address.c_str(), error.c_str());
      return 1;
    }
    // The socket is not polled: a short sleep bounds the delay of an answer.
    int wait = MinWait(WaitMs(now, world.NextEvent()), 5);
    if (stop_at >= 0) wait = MinWait(wait, WaitMs(now, stop_at));
    // The wait is between 0 and 5 ms here: the 5 above replaces an endless wait, so Sleep never
    // gets a negative time.
    clock.Sleep(wait / 1000.0);
  }
  return 0;
}

}  // namespace

// Builds the world from its file and the options, then hands it to one of the serving loops.
// Errors before serving return 1, or the status ParseOptions chose.
int main(int argc, char** argv) {
  Options options;
  int exit_code = 0;
  if (!ParseOptions(argc, argv, options, exit_code)) return exit_code;

  sim::WorldConfig config;
  std::string error;
  const bool loaded = options.world.empty() ? sim::LoadDefaultWorld(config, error)
                                            : sim::LoadWorldFile(options.world, config, error);
  if (!loaded) {
    std::fprintf(stderr, "skydrift-sim: %s\n", error.c_str());
    return 1;
  }
  // The options are applied after the file and in this order, so a --baud given with --kiss-tcp
  // has the last word on the channel's bit rate even with --fast-radio.
  if (options.fast_radio) sim::MakeRadioFast(config);
  if (options.baud > 0) config.baud = options.baud;
  if (options.kiss_tcp && options.baud > 0) config.kiss.bit_rate = options.baud;
  if (options.loss >= 0) config.kiss.loss = options.loss;
  core::SystemClock clock;
  std::unique_ptr<sim::World> world;
  std::unique_ptr<sim::KissWorld> kiss_world;
  // Just one of the two pointers is set; which one later selects the form of Serve.
  if (options.kiss_tcp) {
    kiss_world = sim::KissWorld::Create(config, clock.Now(), error);
  } else {
    world = sim::World::Create(config, clock.Now(), error);
  }
  if (!world && !kiss_world) {
    std::fprintf(stderr, "skydrift-sim: %s\n", error.c_str());
    return 1;
  }

  std::FILE* log_file = nullptr;
  if (options.transcript == "-") {
    log_file = stdout;
  } else if (!options.transcript.empty()) {
    log_file = sim::OpenTranscript(options.transcript, error);
    if (!log_file) {
      std::fprintf(stderr, "skydrift-sim: cannot write %s: %s\n", options.transcript.c_str(),
                   error.c_str());
      return 1;
    }
  }

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a client that has gone then fails with an error, which Serve handles, instead of
  // killing the process.
  signal(SIGPIPE, SIG_IGN);

  if (!options.agw.empty()) {
    const double stop_at = options.duration > 0 ? clock.Now() + options.duration : -1;
    // `world` is set here: --agw excludes --kiss-tcp, so the other branch above built it.
    return ServeAgw(*world, options.agw, clock, stop_at);
  }
  auto port = !options.pty.empty()
                  ? sim::OpenPtyPort(options.pty, error)
                  : sim::OpenTcpPort(options.kiss_tcp ? options.kiss_tcp : options.tcp, error);
  if (!port) {
    std::fprintf(stderr, "skydrift-sim: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "skydrift-sim: serving on %s\n", port->Describe().c_str());
  int rc = 0;
  {
    // The block ends the transcript's life before its file is closed below.
    sim::Transcript log(log_file);
    // The duration counts from here, once the port is open, and not from the start of the program;
    // -1 means no end.
    const double stop_at = options.duration > 0 ? clock.Now() + options.duration : -1;
    rc = kiss_world ? Serve(*kiss_world, *port, clock, log, stop_at)
                    : Serve(*world, *port, clock, log, stop_at);
  }
  port.reset();
  // Standard output was not opened here, so it is left open.
  if (log_file && log_file != stdout) std::fclose(log_file);
  return rc;
}
