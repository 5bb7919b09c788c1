// The help viewer Skhelp: the lines of skydrift.hlp in a scrolling list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

inline constexpr const char* kHelpFileName = "skydrift.hlp";
// A help file is meant to be read on screen: a longer line is cut, and the
// lines after the first kMaxHelpLines are not shown.
inline constexpr std::size_t kMaxHelpLineLength = 1024;
inline constexpr std::size_t kMaxHelpLines = 20000;

// The lines of a text file, each whole (commas included), ended by LF or
// CR LF; empty when the file cannot be opened.
std::vector<std::string> ReadHelpLines(const std::string& name);

class HelpViewer final : public ui::Form {
 public:
  HelpViewer(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  static constexpr std::size_t kFolderWidth = 74;
  std::string FolderLine() const;

  core::App& app_;
};

}  // namespace dialogs
