// YAPP frames as the BBS writes and reads them, with the FBB additions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

inline constexpr unsigned char kSoh = 1;   // header HD
inline constexpr unsigned char kStx = 2;   // data block DT
inline constexpr unsigned char kEtx = 3;   // EF is 3, 1
inline constexpr unsigned char kEot = 4;   // ET is 4, 1
inline constexpr unsigned char kEnq = 5;   // SI is 5, 1
inline constexpr unsigned char kAck = 6;   // RR, RF, AF, AT, CA, RF with checksums
inline constexpr unsigned char kNak = 21;  // FBB resume RE
inline constexpr unsigned char kCan = 24;  // cancel CN

inline const std::string kSI = "\x05\x01";
inline const std::string kRR = "\x06\x01";
inline const std::string kRF = "\x06\x02";
inline const std::string kAF = "\x06\x03";
inline const std::string kAT = "\x06\x04";
inline const std::string kCA = "\x06\x05";
inline const std::string kRFChecksum = "\x06\x06";
inline const std::string kEF = "\x03\x01";
inline const std::string kET = "\x04\x01";
// What FBB sends when it gives up a transfer.
inline const std::string kAbort =
    "\x18\x06"
    "Abort\r";
inline constexpr char kXoff = 19;
inline constexpr char kXon = 17;

// CN: 24, the text's length, the text (at most 255 bytes of it).
std::string CancelFrame(std::string_view text);
// DT: 2, the length (0 for 256), the bytes, and with `checksum` their sum
// modulo 256.
std::string DataFrame(std::string_view bytes, bool checksum);
// A frame of a start byte, a length byte and that many bytes, at the front of
// `in`: its body, and the frame cut away. False (nothing cut) while incomplete.
bool TakeCounted(std::string& in, std::string& body);
// The body of RE: "R", 0, the offset in digits (a leading blank allowed), 0,
// and optionally "C", 0 for checksummed blocks.
bool ParseResume(std::string_view body, std::size_t& offset, bool& checksums);

}  // namespace sim
