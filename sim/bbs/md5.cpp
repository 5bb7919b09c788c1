/*
 * Computes an MD5 digest in memory and returns it as hex text. Md5HexDigest runs Block over each
 * whole 64-byte piece of the input, then over a padded tail of one or two blocks. Block updates
 * the four-word state in place, so blocks must go in input order. Words are put together and taken
 * apart by shifts, which keeps the result independent of the host's byte order.
 */
#include "sim/bbs/md5.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace sim {
namespace {

std::uint32_t RotateLeft(std::uint32_t v, int n) {
  // n must stay between 1 and 31, since a shift by 32 is undefined; kShift holds 4 to 23.
  return (v << n) | (v >> (32 - n));
}

// K[i] is the integer part of 2^32 * |sin(i + 1)|.
const std::array<std::uint32_t, 64>& SineTable() {
  static const std::array<std::uint32_t, 64> table = [] {
    std::array<std::uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i)
      t[i] = static_cast<std::uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return t;
  }();
  return table;
}

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void Block(std::array<std::uint32_t, 4>& h, const std::uint8_t* p) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) |
           (static_cast<std::uint32_t>(p[4 * i + 3]) << 24);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
  const auto& k = SineTable();
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // g picks the message word of this step: step 17 takes word (5 * 17 + 1) % 16 = 6.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const std::uint32_t next = b + RotateLeft(a + f + k[i] + m[g], kShift[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
}

}  // namespace

std::string Md5HexDigest(std::string_view text) {
  std::array<std::uint32_t, 4> h = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::size_t pos = 0;
  for (; pos + 64 <= text.size(); pos += 64)
    Block(h, reinterpret_cast<const std::uint8_t*>(text.data() + pos));
  // The tail, a 0x80 byte, zeros, and the length in bits (little-endian).
  std::uint8_t tail[128] = {};
  const std::size_t rest = text.size() - pos;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = static_cast<std::uint8_t>(text[pos + i]);
  // rest < 64 always; the bound also tells the optimiser so.
  tail[rest & 63] = 0x80;
  // The 0x80 byte and the length need 9 bytes, so a rest of 55 still fits one block (55 + 9 = 64),
  // while 56 needs a second.
  const std::size_t tail_size = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tail_size - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t off = 0; off < tail_size; off += 64) Block(h, tail + off);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint32_t word : h)
    for (int i = 0; i < 4; ++i) {
      // The low byte of each word comes first, its high digit before its low one.
      const auto byte = static_cast<std::uint8_t>(word >> (8 * i));
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  return out;
}

}  // namespace sim
