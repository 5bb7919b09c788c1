// KISS framing between the program and a TNC: every frame is FEND, a type
// byte (port in the high nibble, command in the low one), the payload with
// FEND and FESC escaped, and FEND.
//
// The decoder is fed bytes in batches of any size and hands back each whole
// frame; it drops a frame with a bad escape (an FESC followed by anything but
// TFEND or TFESC, an FESC right before the closing FEND) or one grown past
// kMaxKissPayload, counts what it dropped, and starts afresh at the next FEND.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ax25 {

inline constexpr char kFend = static_cast<char>(0xC0);
inline constexpr char kFesc = static_cast<char>(0xDB);
inline constexpr char kTfend = static_cast<char>(0xDC);
inline constexpr char kTfesc = static_cast<char>(0xDD);

enum class KissCommand : std::uint8_t {
  kData = 0,
  kTxDelay = 1,      // units of 10 ms
  kPersistence = 2,  // p * 256 - 1
  kSlotTime = 3,     // units of 10 ms
  kTxTail = 4,
  kFullDuplex = 5,
};

// Room for the longest AX.25 frame and then some, so that a frame a little too
// long still reaches the link and is answered; anything longer is noise.
inline constexpr std::size_t kMaxKissPayload = 4096;

std::string KissFrame(KissCommand command, std::string_view payload, int port = 0);
inline std::string KissData(std::string_view frame, int port = 0) {
  return KissFrame(KissCommand::kData, frame, port);
}
std::string KissParameter(KissCommand command, std::uint8_t value, int port = 0);

struct KissReceived {
  int port = 0;
  int command = 0;  // a KissCommand for data; the raw low nibble otherwise
  std::string payload;
};

class KissDecoder {
 public:
  // Appends each frame completed by `bytes` to `out`.
  void Feed(std::string_view bytes, std::vector<KissReceived>& out);
  // Frames dropped for a bad escape or their length.
  std::size_t dropped() const { return dropped_; }

 private:
  void End(std::vector<KissReceived>& out);

  std::string frame_;  // the type byte and the payload so far, unescaped
  bool escape_ = false;
  bool bad_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace ax25
