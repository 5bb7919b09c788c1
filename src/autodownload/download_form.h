// The download job window Sk2Yapp: the job's entries and their checks, the
// panels where the running job reports, and the timer that steps it.
#pragma once

#include <memory>

#include "autodownload/download_job.h"
#include "autodownload/job_view.h"
#include "core/app.h"
#include "ui/form.h"

namespace autodownload {

class DownloadForm final : public ui::Form, private JobView {
 public:
  // `job` outlives the window, so the last job's values survive Quit.
  DownloadForm(ui::Application& ui, core::App& app, DownloadJob& job);
  void Load() override;

  JobEngine& engine() { return engine_; }

 private:
  void Go();
  void PaceJobTimer();
  void Quit();
  void ShowClock();
  void Lock();
  // Checks fail with a beep and the focus on the field concerned.
  bool Refuse(const char* field);

  // JobView
  void ShowPanels() override;
  void ShowJobMessage(const std::string& text) override;
  void ClearJobMessage() override;
  void ShowJobStatus(int row, const std::string& text, int column) override;
  void ClearJobStatus(int first_row) override;
  void ShowTransferText(int column, int row, const std::string& text, bool clear_first) override;
  void ClearTransferPanel() override;
  void ShowProgress(int width) override;
  void HideProgress() override;
  void ShowTryFailure(int try_number, const std::string& reason) override;
  void Beep() override;

  core::App& app_;
  DownloadJob& job_;
  yapp::TncLinkPort link_;
  JobEngine engine_;
  std::string scale_;
  bool locked_ = false;
};

// The lines of a multi-line field: each CR ends one (a LF right after it is
// skipped); a last line without CR counts when it is not empty.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace autodownload
