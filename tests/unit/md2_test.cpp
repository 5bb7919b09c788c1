#include "core/md2.h"

#include <gtest/gtest.h>

namespace {

TEST(Md2Test, Rfc1319TestSuite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "8350e5a3e24c153df2275c9f80692773"},
      {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
      {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {"message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
      {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "da33def2a42df13975352846c30338cd"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "d5976f79d83d3a0dc9806c3c66f3efd8"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::Md2HexDigest(c.text), c.digest) << c.text;
}

// A challenge answer: bytes above 127 and a NUL are digested as they are.
TEST(Md2Test, EveryByteCounts) {
  const std::string with_nul("ab\0cd", 5);
  EXPECT_NE(core::Md2HexDigest(with_nul), core::Md2HexDigest("ab"));
  EXPECT_NE(core::Md2HexDigest("\xff"), core::Md2HexDigest("\x7f"));
}

}  // namespace
