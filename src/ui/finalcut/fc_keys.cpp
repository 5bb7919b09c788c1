/*
 * Turns the toolkit's key codes into the model's KeyInput records and adds escape sequences to the
 * toolkit's own key table. Translation goes from the specific to the general: named keys first,
 * then function keys, control codes, Alt combinations and at last plain characters. The table
 * extension stands apart from it and works on the keyboard object the whole process shares, so
 * that more sequences arrive as keys the translation knows.
 */
#include "ui/finalcut/fc_keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ui/controls.h"
#include "ui/cp437.h"

namespace ui::finalcut {
namespace {

using ::finalcut::FKey;

KeyInput Key(int code, int shift = 0) {
  KeyInput k;
  k.type = KeyInput::Type::kKey;
  k.code = code;
  k.shift = shift;
  return k;
}

// `ch` is what gets typed and `code` the key it came from, so they may differ: a typed 'a' has ch
// 97 and code 65.
KeyInput Char(int ch, int code, int shift = 0) {
  KeyInput k;
  k.type = KeyInput::Type::kChar;
  k.ch = ch;
  k.code = code;
  k.shift = shift;
  return k;
}

// `n` must be 1 to 12, and the codes from kKeyF1 on must be consecutive: F3 gives kKeyF1 + 2.
KeyInput Function(int n, int shift) {
  KeyInput k;
  k.type = KeyInput::Type::kFunction;
  k.fn = n;
  k.code = kKeyF1 + n - 1;
  k.shift = shift;
  return k;
}

// F1-F10, F11 and F12 are not one run of codes; the terminal reports
// Shift+F1..F12 as F13..F24 and Ctrl+F1..F12 as F25..F36.
int FunctionNumber(FKey key) {
  const auto v = static_cast<unsigned>(key);
  if (v >= static_cast<unsigned>(FKey::F1) && v <= static_cast<unsigned>(FKey::F10))
    return static_cast<int>(v - static_cast<unsigned>(FKey::F1)) + 1;
  // F13 lies two past F11, so it gives 2 + 11 = 13.
  if (v >= static_cast<unsigned>(FKey::F11) && v <= static_cast<unsigned>(FKey::F36))
    return static_cast<int>(v - static_cast<unsigned>(FKey::F11)) + 11;
  // Zero means no function key; the caller tests for n > 0.
  return 0;
}

}  // namespace

KeyInput TranslateKey(FKey key) {
  switch (key) {
    case FKey::Tab:
      return {KeyInput::Type::kTab, 0, kKeyTab, 0, 0};
    case FKey::Back_tab:
      // Same code as Tab; the type and the shift mask tell them apart.
      return {KeyInput::Type::kBackTab, 0, kKeyTab, kShiftMask, 0};
    case FKey::Return:
    case FKey::Enter:
      return Char(13, kKeyReturn);
    case FKey::Backspace:
    case FKey::Erase:
      return Char(8, kKeyBack);
    case FKey::Escape:
    case FKey::Escape_mintty:
      return Char(27, kKeyEscape);
    case FKey::Left:
      return Key(kKeyLeft);
    case FKey::Right:
      return Key(kKeyRight);
    case FKey::Up:
      return Key(kKeyUp);
    case FKey::Down:
      return Key(kKeyDown);
    case FKey::Shift_left:
      return Key(kKeyLeft, kShiftMask);
    case FKey::Shift_right:
      return Key(kKeyRight, kShiftMask);
    case FKey::Shift_up:
      return Key(kKeyUp, kShiftMask);
    case FKey::Shift_down:
      return Key(kKeyDown, kShiftMask);
    case FKey::Ctrl_left:
      return Key(kKeyLeft, kCtrlMask);
    case FKey::Ctrl_right:
      return Key(kKeyRight, kCtrlMask);
    case FKey::Ctrl_up:
      return Key(kKeyUp, kCtrlMask);
    case FKey::Ctrl_down:
      return Key(kKeyDown, kCtrlMask);
    case FKey::Home:
      return Key(kKeyHome);
    case FKey::End:
      return Key(kKeyEnd);
    case FKey::Shift_home:
      return Key(kKeyHome, kShiftMask);
    case FKey::Shift_end:
      return Key(kKeyEnd, kShiftMask);
    case FKey::Ctrl_home:
      return Key(kKeyHome, kCtrlMask);
    case FKey::Ctrl_end:
      return Key(kKeyEnd, kCtrlMask);
    case FKey::Page_up:
      return Key(kKeyPageUp);
    case FKey::Page_down:
      return Key(kKeyPageDown);
    case FKey::Shift_page_up:
      return Key(kKeyPageUp, kShiftMask);
    case FKey::Shift_page_down:
      return Key(kKeyPageDown, kShiftMask);
    case FKey::Del_char:
      return Key(kKeyDelete);
    case FKey::Insert:
      return Key(45);
    default:
      break;
  }
  if (const int n = FunctionNumber(key); n > 0) {
    // The number carries the modifier: 27 is above 24, so Ctrl, and (27 - 1) % 12 + 1 = 3 makes it
    // Ctrl+F3.
    const int shift = n > 24 ? kCtrlMask : n > 12 ? kShiftMask : 0;
    return Function((n - 1) % 12 + 1, shift);
  }
  const auto v = static_cast<char32_t>(key);
  // Ctrl+letter: the control code, as the PC keyboard types it.
  if (v >= 1 && v <= 26) return Char(static_cast<int>(v), 'A' + static_cast<int>(v) - 1, kCtrlMask);
  // These control codes belong to no letter, so the key code stays 0.
  if (v == 0x1c || v == 0x1d || v == 0x1e || v == 0x1f)
    return Char(static_cast<int>(v), 0, kCtrlMask);
  const auto meta = static_cast<char32_t>(FKey::Meta_offset);
  // Only printable ASCII counts here, which also keeps the argument of toupper in its valid range.
  if (v >= meta + 0x20 && v < meta + 0x7f) {
    KeyInput k;
    k.type = KeyInput::Type::kAltChar;
    k.ch = static_cast<int>(v - meta);
    k.code = std::toupper(k.ch);
    k.shift = kAltMask;
    return k;
  }
  if (v >= 0x20 && v <= 0x10FFFF) {
    // A character code page 437 lacks still reaches a text box that holds
    // UTF-8.
    const int b = UnicodeToCp437(v);
    // A negative `b` means no code page 437 byte: the code becomes 0 and `unicode` alone
    // identifies the character. Bytes from 0x80 up pass unchanged, as toupper would depend on the
    // locale there.
    const int code = b < 0 ? 0 : b < 0x80 ? std::toupper(b) : b;
    // Shift is inferred from capital letters only; a '!' reports none.
    KeyInput k = Char(b, code, b >= 'A' && b <= 'Z' ? kShiftMask : 0);
    k.unicode = v;
    return k;
  }
  // Whatever matched nothing, such as 0, yields a default KeyInput.
  return {};
}

void MapMissedKeySequences() {
  using Map = ::finalcut::FKeyMap::KeyCapMapType;
  struct Sequence {
    FKey key;
    const char* bytes;
  };
  static constexpr Sequence kMissed[] = {
      {FKey::Home, "\033[1~"},   {FKey::End, "\033[4~"},     {FKey::Home, "\033OH"},
      {FKey::End, "\033OF"},     {FKey::Home, "\033[H"},     {FKey::End, "\033[F"},
      {FKey::Home, "\033[7~"},   {FKey::End, "\033[8~"},     {FKey::Del_char, "\033[3~"},
      {FKey::Insert, "\033[2~"}, {FKey::Page_up, "\033[5~"}, {FKey::Page_down, "\033[6~"},
      {FKey::Ctrl_home, "\033[1;5H"}, {FKey::Ctrl_end, "\033[1;5F"},
  };
  const Map& known = ::finalcut::FKeyMap::getKeyCapMap();
  Map map{};
  // `n` counts the used slots. Copying packs them to the front, so the strcmp below never sees a
  // null string.
  std::size_t n = 0;
  for (const auto& entry : known)
    if (entry.string != nullptr && entry.length > 0 && n < map.size()) map[n++] = entry;
  for (const Sequence& s : kMissed) {
    // Compares the bytes, not the key, since one key may have several sequences; a sequence
    // already in the table keeps its key.
    const bool present =
        std::any_of(map.begin(), map.begin() + static_cast<long>(n),
                    [&s](const auto& e) { return std::strcmp(e.string, s.bytes) == 0; });
    if (present || n == map.size()) continue;
    map[n++] = {s.key, s.bytes, std::strlen(s.bytes), {'s', 'k', '\0', '\0'}};
  }
  // The map is searched to its end: the free slots repeat the last entry.
  if (n == 0) return;
  // Leaves no slot with a null string.
  for (std::size_t i = n; i < map.size(); ++i) map[i] = map[n - 1];
  ::finalcut::FKeyboard::getInstance().setTermcapMap(map);
}

}  // namespace ui::finalcut
