// A link for the engines' tests: records what is sent, with the virtual time
// of each write, and hands out bytes the test has queued.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/clock.h"
#include "yapp/link.h"

namespace yapp_test {

// Stands in for the line: output is accepted and logged, input is one queue the test fills at the
// back and the engine drains from the front. Bytes builds binary frames, keeping a 0 that would
// end a C string.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class FakeLink final : public yapp::Link {
 public:
  explicit FakeLink(const core::Clock& clock) : clock_(clock) {}

  // Goes through SendText, so text and CR form one entry in writes.
  bool SendLine(std::string_view text) override { return SendText(std::string(text) + '\r'); }
  bool SendText(std::string_view bytes) override {
    sent += bytes;
    writes.push_back({clock_.Now(), std::string(bytes)});
    return true;
  }
  bool RxPending() override { return !incoming.empty(); }
  // An empty string means nothing waits; a queued 0 byte still returns as a string of length one.
  std::string ReadChar() override {
    if (incoming.empty()) return {};
    std::string c(1, incoming.front());
    incoming.pop_front();
    return c;
  }
  // Goes in front in its own order: "ab" put back before "c" reads a, b, c.
  void PutBack(std::string_view bytes) override {
    incoming.insert(incoming.begin(), bytes.begin(), bytes.end());
  }
  void ReturnToConverse() override {
    ++returns_to_converse;
    transparent = 0;
  }
  void EscapeTransparent() override { transparent = 0; }
  int& TransparentOn() override { return transparent; }

  void Queue(std::string_view bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
  }

  struct Write {
    double at;
    std::string bytes;
  };
  std::string sent;
  std::vector<Write> writes;
  std::deque<char> incoming;
  int transparent = 0;
  int returns_to_converse = 0;

 private:
  // Held by reference, so the clock must outlive the link.
  const core::Clock& clock_;
};

}  // namespace yapp_test
