// The directory view Skdir: drive, directory and file lists; its OK records
// the chosen file as the text file to send, its Quit (and Escape) leaves
// choosing nothing.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class DirectoryView final : public ui::Form {
 public:
  DirectoryView(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void Ok();

  core::App& app_;
};

}  // namespace dialogs
