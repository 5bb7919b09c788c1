/*
 * Builds and parses single YAPP frames on plain strings, without state of its own, for both
 * transfer directions.
 */
#include "sim/bbs/bbs_yapp_frames.h"

namespace sim {

std::string CancelFrame(std::string_view text) {
  // Cut first, so that the length fits its single byte.
  text = text.substr(0, 255);
  return std::string(1, static_cast<char>(kCan)) + static_cast<char>(text.size()) +
         std::string(text);
}

std::string DataFrame(std::string_view bytes, bool checksum) {
  std::string frame;
  frame += static_cast<char>(kStx);
  frame += static_cast<char>(bytes.size() & 0xFF);
  frame += bytes;
  if (checksum) {
    unsigned sum = 0;
    for (unsigned char b : bytes) sum += b;
    frame += static_cast<char>(sum & 0xFF);
  }
  return frame;
}

// The length byte is read as unsigned and does not count the two bytes before the body: 24, 3,
// "abc" is cut as five bytes.
bool TakeCounted(std::string& in, std::string& body) {
  if (in.size() < 2) return false;
  const std::size_t length = static_cast<unsigned char>(in[1]);
  if (in.size() < 2 + length) return false;
  body = in.substr(2, length);
  in.erase(0, 2 + length);
  return true;
}

// "R" 0 " 512" 0 "C" 0 gives offset 512 with checksums; without the "C" part the checksums are
// off.
bool ParseResume(std::string_view body, std::size_t& offset, bool& checksums) {
  if (body.size() < 2 || body[0] != 'R' || body[1] != '\0') return false;
  std::size_t pos = 2;
  while (pos < body.size() && body[pos] == ' ') ++pos;
  std::size_t value = 0;
  bool digits = false;
  for (; pos < body.size() && body[pos] >= '0' && body[pos] <= '9'; ++pos) {
    // From 2^40 on further digits are passed over, so a long run cannot overflow the value.
    if (value < (std::size_t{1} << 40))
      value = value * 10 + static_cast<std::size_t>(body[pos] - '0');
    digits = true;
  }
  if (!digits) return false;
  offset = value;
  checksums = body.substr(pos).starts_with(std::string_view("\0C\0", 3));
  return true;
}

}  // namespace sim
