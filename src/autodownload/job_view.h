// What the download job shows, as its window realises it. The job writes
// through this alone, so it runs without a window in tests and benchmarks.
#pragma once

#include <string>

namespace autodownload {

class JobView {
 public:
  virtual ~JobView() = default;
  // The panels and the message area visible, the shadows' captions cleared.
  virtual void ShowPanels() = 0;
  // The one-line message area: the first 65 characters, padded to 65.
  virtual void ShowJobMessage(const std::string& text) = 0;
  virtual void ClearJobMessage() = 0;
  // Status panel row 0 to 9, from column `column` (1 for the rows' texts).
  virtual void ShowJobStatus(int row, const std::string& text, int column = 1) = 0;
  // 24 blanks from column 1 on each row from `first_row` to 9.
  virtual void ClearJobStatus(int first_row) = 0;
  // The transfer panel; `clear_first` writes 19 blanks there before the text.
  virtual void ShowTransferText(int column, int row, const std::string& text, bool clear_first) = 0;
  virtual void ClearTransferPanel() = 0;
  // The bar, `width` characters of the scale filled (1 to 40).
  virtual void ShowProgress(int width) = 0;
  virtual void HideProgress() = 0;
  // Why try `try_number` failed, below the panels; an empty reason clears it.
  virtual void ShowTryFailure(int try_number, const std::string& reason) = 0;
  virtual void Beep() = 0;
};

// A view that shows nothing, for runs without a window.
class NullJobView final : public JobView {
 public:
  void ShowPanels() override {}
  void ShowJobMessage(const std::string&) override {}
  void ClearJobMessage() override {}
  void ShowJobStatus(int, const std::string&, int) override {}
  void ClearJobStatus(int) override {}
  void ShowTransferText(int, int, const std::string&, bool) override {}
  void ClearTransferPanel() override {}
  void ShowProgress(int) override {}
  void HideProgress() override {}
  void ShowTryFailure(int, const std::string&) override {}
  void Beep() override {}
};

}  // namespace autodownload
