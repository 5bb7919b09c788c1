#include "yapp/frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/control_chars.h"

namespace yapp {
namespace {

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
}

std::string Digits(std::int64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  return buf;
}

std::int64_t RateOf(std::int64_t bytes, double seconds) {
  if (!(seconds >= kMinRateSeconds)) return 0;
  return static_cast<std::int64_t>(std::floor(static_cast<double>(bytes) / seconds));
}

std::string RateText(std::int64_t bytes_per_second) {
  return bytes_per_second > 0 ? Digits(bytes_per_second) : std::string();
}

std::string NumberText(std::int64_t value) {
  return value < 0 ? Digits(value) : " " + Digits(value);
}

std::string ResumeFrame(const core::YappFrames& f, std::int64_t offset) {
  const std::string body = std::string("R") + '\0' + NumberText(offset) + '\0';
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

std::string DataFrame(const core::YappFrames& f, std::string_view data) {
  return f.YappDT + static_cast<char>(data.size() & 0xff) + std::string(data);
}

int NextBlockLength(std::int64_t remaining) {
  return static_cast<int>(std::clamp<std::int64_t>(remaining, 0, 256));
}

void EnterTransparentMode(Link& link, core::Clock& clock) {
  link.SendText(std::string(1, core::kCtrlC));
  core::PauseSeconds(clock, 1.0);
  link.SendLine("trans");
  core::PauseSeconds(clock, 1.0);
  link.TransparentOn() = 1;
}

}  // namespace yapp
