/*
 * Writes serial bytes and radio frames to a stdio stream as time-stamped text lines. Add gathers
 * bytes into a single waiting burst, and Flush writes and empties it; Frame flushes first, so the
 * lines stay in the order things happened. Since a pause is only noticed when something calls in,
 * an idle caller uses NextFlush to learn when to call Flush. With a null stream Add, Frame and
 * Flush do nothing.
 */
#include "sim/tool/transcript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace sim {
namespace {

constexpr double kQuiet = 0.1;        // a pause this long ends a burst
constexpr std::size_t kLongest = 96;  // bytes in one line at most

}  // namespace

std::string Transcript::Escape(std::string_view bytes) {
  std::string out;
  char hex[8];
  // Unsigned, so that byte E9 gives \xE9; a negative char would widen to FFFFFFE9.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string Transcript::Stamp(double t) {
  double day = std::fmod(t, 86400.0);
  // fmod keeps the sign of t: -1 becomes 86399, shown as 23:59:59.000.
  if (day < 0) day += 86400.0;
  // 86399.9996 rounds up to 86400000 ms; the remainder makes that 00:00:00.000, not 24:00:00.000.
  const long ms = std::lround(day * 1000) % 86400000;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%03ld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

void Transcript::Add(bool to_tnc, std::string_view bytes, double t) {
  if (!out_ || bytes.empty()) return;
  if (!pending_.empty() && (to_tnc != to_tnc_ || t - last_ >= kQuiet)) Flush(t, true);
  for (char c : bytes) {
    if (pending_.empty()) {
      first_ = t;
      to_tnc_ = to_tnc;
    }
    pending_ += c;
    last_ = t;
    // Tested after each byte, so 200 bytes without CR LF give two lines of 96 and leave 8 waiting.
    // A CR LF split over two calls still ends the line.
    if (pending_.size() >= kLongest || pending_.ends_with("\r\n")) Flush(t, true);
  }
}

void Transcript::Frame(bool sent, std::string_view text, double t) {
  if (!out_) return;
  Flush(t, true);
  std::fprintf(out_, "%s %s %s\n", Stamp(t).c_str(), sent ? "=>" : "<=", Escape(text).c_str());
  std::fflush(out_);
}

void Transcript::Flush(double t, bool all) {
  if (!out_ || pending_.empty()) return;
  if (!all && t - last_ < kQuiet) return;
  std::fprintf(out_, "%s %c %s\n", Stamp(first_).c_str(), to_tnc_ ? '>' : '<',
               Escape(pending_).c_str());
  std::fflush(out_);
  pending_.clear();
}

double Transcript::NextFlush() const {
  return pending_.empty() ? -1 : last_ + kQuiet;
}

std::FILE* OpenTranscript(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // An old file keeps its access bits through the open.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)) {
    // Taken before close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace sim
