// The prepared-text dialog SkText: a line of skydrift.txt sent at once, or a
// text file chosen in the directory view and sent line by line by the
// terminal.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

inline constexpr const char* kTextListFileName = "skydrift.txt";

class TextDialog final : public ui::Form {
 public:
  TextDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void SendNow();
  void ShowFileToSend();

  core::App& app_;
};

}  // namespace dialogs
