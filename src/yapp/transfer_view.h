// The fields of the transfer window (Skdown2) that the YAPP engines write,
// named as the window names them. The window implements this; the engines
// never see a form.
#pragma once

#include <string>
#include <string_view>

namespace yapp {

enum class TransferTimer {
  kD2Timer,        // text transfer
  kD2YappRxTimer,  // YAPP receiver
  kD2YappTxTimer,  // YAPP sender
  kD2Orologio,     // the window's clock
  kTermTimer,      // the terminal's receive timer
};

// Rows of the value column D2BytesShow (and of its labels D2BytesDes).
inline constexpr int kRowDone = 0;
inline constexpr int kRowToCome = 1;
inline constexpr int kRowResume = 2;
inline constexpr int kRowRate = 3;
inline constexpr int kRowSize = 4;
inline constexpr int kRowBlockLength = 5;
// Rows of the time column D2TimeShow.
inline constexpr int kRowStartAt = 0;
inline constexpr int kRowElapsed = 1;
inline constexpr int kRowToEnd = 2;
inline constexpr int kRowTotal = 3;
inline constexpr int kRowEndAt = 4;

// The bar's scale, one character for each 2 %.
inline constexpr const char* kProgressScale = "...10...20...30...40...50...60...70...80...90..100";
inline constexpr int kBarWidth = 50;

// `text` right-aligned in `width` columns (a longer text as it is).
std::string RightAligned(std::string_view text, std::size_t width);
// A line the BBS sent, as the status line shows it: printable ASCII as it
// came, any other byte as "?".
std::string BbsLine(std::string_view line);

class TransferView {
 public:
  virtual ~TransferView() = default;
  // The status line.
  virtual void D2MsgLAB(std::string_view text) = 0;
  // A row of the value column; the window right-aligns it in 13 columns.
  virtual void D2BytesShow(int row, std::string_view value) = 0;
  // A row of the label column.
  virtual void D2BytesDes(int row, std::string_view label) = 0;
  // A row of the time column, written from column 3.
  virtual void D2TimeShow(int row, std::string_view text) = 0;
  // The bar: D2WorkLa2 shows the scale in colour 11 on 1, D2WorkLa3 over its
  // left end `width` characters of it in colour 4 on 14.
  virtual void D2WorkLa3(int width) = 0;
  // D2GObyCMD and D2GOExCMD, disabled once a transfer begins.
  virtual void DisableStartButtons() = 0;
  virtual void SetTimer(TransferTimer timer, bool enabled) = 0;
  // Hides Skdown2, which puts the terminal in front.
  virtual void HideWindow() = 0;
  virtual void Beep() = 0;
  // The TNC has reported the link ended: no connection is shown any more.
  virtual void LinkLost() {}
};

}  // namespace yapp
