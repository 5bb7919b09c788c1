// The terminal on a fake TNC: bytes put into the port arrive at the next
// tick; cues played and what went to the TNC are recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/sound.h"
#include "core/text.h"
#include "support/fake_sound.h"
#include "window_fixture.h"

namespace window_tests {

class TerminalTest : public WindowTest {
 protected:
  TerminalTest() {
    app_.sound = std::make_unique<testing_support::RecordingSound>(sound_, clock_);
    ports_->now = [this] { return clock_.Now(); };
  }

  // The terminal on a port that opens.
  void Open() {
    StartTerminal();
    ASSERT_EQ(app_.tnc.ComOpenFailed, 0);
  }
  // The TNC sends `bytes`; the receive timer's next tick (within a PC clock
  // tick while the line was quiet) takes them.
  void Receive(std::string_view bytes) {
    ports_->incoming.append(bytes);
    driver_.Wait(0.06);
  }
  // Row `row` of the receive area without its trailing blanks.
  std::string Row(int row) { return core::TrimRight(driver_.PictureRow("Skterm", "AreaRX", row)); }
  // The ring slot `back` slots before the one being filled.
  std::string Slot(int back) {
    int slot = app_.LineBufferPos - back;
    if (slot < 1) slot += app_.LineBufferLast;
    return app_.LineBuffer[static_cast<std::size_t>(slot)];
  }
  int Colour(const char* control) { return ui_.form("Skterm").control(control).back_color(); }
  // Types a line into the typing line and presses Enter.
  void TypeLine(std::string_view text) {
    ASSERT_TRUE(driver_.Type("Skterm", "AreaTX", std::string(text) + "\r"));
    driver_.Tick();
  }
  void Key(int code, int shift = 0) {
    ASSERT_TRUE(driver_.PressKey("Skterm", "AreaTX", code, shift));
    driver_.Tick();
  }
  std::string Sent() {
    std::string s = ports_->sent;
    ports_->sent.clear();
    return s;
  }

  // The cues played so far, by kind.
  std::vector<std::string> Cues() const {
    std::vector<std::string> kinds;
    for (const auto& tune : sound_->tunes) {
      std::string kind = "?";
      for (const char* k : {"C", "D", "CONTROLG"}) {
        const auto known = core::CueTune(k);
        if (std::equal(tune.begin(), tune.end(), known.begin(), known.end(),
                       [](const auto& a, const auto& b) {
                         return a.frequency == b.frequency && a.sound_seconds == b.sound_seconds;
                       }))
          kind = k;
      }
      kinds.push_back(kind);
    }
    return kinds;
  }

  std::shared_ptr<testing_support::SoundLog> sound_ = std::make_shared<testing_support::SoundLog>();
};

}  // namespace window_tests
