/*
 * Builds YAPP frames as byte strings and formats the numbers in them; only EnterTransparentMode
 * sends anything itself. The builders take their leading bytes from core::YappFrames, so
 * InitYappFrames has to fill it first. A frame's length travels in one byte, hence the limits on
 * header, reason and block sizes.
 */
#include "yapp/frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/control_chars.h"

namespace yapp {
namespace {

// With the 4 that HeaderFrame adds to its count this makes 255, the most a length byte holds.
constexpr std::size_t kMaxHeaderText = 251;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace

void InitYappFrames(core::YappFrames& f) {
  f.YappRR = Bytes({6, 1});
  f.YappRF = Bytes({6, 2});
  f.YappAF = Bytes({6, 3});
  f.YappAT = Bytes({6, 4});
  f.YappSI = Bytes({5, 1});
  f.YappHD = Bytes({1});
  f.YappDT = Bytes({2});
  f.YappEF = Bytes({3, 1});
  f.YappET = Bytes({4, 1});
  f.YappCN = Bytes({24});
  f.YappRE = Bytes({21});
  f.YappRFChecksum = Bytes({6, 6});
}

std::string Digits(std::int64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  return buf;
}

std::int64_t RateOf(std::int64_t bytes, double seconds) {
  // Written as a negation so that a NaN also gives 0.
  if (!(seconds >= kMinRateSeconds)) return 0;
  return static_cast<std::int64_t>(std::floor(static_cast<double>(bytes) / seconds));
}

std::string RateText(std::int64_t bytes_per_second) {
  return bytes_per_second > 0 ? Digits(bytes_per_second) : std::string();
}

std::string NumberText(std::int64_t value) {
  return value < 0 ? Digits(value) : " " + Digits(value);
}

std::string ResumeFrame(const core::YappFrames& f, std::int64_t offset, bool checksums) {
  // The zeros are added as characters because a C string literal would end at them. Offset 512
  // with checksums gives a length of 9: 2 for "R", 5 for " 512" and 2 for "C", each with its zero.
  std::string body = std::string("R") + '\0' + NumberText(offset) + '\0';
  if (checksums) body += std::string("C") + '\0';
  return f.YappRE + static_cast<char>(body.size()) + body;
}

std::string CancelFrame(const core::YappFrames& f, std::string_view reason) {
  reason = reason.substr(0, 255);
  return f.YappCN + static_cast<char>(reason.size()) + std::string(reason);
}

std::optional<std::string> HeaderFrame(const core::YappFrames& f, std::string_view name,
                                       std::int64_t size) {
  const std::string size_text = Digits(size);
  if (name.size() + size_text.size() > kMaxHeaderText) return std::nullopt;
  const auto n = static_cast<char>(name.size() + size_text.size() + 4);
  return f.YappHD + n + std::string(name) + '\0' + size_text + '\0';
}

std::optional<std::string> DatedHeaderFrame(const core::YappFrames& f, std::string_view name,
                                            std::int64_t size, std::uint32_t stamp) {
  char date[9];
  std::snprintf(date, sizeof date, "%08X", static_cast<unsigned>(stamp));
  const std::string body = std::string(name) + '\0' + Digits(size) + '\0' + date + '\0';
  // Three zeros and the date take 11 bytes, leaving 244 for name and size digits.
  if (body.size() > 255) return std::nullopt;
  return f.YappHD + static_cast<char>(body.size()) + body;
}

std::uint32_t DosStamp(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The year has 7 bits, so it is held to 1980 through 2107. As UTC, 1 March 2024 12:30:10 packs
  // to 0x586163C5.
  const int year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
  const auto date = static_cast<std::uint32_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return date << 16 | time;
}

int Checksum(std::string_view data) {
  unsigned sum = 0;
  // Bytes count as 0 to 255: 200 and 100 add up to 300, giving 44.
  for (unsigned char b : data) sum += b;
  return static_cast<int>(sum & 0xFF);
}

std::string DataFrame(const core::YappFrames& f, std::string_view data) {
  return f.YappDT + static_cast<char>(data.size() & 0xff) + std::string(data);
}

int NextBlockLength(std::int64_t remaining) {
  // A file of 600 bytes goes out as 256, 256 and 88.
  return static_cast<int>(std::clamp<std::int64_t>(remaining, 0, 256));
}

void EnterTransparentMode(Link& link, core::Clock& clock) {
  link.SendText(std::string(1, core::kCtrlC));
  core::PauseSeconds(clock, 1.0);
  link.SendLine("trans");
  core::PauseSeconds(clock, 1.0);
  // Set last, once the command has gone out and the second pause is over.
  link.TransparentOn() = 1;
}

}  // namespace yapp
