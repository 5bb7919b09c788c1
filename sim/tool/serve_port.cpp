/*
 * Opens the line that the terminal talks through, either a pseudo-terminal with a symlink to it or
 * a listening TCP socket on the loopback address. The two Open functions do everything that can
 * fail, close what they had opened when a step fails, and return null with `error` set. On success
 * the port object owns the descriptors and closes them when it is destroyed. Descriptors that
 * carry data are non-blocking, so the caller can poll them together with its own timers.
 */
#include "sim/tool/serve_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// Reads errno, so it has to be called before any close(), which may change it.
std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Adds the flag to those already set instead of replacing them.
bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Keeps the base class's accept_fd(), Accept() and Drop(), which do nothing: a pseudo-terminal has
// no clients to take or lose.
class PtyPort final : public ServePort {
 public:
  PtyPort(int master, int slave, std::string link, std::string target)
      : master_(master), slave_(slave), link_(std::move(link)), target_(std::move(target)) {}
  ~PtyPort() override {
    // Only our own link goes; someone may have put another in its place.
    char buf[256];
    const ssize_t n = readlink(link_.c_str(), buf, sizeof buf - 1);
    // readlink() writes no terminating zero, so the string is built from the returned length.
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target_) unlink(link_.c_str());
    close(slave_);
    close(master_);
  }
  int data_fd() const override { return master_; }
  std::string Describe() const override { return "pseudo-terminal " + target_ + " at " + link_; }

 private:
  int master_;
  int slave_;  // held open so the master keeps working while no terminal has it open
  std::string link_;
  std::string target_;
};

class TcpPort final : public ServePort {
 public:
  TcpPort(int listener, int port) : listener_(listener), port_(port) {}
  ~TcpPort() override {
    Drop();
    close(listener_);
  }
  int data_fd() const override { return client_; }
  int accept_fd() const override { return listener_; }
  bool Accept() override {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return false;
    // A second client is accepted and closed at once. Left waiting, it would keep the listener
    // readable and wake poll() again and again.
    if (client_ >= 0 || !SetNonBlocking(fd)) {
      close(fd);  // one terminal at a time, as on a serial line
      return false;
    }
    client_ = fd;
    return true;
  }
  void Drop() override {
    if (client_ >= 0) close(client_);
    // With -1 here a repeated Drop() does nothing, and Accept() can take the next client.
    client_ = -1;
  }
  std::string Describe() const override { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_;
  int port_;
  int client_ = -1;
};

}  // namespace

std::unique_ptr<ServePort> OpenPtyPort(const std::string& link, std::string& error) {
  struct stat st {};
  // lstat() looks at the link itself, so a stale one whose target no longer exists is found and
  // replaced too.
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      error = link + " exists and is not a symlink";
      return nullptr;
    }
    unlink(link.c_str());
  }
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    error = Reason("cannot open a pseudo-terminal");
    if (master >= 0) close(master);
    return nullptr;
  }
  const char* name = ptsname(master);
  // Copied at once, because ptsname() returns a static buffer.
  const std::string target = name ? name : "";
  const int slave = target.empty() ? -1 : open(target.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0) {
    error = Reason("cannot open " + target);
    if (slave >= 0) close(slave);
    close(master);
    return nullptr;
  }
  // Without raw mode the line discipline would echo the TNC's output back to it and translate line
  // ends.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  if (!SetNonBlocking(master) || symlink(target.c_str(), link.c_str()) != 0) {
    error = Reason("cannot link " + link + " to " + target);
    close(slave);
    close(master);
    return nullptr;
  }
  return std::make_unique<PtyPort>(master, slave, link, target);
}

std::unique_ptr<ServePort> OpenTcpPort(int port, std::string& error) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    error = Reason("cannot make a socket");
    return nullptr;
  }
  const int yes = 1;
  // Lets a restarted program bind the port while old connections are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The range is tested before bind(), because the cast to 16 bits would turn 65537 into port 1.
  // The listener is non-blocking so that accept() cannot hang when a client has left after poll()
  // reported it.
  if (port <= 0 || port > 65535 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 1) != 0 || !SetNonBlocking(fd)) {
    error = Reason("cannot listen on 127.0.0.1:" + std::to_string(port));
    close(fd);
    return nullptr;
  }
  return std::make_unique<TcpPort>(fd, port);
}

}  // namespace sim
