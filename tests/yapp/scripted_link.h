// A link for the sender's tests: it records what is written, hands out bytes
// the test queued (some only once virtual time reaches a moment), lets the
// test see each write as it happens and makes writes time out on demand.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "yapp/link.h"

namespace yapp_test {

class ScriptedLink final : public yapp::Link {
 public:
  explicit ScriptedLink(core::Clock& clock) : clock_(clock) {}
  bool SendLine(std::string_view text) override { return SendText(std::string(text) + "\r"); }
  bool SendText(std::string_view bytes) override {
    if (!open) return false;
    if (fail_writes > 0) {
      --fail_writes;
      return false;
    }
    written.append(bytes);
    if (on_write) on_write();
    return true;
  }
  bool RxPending() override {
    while (!timed.empty() && timed.begin()->first <= clock_.Now()) {
      incoming += timed.begin()->second;
      timed.erase(timed.begin());
    }
    return !incoming.empty();
  }
  std::string ReadChar() override {
    if (!RxPending()) return {};
    std::string c(1, incoming.front());
    incoming.erase(0, 1);
    return c;
  }
  void PutBack(std::string_view bytes) override { incoming.insert(0, bytes); }
  void ReturnToConverse() override {
    written += "<converse>";
    transparent = 0;
  }
  void EscapeTransparent() override { transparent = 0; }
  bool is_open() const override { return open; }
  int& TransparentOn() override { return transparent; }

  // Bytes that arrive once the clock reaches `at`.
  void ArriveAt(double at, const std::string& bytes) { timed.emplace(at, bytes); }

  std::string written;
  std::string incoming;
  std::multimap<double, std::string> timed;
  std::function<void()> on_write;
  bool open = true;
  int fail_writes = 0;  // the next writes that time out
  int transparent = 0;

 private:
  core::Clock& clock_;
};

}  // namespace yapp_test
