// A bidirectional byte stream to a TNC: a serial port, a TCP connection or the
// simulated station. Bytes pass unchanged in both directions.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  // Writes all of `bytes`. False when the write failed or timed out; the
  // caller decides what follows.
  virtual bool Write(std::string_view bytes) = 0;
  // Copies up to `max` received bytes into `out` without blocking; returns how
  // many (0 when none wait), or -1 when the channel has failed.
  virtual long Read(char* out, std::size_t max) = 0;
  virtual void Close() = 0;
  // A channel that carries the connection itself (a TNC inside the program)
  // can say when it holds enough: a sender then goes at the link's pace
  // instead of pausing blindly, as it must for a TNC whose buffer it cannot see.
  virtual bool Paced() const { return false; }
  virtual bool CanTakeMore() { return true; }
};

struct PortSettings;

// Opens a channel from the port settings; on failure returns null and sets
// `error` to a short reason.
using ChannelFactory =
    std::function<std::unique_ptr<ByteChannel>(const PortSettings&, std::string& error)>;

}  // namespace core
