// YAPP frames byte by byte, with the FBB extensions (resume RE and the two
// refusal texts), and the switch of the TNC into transparent mode.
//
// Frames written with a line end go out through Link::SendLine (one CR
// follows), the others through SendText. Numbers inside frames are decimal
// digits of exact 64-bit values.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/yapp_shared.h"
#include "yapp/link.h"

namespace yapp {

// Fills the shared constants: RR 6 1, RF 6 2, AF 6 3, AT 6 4, SI 5 1, HD 1,
// DT 2, EF 3 1, ET 4 1, CN 24, RE 21.
void InitYappFrames(core::YappFrames& frames);

// A count as the transfer windows show it: digits alone ("512").
std::string Digits(std::int64_t value);
// A count as the standard conversion writes it: a blank before a value that
// is not negative (" 512").
std::string NumberText(std::int64_t value);

// A rate over a shorter time says nothing of the line: a few blocks that
// waited in a buffer would give many times its speed.
inline constexpr double kMinRateSeconds = 1.0;
// Bytes a second over `seconds` of the clock, with their fraction; 0 while
// fewer than kMinRateSeconds have passed.
std::int64_t RateOf(std::int64_t bytes, double seconds);
// A rate as the transfer windows show it: digits, blank while there is none.
std::string RateText(std::int64_t bytes_per_second);

inline constexpr std::string_view kAlreadyReceived = "Already Received";
inline constexpr std::string_view kMoreLargeFile = "Have a more large file";

// RE: 21, n, "R", 0, NumberText(offset), 0, and "C", 0 when the blocks are
// to carry checksums (YAPPC), where n counts everything after itself. Sent
// without line end.
std::string ResumeFrame(const core::YappFrames& f, std::int64_t offset, bool checksums = false);
// CN: 24, the length of `reason` (at most 255 bytes are kept), `reason`.
// Sent as a line.
std::string CancelFrame(const core::YappFrames& f, std::string_view reason);
// HD: 1, n, name, 0, size digits, 0, with n = name + size + 4 (two more than
// the bytes from the name to the second 0; the sender's two CRs make up the
// difference). Nothing when name and size text together exceed 251 bytes.
std::optional<std::string> HeaderFrame(const core::YappFrames& f, std::string_view name,
                                       std::int64_t size);
// HD with a date field: 1, n, name, 0, size digits, 0, `stamp` in 8 hex
// digits, 0, with n counting exactly the bytes after it. A date field of 4
// or more hex digits makes an FBB BBS offer YAPPC (it answers 6, 6). Nothing
// when the header is too long for its length byte.
std::optional<std::string> DatedHeaderFrame(const core::YappFrames& f, std::string_view name,
                                            std::int64_t size, std::uint32_t stamp);
// A time as the DOS directory packs it: date in the high 16 bits (years
// since 1980, month, day), time in the low 16 (hours, minutes, seconds / 2).
std::uint32_t DosStamp(std::time_t t);
// YAPPC's checksum of a block: the sum of its bytes modulo 256.
int Checksum(std::string_view data);

// DT: 2, the length (0 stands for 256), the bytes; `data` holds 1 to 256.
std::string DataFrame(const core::YappFrames& f, std::string_view data);
// The length of the next block of a file with `remaining` bytes still to
// send: 256, or the rest; 0 when nothing is left (EF follows directly).
int NextBlockLength(std::int64_t remaining);

// Converse to transparent mode: byte 3, 1 s, "trans" and CR, 1 s, then
// TransparentOn = 1.
void EnterTransparentMode(Link& link, core::Clock& clock);

}  // namespace yapp
