// The transfer window's fields as the sender and the text transfer write
// them: the status line, the counter and time columns, the bar, the start
// buttons and the window's end. The window implements it; tests read it.
#pragma once

#include <string>
#include <string_view>

namespace yapp {

inline constexpr const char* kProgressScale = "...10...20...30...40...50...60...70...80...90..100";
inline constexpr int kBarWidth = 50;

class TransferView {
 public:
  virtual ~TransferView() = default;
  // D2MsgLAB.
  virtual void Status(std::string_view text) = 0;
  // Text printed at a row and column of D2BytesShow or D2TimeShow.
  virtual void PrintBytes(int row, int column, std::string_view text) = 0;
  virtual void PrintTime(int row, int column, std::string_view text) = 0;
  // The bar with `filled` characters (0 to 50) of the scale drawn over it.
  virtual void ShowBar(int filled) = 0;
  virtual void DisableStart() = 0;
  virtual void Beep() = 0;
  // The transfer is over: its timer stops, the terminal receives again, and
  // unless the user chose WAIT the window goes.
  // `may_stay` false closes the window even after WAIT.
  virtual void Ended(bool may_stay) = 0;
};

// The number with no leading blank, right-aligned in `width` columns.
std::string RightAligned(std::string_view text, std::size_t width);

}  // namespace yapp
