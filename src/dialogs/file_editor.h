// The file editor and viewer SkEDFile: a chooser (name field, drive,
// directory and file lists, the two choices of edit mode), then either the
// editor with "Save to disk" or the scrolling viewer.
#pragma once

#include <cstddef>

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

// The editor keeps the whole text in memory and is meant for the program's
// small files: a larger file is not opened for editing. The viewer shows the
// first kMaxViewBytes of any file.
inline constexpr std::size_t kMaxEditBytes = 4u << 20;
inline constexpr std::size_t kMaxViewBytes = 64u << 20;

class FileEditor final : public ui::Form {
 public:
  FileEditor(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  // The marker on "ALWAYS CREATE" or on "Edit ONLY".
  void ShowChoice(bool create);
  void FilePicked();
  void Ok();
  bool OpenEditor();
  bool OpenViewer();
  void ShowViewPosition();
  void Save();
  void Close();
  void Status(const std::string& text);

  core::App& app_;
  std::string view_note_;  // what the viewer does not show of the file
  // The edited file's own line end, and whether a last line typed gets one:
  // a file without a line end at its end keeps it so.
  std::string line_end_ = "\r\n";
  bool end_last_line_ = true;
};

}  // namespace dialogs
