/*
 * Carries a byte stream over a TCP connection and interprets the "host:port" texts that name one.
 * SplitAddress decides the shape for the other functions, while the port's value is checked
 * separately, so a wrong port can be reported as such. Open resolves the host and tries its
 * addresses in turn on non-blocking sockets, with WaitFor limiting the waits. Write and Read then
 * work on fd_, where -1 means closed.
 */
#include "core/tcp_channel.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/number_field.h"

namespace core {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr NumberRange kPortRange{1, 65535, false};

// Splits "host:port" or "[v6]:port"; false when it is not that shape. The
// port is what follows the last ":", checked by PortProblem.
bool SplitAddress(std::string_view address, std::string& host, std::string& port) {
  // A slash marks a device path. "COM1:" fails below because nothing follows its colon, and
  // "[::1]:23" gives host "::1" and port "23".
  if (address.find('/') != std::string_view::npos) return false;
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size()) return false;
  port = std::string(address.substr(colon + 1));
  host = std::string(address.substr(0, colon));
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return !host.empty();
}

long MsLeft(SteadyClock::time_point deadline) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count());
}

// Waits for `events` on `fd` until `deadline`; false on a time-out or an error.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
  for (;;) {
    const long left = MsLeft(deadline);
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    // Waits in slices of at most one second, which also keeps the value within an int. A slice
    // that ends with nothing, or a signal, goes round again.
    const int r = ::poll(&p, 1, static_cast<int>(std::min(left, 1000L)));
    // An error flag together with the wanted event counts as ready; the caller's next socket call
    // then reports the error itself.
    if (r > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events) != 0;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool IsTcpAddress(std::string_view device) {
  // Looks at the shape only: "host:99999" is a TCP address, and TcpPortProblem is what refuses its
  // port.
  std::string host, port;
  return SplitAddress(device, host, port);
}

std::string TcpPortProblem(std::string_view device, bool italian) {
  std::string host, port;
  if (!SplitAddress(device, host, port)) return {};
  const FieldNumber number = ParseFieldNumber(port, kPortRange);
  if (number.ok() && port.find_first_not_of("0123456789") == std::string::npos) return {};
  // Only digits make a port: "+80" and " 80" are refused as not numbers.
  const NumberFault fault = number.ok() ? NumberFault::kNotANumber : number.fault;
  return (italian ? "il numero di porta \"" : "the port number \"") + port + "\" " +
         NumberFaultText(fault, kPortRange, italian);
}

std::string TakePortSuffix(std::string_view& address, bool path, const NumberRange& range,
                           std::string_view what, std::string_view what_italian, bool italian,
                           int& number) {
  const std::size_t host_end = address.starts_with('[') ? address.find(']') : 0;
  // The search starts after a bracketed host, so the colons inside "[::1]" are not counted.
  const std::size_t first = address.find(':', host_end == std::string_view::npos ? 0 : host_end);
  const std::size_t last = address.rfind(':');
  if (last == std::string_view::npos) return {};
  const std::string_view text = address.substr(last + 1);
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  // A path gives up its suffix only when that is all digits. Otherwise a lone colon belongs to the
  // host's own port and stays: "host:8000" is left alone, while "host:8000:10" yields 10 and
  // becomes "host:8000". An empty result covers both cases, and `number` changes only when a
  // suffix is taken.
  if (path ? !digits : last == first) return {};
  const FieldNumber n = ParseFieldNumber(text, range);
  if (!n.ok() || !digits) {
    const NumberFault fault = n.ok() ? NumberFault::kNotANumber : n.fault;
    return std::string(italian ? what_italian : what) + " \"" + std::string(text) + "\" " +
           NumberFaultText(fault, range, italian);
  }
  number = n.whole();
  address = address.substr(0, last);
  return {};
}

std::unique_ptr<TcpChannel> TcpChannel::Open(std::string_view address, long timeout_ms,
                                             std::string& error) {
  std::string host, port;
  if (!SplitAddress(address, host, port)) {
    error = "not host:port";
    return nullptr;
  }
  if (const std::string problem = TcpPortProblem(address, false); !problem.empty()) {
    error = problem;
    return nullptr;
  }
  timeout_ms = std::max(timeout_ms, 1000L);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return nullptr;
  }
  // One deadline serves all addresses together, so a slow first one leaves less time for the rest.
  // The name lookup above is not covered by it.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  error = "no address";
  int fd = -1;
  for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      error = std::strerror(errno);
      continue;
    }
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    int err = rc == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
      if (WaitFor(fd, POLLOUT, deadline)) {
        socklen_t len = sizeof err;
        // A writable socket only means the attempt has ended; SO_ERROR tells whether it succeeded.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      } else {
        err = ETIMEDOUT;
      }
    }
    if (err != 0) {
      // Each failure overwrites the last, so the caller sees the reason for the final address
      // tried.
      error = std::strerror(err);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return nullptr;
  const int one = 1;
  // Sends small writes at once instead of holding them back to be joined with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // An earlier address may have failed before this one connected.
  error.clear();
  return std::unique_ptr<TcpChannel>(new TcpChannel(fd, timeout_ms));
}

TcpChannel::~TcpChannel() {
  Close();
}

bool TcpChannel::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms_);
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a connection closed by the peer an error here rather than a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // The time-out runs anew after each progress, so a long text may take longer in total. On
      // false, part of it may already have been sent.
      deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms_);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (!WaitFor(fd_, POLLOUT, deadline)) return false;
  }
  return true;
}

long TcpChannel::Read(char* out, std::size_t max) {
  if (fd_ < 0) return -1;
  // Asking recv for no bytes would also return 0, which below means that the peer closed.
  if (max == 0) return 0;
  const ssize_t n = ::recv(fd_, out, max, MSG_DONTWAIT);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;  // 0: the peer closed
}

void TcpChannel::Close() {
  // Makes a second call harmless, as when the destructor follows an explicit Close.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace core
