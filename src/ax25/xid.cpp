/*
 * Builds and reads the information field of an XID frame. EncodeXid gathers the parameters into a
 * group through Put first, because the four-byte header in front carries the group's size.
 * ParseXid walks the same layout, cutting one parameter at a time off the front, and sets only
 * fields whose parameter it meets. The encoder writes classes and optional functions even when
 * their fields are unset, so an empty XidParams comes back from the parser with explicit false
 * values there.
 */
#include "ax25/xid.h"

#include <cstdint>

namespace ax25 {
namespace {

constexpr std::uint8_t kFormat = 0x82;
constexpr std::uint8_t kGroup = 0x80;

constexpr std::uint8_t kClasses = 2;
constexpr std::uint8_t kOptional = 3;
constexpr std::uint8_t kInfoLength = 6;
constexpr std::uint8_t kWindow = 8;
constexpr std::uint8_t kAckTimer = 9;
constexpr std::uint8_t kRetries = 10;

constexpr std::uint32_t kBalanced = 0x0100;
constexpr std::uint32_t kHalfDuplex = 0x2000;
constexpr std::uint32_t kFullDuplex = 0x4000;

// The bits as the stacks on the air lay them out.
constexpr std::uint32_t kRej = 0x020000;
constexpr std::uint32_t kSrej = 0x040000;
constexpr std::uint32_t kMultiSrej = 0x000020;
constexpr std::uint32_t kExtendedAddress = 0x800000;
constexpr std::uint32_t kModulo8 = 0x000400;
constexpr std::uint32_t kModulo128 = 0x000800;
constexpr std::uint32_t kTest = 0x002000;
constexpr std::uint32_t kFcs16 = 0x008000;
constexpr std::uint32_t kSynchronous = 0x000002;

// Bits of `value` above `bytes` bytes are dropped, so the caller picks a width that holds it:
// 0x2100 in 2 bytes goes out as 21 00.
void Put(std::string& out, std::uint8_t id, std::uint32_t value, int bytes) {
  out += static_cast<char>(id);
  out += static_cast<char>(bytes);
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeXid(const XidParams& p, bool command) {
  std::string group;
  Put(group, kClasses, kBalanced | (p.full_duplex.value_or(false) ? kFullDuplex : kHalfDuplex), 2);
  std::uint32_t optional = kExtendedAddress | kTest | kFcs16 | kSynchronous;
  const bool srej = p.srej.value_or(false);
  // With SREJ at modulo 8 a command carries 0x86A402, a response 0x84A402, without the REJ bit.
  if (command)
    optional |= kRej | (srej ? kSrej : 0);
  else
    optional |= srej ? kSrej : kRej;
  optional |= p.modulo128.value_or(false) ? kModulo128 : kModulo8;
  Put(group, kOptional, optional, 3);
  // Sent in bits: 256 bytes become 2048, or 08 00. Two bytes hold at most 8191 * 8.
  if (p.info_bytes) Put(group, kInfoLength, static_cast<std::uint32_t>(*p.info_bytes) * 8, 2);
  if (p.window) Put(group, kWindow, static_cast<std::uint32_t>(*p.window), 1);
  if (p.ack_ms) Put(group, kAckTimer, static_cast<std::uint32_t>(*p.ack_ms), 2);
  if (p.retries) Put(group, kRetries, static_cast<std::uint32_t>(*p.retries), 1);
  std::string out;
  out += static_cast<char>(kFormat);
  out += static_cast<char>(kGroup);
  out += static_cast<char>((group.size() >> 8) & 0xFF);
  out += static_cast<char>(group.size() & 0xFF);
  return out + group;
}

bool ParseXid(std::string_view info, XidParams& out) {
  // Cleared first so nothing from an earlier frame survives; after a false return it may hold the
  // parameters read before the bad one.
  out = XidParams{};
  if (info.empty()) return true;
  if (info.size() < 4 || static_cast<std::uint8_t>(info[0]) != kFormat ||
      static_cast<std::uint8_t>(info[1]) != kGroup)
    return false;
  const std::size_t length = (static_cast<std::size_t>(static_cast<std::uint8_t>(info[2])) << 8) |
                             static_cast<std::uint8_t>(info[3]);
  // A shorter group is accepted, and the bytes after it are ignored.
  if (length > info.size() - 4) return false;
  std::string_view group = info.substr(4, length);
  while (!group.empty()) {
    if (group.size() < 2) return false;
    const auto id = static_cast<std::uint8_t>(group[0]);
    const auto bytes = static_cast<std::size_t>(static_cast<std::uint8_t>(group[1]));
    // The size check above keeps this subtraction from wrapping; four bytes are all that `v` can
    // hold.
    if (bytes < 1 || bytes > 4 || bytes > group.size() - 2) return false;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(group[2 + i]);
    group.remove_prefix(2 + bytes);
    switch (id) {
      case kClasses:
        // Both or neither duplex bit: taken as half duplex, the safe choice.
        out.full_duplex = (v & kFullDuplex) && !(v & kHalfDuplex);
        break;
      case kOptional:
        out.srej = (v & (kSrej | kMultiSrej)) != 0;
        // Both modulo bits set means 8; with neither, the field stays as it was.
        if ((v & kModulo128) && !(v & kModulo8))
          out.modulo128 = true;
        else if (v & kModulo8)
          out.modulo128 = false;
        break;
      case kInfoLength:
        out.info_bytes = static_cast<int>(v / 8);
        break;
      case kWindow:
        out.window = static_cast<int>(v);
        break;
      case kAckTimer:
        out.ack_ms = static_cast<int>(v);
        break;
      case kRetries:
        out.retries = static_cast<int>(v);
        break;
      default:
        break;  // a parameter we do not use
    }
  }
  return true;
}

}  // namespace ax25
