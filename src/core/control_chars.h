// The control characters the TNC link speaks: Ctrl-C takes a TNC2 back to
// command mode, Ctrl-Z ends a text for a BBS, XON and XOFF start and stop a
// sender.
#pragma once

namespace core {

inline constexpr char kCtrlC = 3;
inline constexpr char kXon = 17;
inline constexpr char kXoff = 19;
inline constexpr char kCtrlZ = 26;

}  // namespace core
