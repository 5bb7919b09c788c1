// skydrift-sim in real time: the TNC served on a pseudo-terminal behind a
// symlink, with a transcript of both directions; the stations over KISS TCP.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The test binary and skydrift-sim are built side by side.
fs::path SimBinary() {
  // The environment variable wins over the default place, for a build that puts the simulator
  // elsewhere.
  if (const char* given = std::getenv("SKYDRIFT_SIM")) return given;
  // /proc/self/exe links to the running test binary, so the path does not depend on the current
  // directory.
  return fs::read_symlink("/proc/self/exe").parent_path() / "skydrift-sim";
}

// Reads from `fd` until `text` has come or `seconds` have passed.
std::string ReadUntil(int fd, const std::string& text, double seconds) {
  std::string got;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  // The search covers all that has come so far, so a text split over two reads is still found. On
  // a timeout the partial text is returned, and the caller's comparison shows it.
  while (got.find(text) == std::string::npos && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // The 50 ms limit brings the loop back to its deadline check even when nothing arrives.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Owns the forked process: a failed ASSERT returns early from the test, and the destructor then
// kills and reaps what Stop() has not.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    // The test for a positive pid matters, since kill() with -1 signals every process the user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Asks it to stop; its exit status, or -1.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    // Once reaped, the pid may be given to another process, so the destructor must not signal it.
    pid_ = -1;
    // Death by a signal gives -1, so a result of 0 means the program caught SIGTERM and ended by
    // itself.
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

TEST(SkydriftSim, ServesTheTncOnAPseudoTerminal) {
  testing_support::TempDir dir;
  const fs::path binary = SimBinary();
  ASSERT_TRUE(fs::exists(binary)) << binary << " is missing: build the skydrift-sim target";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(binary.c_str(), "skydrift-sim", "--pty", "tnc", "--transcript", "log.txt", "--duration",
          "30", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves out the exit handlers and stdio buffers copied
    // from the test process.
    _exit(127);
  }
  Child child(pid);
  // The symlink is the sign that the child is ready; opening "tnc" before it appears would fail.
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!fs::is_symlink("tnc") && Clock::now() < end) usleep(10000);
  ASSERT_TRUE(fs::is_symlink("tnc"));

  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
  const int fd = open("tnc", O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios raw{};
  tcgetattr(fd, &raw);
  // In cooked mode the line discipline would echo by itself, turn CR into LF and hold input back
  // until a line ends, so the exact comparisons below would fail.
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);

  ASSERT_EQ(write(fd, "mycall\r", 7), 7);
  EXPECT_EQ(ReadUntil(fd, "cmd:", 5), "mycall\r\nMYCALL N0SKY\r\ncmd:");
  // The connect report comes from the agenda while the program sleeps in poll().
  ASSERT_EQ(write(fd, "c n0echo\r", 9), 9);
  const std::string connect = ReadUntil(fd, "to N0ECHO\r\n", 5);
  // The prompt precedes the report: the command returns at once and the connection is announced
  // later.
  EXPECT_TRUE(connect.starts_with("c n0echo\r\ncmd:*** CONNECTED to N0ECHO\r\n")) << connect;
  close(fd);

  EXPECT_EQ(child.Stop(), 0);
  // symlink_status looks at the link itself; following it would also report a dangling link as
  // absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status("tnc"))) << "the symlink is removed at the end";
  // It holds what the terminal sent, passwords too: the user's alone.
  EXPECT_EQ(static_cast<int>(fs::status("log.txt").permissions()), 0600);
  const std::string log = testing_support::ReadFile("log.txt");
  // The transcript writes control characters as escapes: a typed CR is a backslash and an "r",
  // then a real newline ends the entry. ">" marks what the terminal sent, "<" what came back.
  EXPECT_NE(log.find(" > mycall\\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" < MYCALL N0SKY\\r\\n\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" < *** CONNECTED to N0ECHO\\r\\n\n"), std::string::npos) << log;
}

// A port nobody listens on just now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is zero, so the kernel picks a free one, which getsockname then reads back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

TEST(SkydriftSim, ServesTheStationsOverKissTcp) {
  testing_support::TempDir dir;
  const fs::path binary = SimBinary();
  ASSERT_TRUE(fs::exists(binary)) << binary << " is missing: build the skydrift-sim target";
  const std::string port = std::to_string(FreePort());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(binary.c_str(), "skydrift-sim", "--kiss-tcp", port.c_str(), "--baud", "9600",
          "--duration", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  Child child(pid);
  int fd = -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (fd < 0 && Clock::now() < end) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // A socket whose connect failed is not reused: it is closed, and fd goes back to -1 so that
    // the loop makes a new one until the child listens.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      fd = -1;
      usleep(20000);
    }
  }
  ASSERT_GE(fd, 0);

  ax25::Frame sabm;
  sabm.dest = *ax25::ParseAddress("N0ECHO");
  sabm.src = *ax25::ParseAddress("N0SKY");
  sabm.type = ax25::FrameType::kSABM;
  sabm.poll = true;
  const std::string out = ax25::KissData(ax25::EncodeFrame(sabm));
  ASSERT_EQ(write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  // The UA and then the greeting in an I frame.
  const std::string got = ReadUntil(fd, "Each line", 5);
  ax25::KissDecoder decoder;
  std::vector<ax25::KissReceived> frames;
  decoder.Feed(got, frames);
  ASSERT_GE(frames.size(), 2u) << got;
  ax25::Frame ua;
  ASSERT_EQ(ax25::ParseFrame(frames[0].payload, ua), ax25::ParseResult::kOk);
  EXPECT_EQ(ua.type, ax25::FrameType::kUA);
  // The UA carries the final bit in the same field, set in answer to the SABM's poll bit.
  EXPECT_TRUE(ua.poll);
  EXPECT_EQ(ax25::Describe(ua), "N0ECHO>N0SKY");
  close(fd);
  EXPECT_EQ(child.Stop(), 0);
}

}  // namespace
