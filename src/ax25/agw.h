// The AGW protocol between a program and a software modem that runs AX.25
// itself (Direwolf, the sound-card modems): over TCP, every message is a
// header of 36 bytes and then its data.
//
//   byte 0       the radio port, 0 for the first
//   byte 4       the kind, a letter ('X' register a call, 'C' connect, ...)
//   byte 6       the PID
//   bytes 8-17   the call from, NUL-padded
//   bytes 18-27  the call to, NUL-padded
//   bytes 28-31  how many bytes of data follow, little-endian
//   the rest     zero
//
// The reader is fed the stream in pieces of any size and hands back each
// whole message. A header that cannot be one (its kind no letter, a call
// field not NUL-terminated, more data announced than any message carries)
// means the stream is out of step: nothing after it can be trusted, so the
// reader stops there and says why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ax25 {

inline constexpr std::size_t kAgwHeader = 36;
inline constexpr std::size_t kAgwCallField = 10;
// The longest data a server sends (a raw frame of 2 KB of information, a
// monitor text) with room to spare; Direwolf itself takes no more than 2122
// bytes of data in a message from its client.
inline constexpr std::size_t kAgwMaxData = 8192;

struct AgwMessage {
  int port = 0;
  char kind = 0;
  int pid = 0;
  std::string from;  // up to 9 characters
  std::string to;
  std::string data;
};

std::string AgwEncode(const AgwMessage& message);
// One whole message as the reader splits them; false when it is not one.
bool AgwDecode(std::string_view bytes, AgwMessage& out);

class AgwReader {
 public:
  // Appends each message completed by `bytes` to `out`, as its bytes. False
  // from the first header that is not one on; problem() then says what.
  bool Feed(std::string_view bytes, std::vector<std::string>& out);
  const std::string& problem() const { return problem_; }

 private:
  std::string pending_;
  std::string problem_;
};

// The 4-byte little-endian number at the start of `data` ('Y', 'y');
// -1 when it is shorter.
long AgwNumber(std::string_view data);
std::string AgwNumberBytes(unsigned long value);

}  // namespace ax25
