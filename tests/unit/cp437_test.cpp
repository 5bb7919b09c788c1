#include "ui/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using ui::Cp437ToUnicode;
using ui::Cp437ToWide;
using ui::UnicodeToCp437;
using ui::Utf8ToWide;

TEST(Cp437Test, BytesShowThePcCharacters) {
  const struct {
    int byte;
    char32_t shown;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'},
      {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9C, U'\u00A3'},
      {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.shown) << std::hex << c.byte;
}

TEST(Cp437Test, NoByteReachesTheTerminalAsAControlCharacter) {
  std::set<char32_t> upper;
  for (int b = 0; b < 256; ++b) {
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << b;
    if (b >= 0x80) upper.insert(c);
  }
  EXPECT_EQ(upper.size(), 128u);  // the upper half is 128 different characters
}

TEST(Cp437Test, TypedCharactersBecomeTheirBytes) {
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not in the set
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);  // symbols of the control range are not typed
}

TEST(Cp437Test, EveryByteOfAStringIsOneCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::wstring shown = Cp437ToWide(all);
  ASSERT_EQ(shown.size(), 256u);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(static_cast<char32_t>(shown[static_cast<std::size_t>(b)]),
              Cp437ToUnicode(static_cast<std::uint8_t>(b)));
}

TEST(Cp437Test, CaptionsAreUtf8AndBadBytesFallBackToCodePage437) {
  const struct {
    std::string text;
    std::wstring shown;
  } cases[] = {
      {"Cos\xC3\xAC", L"Cos\u00EC"},            // two bytes
      {"\xE2\x82\xAC 5", L"\u20AC 5"},          // three bytes
      {"\xF0\x9F\x93\xA1", L"\U0001F4E1"},      // four bytes
      {"caf\x82", L"caf\u00E9"},                // a code page 437 byte
      {"end\xC3", L"end\u251C"},                // a sequence cut short
      {"\xC0\x80", L"\u2514\u00C7"},            // overlong: two bytes of 437
      {"\xED\xA0\x80", L"\u03C6\u00E1\u00C7"},  // a surrogate is no text
      {"a\x01"
       "b\x7F",
       L"a\u263Ab\u2302"},  // control bytes show as symbols
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.text), c.shown) << c.text;
}

}  // namespace
