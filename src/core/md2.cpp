/*
 * Computes the digest with a 48-byte state and a running 16-byte checksum. Md2HexDigest feeds
 * Block the whole 16-byte blocks of the text, then one padded block, then the checksum gathered so
 * far; the order matters, since each block works on the state the last one left. The first 16
 * bytes of the state are the digest, written out as hexadecimal.
 */
#include "core/md2.h"

#include <array>
#include <cstdint>

namespace core {
namespace {

// RFC 1319's permutation of 0..255, built from the digits of pi.
constexpr std::array<std::uint8_t, 256> kPiSubst = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,
    243, 192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212,
    224, 22,  103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160,
    251, 245, 142, 187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137,
    11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151,
    3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184,
    56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100,
    113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246,
    28,  70,  97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249,
    206, 186, 197, 234, 38,  44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129,
    77,  82,  106, 220, 55,  200, 108, 193, 171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120,
    136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254, 59,  0,   29,  57,  242, 239, 183, 14,
    102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,  80,  180, 143, 237, 31,
    26,  219, 153, 141, 51,  159, 17,  131, 20};

struct Md2State {
  std::array<std::uint8_t, 48> x{};
  std::array<std::uint8_t, 16> checksum{};

  void Block(const std::uint8_t* block) {
    // The chain starts from the last checksum byte of the block before, so the checksum depends on
    // the order of the blocks as well as their content.
    std::uint8_t last = checksum[15];
    for (int i = 0; i < 16; ++i) {
      x[16 + i] = block[i];
      x[32 + i] = static_cast<std::uint8_t>(x[16 + i] ^ x[i]);
      checksum[i] ^= kPiSubst[block[i] ^ last];
      last = checksum[i];
    }
    std::uint8_t t = 0;
    for (int round = 0; round < 18; ++round) {
      // t takes the value of the byte just changed, which selects the table entry for the next
      // one, so a change carries on through the state.
      for (auto& byte : x) t = byte ^= kPiSubst[t];
      // Wraps modulo 256, which keeps t an index within the table.
      t = static_cast<std::uint8_t>(t + round);
    }
  }
};

}  // namespace

std::string Md2HexDigest(std::string_view text) {
  Md2State state;
  std::size_t pos = 0;
  for (; pos + 16 <= text.size(); pos += 16)
    state.Block(reinterpret_cast<const std::uint8_t*>(text.data() + pos));
  // Padding: n bytes of value n bring the message to a multiple of 16 (16 when
  // it already is one), then the checksum of everything goes in as a last block.
  std::array<std::uint8_t, 16> tail{};
  const std::size_t rest = text.size() - pos;
  // From 1 to 16, as rest is 0 to 15: "abc" gets 13 bytes of value 13, and an empty text becomes a
  // block of sixteen 16s.
  const auto pad = static_cast<std::uint8_t>(16 - rest);
  for (std::size_t i = 0; i < 16; ++i)
    tail[i] = i < rest ? static_cast<std::uint8_t>(text[pos + i]) : pad;
  state.Block(tail.data());
  // A copy, since Block changes the checksum while it reads its input.
  const auto checksum = state.checksum;
  state.Block(checksum.data());

  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    out += kHex[state.x[i] >> 4];
    out += kHex[state.x[i] & 15];
  }
  return out;
}

}  // namespace core
