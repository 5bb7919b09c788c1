/*
 * Opens a terminal device in raw mode and moves bytes through a non-blocking descriptor.
 * SetPortTermios turns the text fields into termios bits; Open runs it once on a blank structure
 * to check the fields and again on the device's own settings. Open also stores the line waits and
 * the time per byte, from which Write takes its modem-line check and its deadline. Write, Read and
 * Close treat a negative fd_ as a closed port. Listing the devices is separate and needs no open
 * channel.
 */
#include "core/serial_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "core/text.h"

namespace core {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long kLinePollMs = 5;
constexpr double kWriteSlackSeconds = 2.0;
constexpr double kCloseDrainSeconds = 2.0;
constexpr long kMaxTimeoutMs = 3600L * 1000;

struct Speed {
  long baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The comparison is exact, so a speed with a fraction is refused rather than rounded. The result
// points into the static table and stays valid.
const Speed* FindSpeed(std::string_view text) {
  const double value = NumericValue(text);
  for (const Speed& s : kSpeeds) {
    if (value == static_cast<double>(s.baud)) return &s;
  }
  return nullptr;
}

// A whole number from a description field, or -1.
long WholeNumber(std::string_view text) {
  const double value = NumericValue(text);
  // The range is tested before the cast, because converting a double that long cannot hold is
  // undefined. NaN fails the first comparison and also gives -1.
  if (value != std::floor(value) || value < 0 || value > 1e9) return -1;
  return static_cast<long>(value);
}

long TimeoutMs(std::string_view text) {
  const double value = NumericValue(text);
  // Written as a negation so that NaN counts as 0 as well.
  if (!(value > 0)) return 0;
  return static_cast<long>(std::min(value, static_cast<double>(kMaxTimeoutMs)));
}

// The termios bits of a parity field; false when it is none of ours.
bool ParityFlags(std::string_view parity, tcflag_t& cflag, tcflag_t& iflag) {
  const std::string p = ToUpper(parity);
  cflag = 0;
  iflag = 0;
  if (p == "N") return true;
  if (p == "E") {
    cflag = PARENB;
  } else if (p == "O") {
    cflag = PARENB | PARODD;
  } else if (p == "S") {
    // CMSPAR makes the parity bit constant: 0 on its own, 1 together with PARODD.
    cflag = PARENB | CMSPAR;
  } else if (p == "M") {
    cflag = PARENB | CMSPAR | PARODD;
  } else if (p == "PE") {
    // IGNPAR and PARMRK stay off: a bad byte reads as 0 rather than vanishing
    // or being marked with 0xFF, which would break the 8-bit transparency.
    cflag = PARENB;
    iflag = INPCK;
  } else {
    return false;
  }
  return true;
}

// The time one character takes on the line: start bit, data, parity, stop bits.
double SecondsPerByte(const termios& tio) {
  const speed_t code = cfgetospeed(&tio);
  long baud = 9600;
  for (const Speed& s : kSpeeds) {
    if (s.code == code) baud = s.baud;
  }
  constexpr std::pair<tcflag_t, int> kSizes[] = {{CS5, 5}, {CS6, 6}, {CS7, 7}, {CS8, 8}};
  // Starts at 1 for the start bit. With 8 data bits, no parity and 1 stop bit the sum is 10, so at
  // 9600 baud a byte takes about 1.04 ms.
  int bits = 1;
  for (const auto& [flag, n] : kSizes) {
    if ((tio.c_cflag & CSIZE) == flag) bits += n;
  }
  if (tio.c_cflag & PARENB) bits += 1;
  bits += (tio.c_cflag & CSTOPB) ? 2 : 1;
  return static_cast<double>(bits) / static_cast<double>(baud);
}

constexpr const char* kInUse = "in use by another program";

std::string Reason(const std::string& path, const char* what) {
  return path + ": " + what;
}

void SleepMs(long ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long MsSince(SteadyClock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

}  // namespace

std::string SerialDevicePath(std::string_view device) {
  if (EqualNoCase(device, "COM1:")) return "/dev/ttyS0";
  if (EqualNoCase(device, "COM2:")) return "/dev/ttyS1";
  return std::string(device);
}

// Every field is checked before tio is changed, so a refused description leaves it untouched.
// Flags not named here keep the value they came with.
bool SetPortTermios(const PortSettings& port, termios& tio, std::string& error) {
  const Speed* speed = FindSpeed(port.speed);
  if (!speed) {
    error = "unsupported speed \"" + port.speed + "\"";
    return false;
  }
  const long data_bits = WholeNumber(port.data_bits);
  if (data_bits < 5 || data_bits > 8) {
    error = "unsupported data bits \"" + port.data_bits + "\"";
    return false;
  }
  const long stop_bits = WholeNumber(port.stop_bits);
  if (stop_bits != 1 && stop_bits != 2) {
    error = "unsupported stop bits \"" + port.stop_bits + "\"";
    return false;
  }
  tcflag_t parity_cflag = 0, parity_iflag = 0;
  if (!ParityFlags(port.parity, parity_cflag, parity_iflag)) {
    error = "unsupported parity \"" + port.parity + "\"";
    return false;
  }
  // Each of these would change, drop or act on received bytes: ICRNL turns CR into LF, ISTRIP
  // clears the eighth bit, and IXON consumes XON and XOFF.
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                        IGNCR | ICRNL | IUCLC | IXON | IXOFF | IXANY | IMAXBEL);
  tio.c_iflag |= parity_iflag;
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The old bits must go first, since the ORs below can only add: on Linux an old CS7 combined
  // with CS6 would read as CS8.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= CREAD | CLOCAL | parity_cflag;
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // The check above limits data_bits to 5 to 8, so the index stays within 0 to 3.
  tio.c_cflag |= kSizes[data_bits - 5];
  if (stop_bits == 2) tio.c_cflag |= CSTOPB;
  // VMIN 1 with O_NONBLOCK: "nothing yet" is EAGAIN, so a read of 0 means a hang-up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed->code);
  cfsetospeed(&tio, speed->code);
  return true;
}

std::unique_ptr<SerialChannel> SerialChannel::Open(const PortSettings& port, std::string& error) {
  const std::string path = SerialDevicePath(port.device);
  termios tio{};
  // Bad fields are refused before the device is touched.
  if (!SetPortTermios(port, tio, error)) return nullptr;

  std::unique_ptr<SerialChannel> ch(new SerialChannel());
  // O_CLOEXEC keeps a child program from inheriting the descriptor, which would hold the port and
  // its lock after Close.
  ch->fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (ch->fd_ < 0) {
    // EBUSY is the answer for a terminal that another program holds in exclusive mode.
    error = Reason(path, errno == EBUSY ? kInUse : std::strerror(errno));
    return nullptr;
  }
  if (tcgetattr(ch->fd_, &ch->saved_) != 0) {
    error = Reason(path, "not a serial port");
    ::close(ch->fd_);
    // saved_ holds nothing yet, so fd_ is reset to keep the destructor's Close from applying blank
    // settings to the device.
    ch->fd_ = -1;
    return nullptr;
  }
  // The port is ours alone: a lock for programs that ask (as other terminal
  // programs do), and exclusive mode for those that do not.
  if (flock(ch->fd_, LOCK_EX | LOCK_NB) != 0) {
    error = Reason(path, errno == EWOULDBLOCK ? kInUse : std::strerror(errno));
    ::close(ch->fd_);
    // Here the reset keeps the destructor from draining and reconfiguring a port that another
    // program may be using.
    ch->fd_ = -1;
    return nullptr;
  }
  ioctl(ch->fd_, TIOCEXCL);
  tio = ch->saved_;
  // The outcome depends only on the port fields, which passed the same check above, so the result
  // needs no test.
  SetPortTermios(port, tio, error);
  // From here on a failed return leaves fd_ set, and the destructor restores saved_ and releases
  // the port.
  if (tcsetattr(ch->fd_, TCSANOW, &tio) != 0) {
    error = Reason(path, std::strerror(errno));
    return nullptr;
  }
  ch->seconds_per_byte_ = SecondsPerByte(tio);

  int lines = 0;
  ch->has_modem_lines_ = ioctl(ch->fd_, TIOCMGET, &lines) == 0;
  if (ch->has_modem_lines_) {
    int rts = TIOCM_RTS;
    // These requests clear or set only the bits in the mask, so DTR is left as it was.
    ioctl(ch->fd_, port.rts_suppressed ? TIOCMBIC : TIOCMBIS, &rts);
  }

  // The array order decides which name is reported when several lines have timed out together:
  // DCD, then CTS, then DSR.
  ch->waits_[0] = {TIOCM_CAR, TimeoutMs(port.cd_timeout), "DCD"};
  ch->waits_[1] = {TIOCM_CTS, TimeoutMs(port.cs_timeout), "CTS"};
  ch->waits_[2] = {TIOCM_DSR, TimeoutMs(port.ds_timeout), "DSR"};
  const long open_ms = TimeoutMs(port.open_timeout);
  if (open_ms > 0) {
    if (const char* down = ch->WaitForLines(open_ms)) {
      error = Reason(path, down) + " did not come up";
      return nullptr;
    }
  }
  return ch;
}

SerialChannel::~SerialChannel() {
  Close();
}

const char* SerialChannel::WaitForLines(long open_ms) const {
  if (!has_modem_lines_) return nullptr;
  const auto start = SteadyClock::now();
  for (;;) {
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return nullptr;
    const long waited = MsSince(start);
    bool all_up = true;
    for (const LineWait& w : waits_) {
      if (w.ms == 0 || (lines & w.line) != 0) continue;
      // All waits count from the same start, so they overlap instead of adding up. With CS1000 and
      // OP10000, CTS gets 10 s at the open but 1 s before a write.
      if (waited >= (open_ms > 0 ? open_ms : w.ms)) return w.name;
      all_up = false;
    }
    if (all_up) return nullptr;
    SleepMs(kLinePollMs);
  }
}

// -1 means the device gave no count: Write then assumes a full buffer, and Close stops draining at
// once.
long SerialChannel::QueuedOutput() const {
  int queued = 0;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return -1;
  return queued;
}

bool SerialChannel::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (bytes.empty()) return true;
  if (WaitForLines(0) != nullptr) return false;
  long queued = QueuedOutput();
  if (queued < 0) queued = 4096;  // unknown: a typical kernel buffer
  // One deadline covers the whole call, counted after the line wait. At 9600 baud with 10 bits a
  // byte, 100 bytes and an empty queue get 2 + 0.104 s.
  const double allowed =
      kWriteSlackSeconds +
      static_cast<double>(queued + static_cast<long>(bytes.size())) * seconds_per_byte_;
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(allowed));
  // The kernel may take the bytes in pieces. After a false return the first `done` bytes may
  // already be on their way, so repeating the whole call could send them twice.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
            .count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    // Capping each poll at 1000 ms keeps the value within int; the loop tests the deadline again
    // after each one.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  }
  return true;
}

