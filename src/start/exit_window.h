// The exit window Skend, reached from the terminal's "End": stay, leave
// (after the closing command file) or go back to the start window.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace start {

using core::App;

class ExitWindow final : public ui::Form {
 public:
  ExitWindow(ui::Application& ui, App& app);
  void Load() override;

 private:
  void Restart();

  App& app_;
};

}  // namespace start
