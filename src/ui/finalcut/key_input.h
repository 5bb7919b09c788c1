// A key as the forms model sees it, whatever terminal or toolkit it came
// from: a character for a text box, a key code for KeyUp, a focus move, an
// Alt+character or a function key.
#pragma once

namespace ui::finalcut {

// Shift state as KeyUp reports it.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

struct KeyInput {
  enum class Type {
    kNone,      // nothing the model knows
    kChar,      // a character (or a control code: 8, 13, 27, Ctrl+letter)
    kKey,       // a key without a character: `code` only
    kAltChar,   // Alt or Meta with a character: `ch` is the character
    kFunction,  // F1..F12: `fn`
    kTab,
    kBackTab,
  };
  Type type = Type::kNone;
  int ch = 0;     // kChar: the code page 437 byte to type (-1: it has none);
                  // kAltChar: the character
  int code = 0;   // the KeyUp key code (ui::KeyCode, or the character's code)
  int shift = 0;  // kShiftMask | kCtrlMask | kAltMask
  int fn = 0;
  char32_t unicode = 0;  // kChar: the character the key gives
};

}  // namespace ui::finalcut
