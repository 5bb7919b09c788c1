// AX.25 frames as a KISS TNC passes them: the address field, the control
// field, the PID where one belongs and the information field; no flags and no
// FCS (the TNC's modem adds and checks those). The control field of I and S
// frames is one byte on a link that runs modulo 8 and two bytes on one that
// runs modulo 128 (SABME); nothing in the frame tells which, so the parser is
// told. U frames have one byte either way.
//
// ParseFrame accepts exactly what EncodeFrame can make and refuses the rest
// with a reason; it never reads past the bytes it is given. A frame refused
// for its control field or its length still has its addresses, type and P/F
// filled in where they could be read, so the link it belongs to can answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/address.h"

namespace ax25 {

inline constexpr std::size_t kMaxDigipeaters = 8;
// The longest information field taken or sent: other stacks send up to 2048
// bytes (our own I frames stay within PACLEN, at most 256).
inline constexpr std::size_t kMaxInfo = 2048;
// The longest frame: ten addresses, control, PID and kMaxInfo.
inline constexpr std::size_t kMaxFrameBytes = 10 * 7 + 2 + kMaxInfo;
inline constexpr std::uint8_t kPidNoLayer3 = 0xF0;

enum class FrameType {
  kI,
  // supervisory
  kRR,
  kRNR,
  kREJ,
  kSREJ,
  // unnumbered
  kSABM,
  kSABME,
  kDISC,
  kDM,
  kUA,
  kFRMR,
  kUI,
  kXID,
  kTEST,
};

struct Frame {
  Address dest;
  Address src;
  std::vector<Address> digis;  // flag: has been repeated
  bool command = true;         // from the C bits of dest and src
  FrameType type = FrameType::kUI;
  bool poll = false;                // P in a command, F in a response
  bool modulo128 = false;           // I and S frames: two control bytes, N(S)/N(R) 0..127
  int ns = 0;                       // I frames
  int nr = 0;                       // I and S frames
  std::uint8_t pid = kPidNoLayer3;  // I and UI frames
  std::string info;                 // I, UI, FRMR, XID and TEST frames

  // Every digipeater on the path has repeated it (true without any).
  bool Repeated() const;
};

enum class ParseResult {
  kOk,
  kTruncated,   // shorter than its address and control field say
  kTooLong,     // information over kMaxInfo
  kBadAddress,  // a callsign that is not one, or more than 8 digipeaters
  kBadControl,  // a control field no frame has, or a field after an S or U frame that takes none
};

// `modulo128`: the frame belongs to a link that runs modulo 128. One who does
// not know the link (a monitor) parses modulo 8.
ParseResult ParseFrame(std::string_view bytes, Frame& out, bool modulo128 = false);

// Parses the frames heard on a channel between any stations, each link's in
// the modulo its last SABM or SABME set (for a tap, a transcript or a monitor,
// which have no link of their own to ask). It remembers the last 64 links.
class HeardParser {
 public:
  ParseResult Parse(std::string_view bytes, Frame& out);

 private:
  std::vector<std::string> extended_;  // the links that run modulo 128, oldest first
};

// The frame's bytes; empty when it cannot be sent (a bad callsign, more than
// 8 digipeaters, information over kMaxInfo).
std::string EncodeFrame(const Frame& frame);

// The frame's path as a TNC shows it: "N0SKY>N0BBS-1,RELAY*" (for logs and tests).
std::string Describe(const Frame& frame);

}  // namespace ax25
