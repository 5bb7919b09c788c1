// The TNC link over the machine's own channels: a pseudo-terminal pair standing
// in for the serial port, and a loopback TCP listener for "host:port".
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/tnc_link.h"
#include "support/temp_dir.h"

namespace {

using testing_support::WriteFile;

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads from `fd` until `n` bytes came or `seconds` passed.
std::string ReadFd(int fd, std::size_t n, double seconds = 3) {
  std::string got;
  const double end = Seconds() + seconds;
  while (got.size() < n && Seconds() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[512];
    const ssize_t k = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}

// Everything the link delivers within `seconds`, up to `n` bytes.
std::string ReadLink(core::TncLink& link, std::size_t n, double seconds = 3) {
  std::string got;
  const double end = Seconds() + seconds;
  while (got.size() < n && Seconds() < end) {
    if (!link.RxPending()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    got += link.ReadChar();
  }
  return got;
}

// The far end of the "serial cable": the master of a pseudo-terminal pair.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = ptsname(master_);
  }
  ~Pty() { CloseMaster(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& slave() const { return slave_; }
  int master() const { return master_; }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Read(std::size_t n, double seconds = 3) const { return ReadFd(master_, n, seconds); }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // The termios of the slave, read through the master: the program holds
  // the slave for itself alone.
  termios SlaveTermios() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

class SystemLinkTest : public ::testing::Test {
 protected:
  SystemLinkTest() {
    for (int n = 1; n <= core::kSettingFileLines; ++n) settings_[n] = core::DefaultSettingLine(n);
    settings_[1] = pty_.slave();
  }

  testing_support::TempDir dir_;
  Pty pty_;
  core::SystemClock clock_;
  core::Settings settings_;
  core::TncLink link_{settings_, clock_, core::OpenSystemChannel};
};

TEST_F(SystemLinkTest, PseudoTerminalPassesEveryByteUnchangedBothWays) {
  link_.OpenTncPort();
  ASSERT_EQ(link_.ComOpenFailed, 0) << link_.open_error();

  ASSERT_TRUE(link_.SendLine("MYCALL N0CALL"));
  EXPECT_EQ(pty_.Read(14), "MYCALL N0CALL\r");
  ASSERT_TRUE(link_.SendText(AllBytes()));
  EXPECT_EQ(pty_.Read(256), AllBytes());
  EXPECT_EQ(pty_.Read(1, 0.1), "");  // no LF after a CR, nothing doubled

  pty_.Write(AllBytes() + "\r\n\r");
  EXPECT_EQ(ReadLink(link_, 259), AllBytes() + "\r\n\r");
  EXPECT_FALSE(link_.RxPending());

  const termios t = pty_.SlaveTermios();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS | CLOCAL), CLOCAL);
  EXPECT_EQ(cfgetospeed(&t), B9600);
}

TEST_F(SystemLinkTest, PortFieldsReachTheDeviceAndCloseRestoresIt) {
  const termios before = pty_.SlaveTermios();
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  settings_[2] = " 300";
  settings_[3] = "M";
  settings_[5] = "2";
  link_.OpenTncPort();
  ASSERT_EQ(link_.ComOpenFailed, 0) << link_.open_error();
  // A pseudo-terminal keeps speed, stop bits and the parity kind, but forces
  // CS8 and clears PARENB.
  const termios t = pty_.SlaveTermios();
  EXPECT_EQ(cfgetospeed(&t), B300);
  EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), PARODD | CMSPAR | CSTOPB);
  link_.CloseTncPort();
  const termios after = pty_.SlaveTermios();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(SystemLinkTest, OpenFailuresSetComOpenFailedWithAReason) {
  WriteFile("plain.txt", "not a port");
  struct Case {
    int line;
    const char* value;
    const char* reason;
  } cases[] = {
      {1, "/dev/no-such-tty", "No such file"},
      {1, "plain.txt", "not a serial port"},
      // A port number that does not fit is refused, not wrapped onto another port.
      {1, "127.0.0.1:99999", "the port number \"99999\" must be a whole number from 1 to 65535"},
      {1, "127.0.0.1:abc", "the port number \"abc\" is not a number"},
      {2, "12345", "speed"},
      {2, "fast", "speed"},
      {3, "X", "parity"},
      {4, "9", "data bits"},
      {5, "3", "stop bits"},
  };
  for (const Case& c : cases) {
    core::Settings s = settings_;
    settings_[c.line] = c.value;
    link_.OpenTncPort();
    EXPECT_EQ(link_.ComOpenFailed, 1) << c.value;
    EXPECT_FALSE(link_.is_open()) << c.value;
    EXPECT_NE(link_.open_error().find(c.reason), std::string::npos) << link_.open_error();
    settings_ = s;
  }
  link_.OpenTncPort();
  EXPECT_EQ(link_.ComOpenFailed, 0) << link_.open_error();
  EXPECT_EQ(link_.open_error(), "");
}

TEST_F(SystemLinkTest, APortAnotherProgramHoldsDoesNotOpen) {
  link_.OpenTncPort();
  ASSERT_EQ(link_.ComOpenFailed, 0) << link_.open_error();
  core::TncLink other{settings_, clock_, core::OpenSystemChannel};
  other.OpenTncPort();
  EXPECT_EQ(other.ComOpenFailed, 1);
  EXPECT_EQ(other.open_error(), pty_.slave() + ": in use by another program");
  link_.CloseTncPort();
  other.OpenTncPort();
  EXPECT_EQ(other.ComOpenFailed, 0) << other.open_error();
}

TEST_F(SystemLinkTest, HangUpOfTheFarEndClosesTheLink) {
  link_.OpenTncPort();
  ASSERT_TRUE(link_.is_open());
  pty_.Write("bye");
  EXPECT_EQ(ReadLink(link_, 3), "bye");
  pty_.CloseMaster();
  EXPECT_FALSE(link_.RxPending());
  EXPECT_FALSE(link_.is_open());
}

TEST_F(SystemLinkTest, AWriteNobodyTakesTimesOut) {
  settings_[2] = "115200";  // allowed: 2 s plus the line time of a 4096-byte write
  link_.OpenTncPort();
  ASSERT_TRUE(link_.is_open());
  const double start = Seconds();
  EXPECT_FALSE(link_.SendText(std::string(1 << 20, 'x')));  // the master never reads
  EXPECT_LT(Seconds() - start, 5.0);
}

TEST_F(SystemLinkTest, StartupFileInRealTime) {
  settings_[13] = "INI";
  WriteFile("SKYDRIFT.INI", "MYCALL N0CALL\r\nMONITOR ON\r\nCONV\r\n");
  // The far end timestamps each line as it arrives.
  std::vector<double> arrivals;
  std::string got;
  std::thread far_end([&] {
    const double end = Seconds() + 5;
    while (arrivals.size() < 3 && Seconds() < end) {
      const std::string b = ReadFd(pty_.master(), 1, 0.05);
      got += b;
      if (b == "\r") arrivals.push_back(Seconds());
    }
  });
  const double start = Seconds();
  link_.OpenTncPort();
  const double took = Seconds() - start;
  far_end.join();
  EXPECT_EQ(link_.ComOpenFailed, 0) << link_.open_error();
  EXPECT_EQ(got, "MYCALL N0CALL\rMONITOR ON\rCONV\r");
  ASSERT_EQ(arrivals.size(), 3u);
  // The pauses must be there; the bounds leave room for a busy machine, where
  // the far end may read one line late and the next on time (the sender's own
  // time, `took`, holds every pause whole).
  for (int i = 1; i < 3; ++i) {
    EXPECT_GE(arrivals[i] - arrivals[i - 1], 0.1);
    EXPECT_LT(arrivals[i] - arrivals[i - 1], 1.0);
  }
  EXPECT_GE(took, 1.6);
  EXPECT_LT(took, 4.0);
}

// A loopback listener standing in for a serial-over-network server.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    if (fd_ >= 0) close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Accept() { return peer_ = accept(fd_, nullptr, nullptr); }
  void CloseAll() {
    close(peer_);
    close(fd_);
    peer_ = fd_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

TEST_F(SystemLinkTest, TcpLoopbackPassesEveryByteBothWays) {
  Listener server;
  settings_[1] = server.address();
  link_.OpenTncPort();
  ASSERT_EQ(link_.ComOpenFailed, 0) << link_.open_error();
  const int peer = server.Accept();
  ASSERT_GE(peer, 0);

  ASSERT_TRUE(link_.SendLine("conv"));
  ASSERT_TRUE(link_.SendText(AllBytes()));
  EXPECT_EQ(ReadFd(peer, 5 + 256), "conv\r" + AllBytes());
  const std::string back = AllBytes() + "\r\n";
  ASSERT_EQ(send(peer, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(ReadLink(link_, back.size()), back);

  server.CloseAll();  // the server goes away: the link notices on its next read
  EXPECT_EQ(ReadLink(link_, 1, 0.5), "");
  EXPECT_FALSE(link_.is_open());

  link_.OpenTncPort();  // nobody listens there now
  EXPECT_EQ(link_.ComOpenFailed, 1);
  // The terminal names the port above the reason: the reason is said once.
  EXPECT_EQ(link_.open_error(), "Connection refused");
}

}  // namespace
