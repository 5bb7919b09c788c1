// The far end of a channel under test (a KISS TNC, an AGW server): it keeps
// what the channel wrote and hands it the bytes put in `to_read`; `gone`
// makes it fail as a peer that has dropped the connection does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/byte_channel.h"

namespace testing_support {

struct FarEnd final : core::ByteChannel {
  std::string written;
  std::string to_read;
  bool gone = false;
  bool closed = false;
  bool Write(std::string_view bytes) override {
    written.append(bytes);
    return !gone;
  }
  long Read(char* out, std::size_t max) override {
    if (to_read.empty()) return gone ? -1 : 0;
    const std::size_t n = std::min(max, to_read.size());
    to_read.copy(out, n);
    to_read.erase(0, n);
    return static_cast<long>(n);
  }
  void Close() override { closed = true; }
};

}  // namespace testing_support