long SerialChannel::Read(char* out, std::size_t max) {
  if (fd_ < 0) return -1;
  // A read of zero bytes would return 0, which the code below takes for a hang-up.
  if (max == 0) return 0;
  const ssize_t n = ::read(fd_, out, max);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;
}

void SerialChannel::Close() {
  if (fd_ < 0) return;
  const auto start = SteadyClock::now();
  while (QueuedOutput() > 0 && MsSince(start) < kCloseDrainSeconds * 1000) SleepMs(10);
  // This must follow the drain: TCSANOW takes effect at once, and a changed speed would garble
  // bytes still leaving.
  tcsetattr(fd_, TCSANOW, &saved_);
  // Exclusive mode is set on the terminal, so it is lifted while fd_ still reaches it; the flock
  // goes with the descriptor.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

std::vector<std::string> ListSerialDevices(const std::filesystem::path& dev) {
  namespace fs = std::filesystem;
  // ttyUSB2 before ttyUSB10: the text before the trailing digits, then their value.
  auto natural = [](const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
      std::size_t i = s.size();
      while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
      return std::make_pair(s.substr(0, i), s.substr(i));
    };
    auto [ha, da] = split(a);
    auto [hb, db] = split(b);
    if (ha != hb) return ha < hb;
    // Fewer digits sort first and equal lengths compare as text, so 2 comes before 10 and no run
    // of digits can overflow a number.
    if (da.size() != db.size()) return da.size() < db.size();
    return da < db;
  };
  auto scan = [](const fs::path& dir, const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code a missing directory gives an empty list instead of an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      for (const std::string& prefix : prefixes) {
        // exists follows symbolic links, so a by-id link whose target is gone is skipped.
        if (name.compare(0, prefix.size(), prefix) == 0 && fs::exists(it->path(), ec)) {
          found.push_back(it->path().string());
          break;
        }
      }
    }
    return found;
  };
  // The empty prefix matches every name in the directory.
  std::vector<std::string> devices = scan(dev / "serial/by-id", {""});
  std::sort(devices.begin(), devices.end(), natural);
  std::vector<std::string> ttys = scan(dev, {"ttyUSB", "ttyACM"});
  std::sort(ttys.begin(), ttys.end(), natural);
  for (std::string& t : ttys) {
    if (std::find(devices.begin(), devices.end(), t) == devices.end()) devices.push_back(t);
  }
  return devices;
}

}  // namespace core
