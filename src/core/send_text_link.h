// The pacing of a text file sent line by line runs on the terminal's
// TxTextTimer; whoever changes SendTextState brings the timer in line with it.
#pragma once

namespace core {

struct App;

inline constexpr int kSendTextIdle = 0;
inline constexpr int kSendTextRequested = 1;
inline constexpr int kSendTextSending = 2;

// TxTextTimer ticks every 10 ms while SendTextState is above 0 and stands
// still otherwise. Does nothing when the terminal is not loaded.
void FollowSendTextState(App& app);

}  // namespace core
