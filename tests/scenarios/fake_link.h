// A TNC link and a transfer window that exist only for a test: the link
// records what is written and hands out bytes the test queued, possibly once
// virtual time reaches a moment; the view keeps what was shown.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "yapp/link.h"
#include "yapp/transfer_view.h"

namespace transfer_test {

class FakeLink final : public yapp::Link {
 public:
  explicit FakeLink(core::Clock& clock) : clock_(clock) {}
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
  void ReturnToConverse() override {
    written += "<converse>";
    transparent = 0;
  }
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

class FakeView final : public yapp::TransferView {
 public:
  void Status(std::string_view text) override { statuses.emplace_back(text); }
  void PrintBytes(int row, int, std::string_view text) override { bytes[row] = text; }
  void PrintTime(int row, int, std::string_view text) override { times[row] = text; }
  void ShowBar(int filled) override { bar = filled; }
  void DisableStart() override { start_disabled = true; }
  void Beep() override { ++beeps; }
  void Ended(bool may_stay) override {
    ++ended;
    ended_may_stay = may_stay;
  }

  std::vector<std::string> statuses;
  std::map<int, std::string> bytes;
  std::map<int, std::string> times;
  int bar = -1;
  bool start_disabled = false;
  int beeps = 0;
  int ended = 0;
  bool ended_may_stay = false;
};

}  // namespace transfer_test
