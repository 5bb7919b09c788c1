// The start window Skstart: logo, version and credits, the language switch,
// and the way to the terminal, the help viewer and the two port dialogs.
#pragma once

#include <string>

#include "core/app.h"
#include "ui/form.h"

namespace core {

// Who wrote the program, in the current language.
std::string AuthorshipLine(const App& app);
// The program's title and authorship followed by VersionText: the terminal's
// title bar and the head of a capture file.
std::string TitleLine(const App& app);

class StartWindow final : public ui::Form {
 public:
  StartWindow(ui::Application& ui, App& app);
  void Load() override;

 private:
  void ChooseLanguage();
  void DrawLogo();
  void DrawCredits();
  void SwitchLanguage();
  void OpenSerialDialog();

  App& app_;
};

}  // namespace core
