// The terminal window Skterm: for now its start (port open or the port error
// panel), its clock, the panel's three recovery buttons and the way to the
// exit window. The receive area is in place; what fills it comes with the
// receive path, and the typing line and the command bar come after it.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace terminal {

class TerminalWindow final : public ui::Form {
 public:
  TerminalWindow(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void ShowClock();
  void ShowPortError();
  void TryAgain();
  void SetCom();
  void End();

  core::App& app_;
};

}  // namespace terminal
