// What the TNC sends, read straight from the program's TNC link while virtual
// time passes, as a test that plays the terminal's part reads it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/clock.h"
#include "core/tnc_link.h"

namespace scenario_tests {

class TncReader {
 public:
  TncReader(core::TncLink& tnc, core::VirtualClock& clock) : tnc_(tnc), clock_(clock) {}

  // What came since the last match up to and including `text`, waiting up
  // to `seconds` of virtual time for it; `each` sees every byte as it is read.
  std::string Until(const std::string& text, double seconds = 60,
                    const std::function<void(char)>& each = {}) {
    const double end = clock_.Now() + seconds;
    for (;;) {
      while (tnc_.RxPending()) {
        const std::string c = tnc_.ReadChar();
        received_ += c;
        if (each) each(c[0]);
      }
      const auto at = received_.find(text, read_);
      if (at != std::string::npos) {
        std::string part = received_.substr(read_, at + text.size() - read_);
        read_ = at + text.size();
        return part;
      }
      if (clock_.Now() >= end) break;
      clock_.Advance(0.01);
    }
    ADD_FAILURE() << "never saw \"" << text << "\"; got:\n" << received_.substr(read_);
    return {};
  }

 private:
  core::TncLink& tnc_;
  core::VirtualClock& clock_;
  std::string received_;
  std::size_t read_ = 0;
};

}  // namespace scenario_tests
