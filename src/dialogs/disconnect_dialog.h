// The disconnect dialog Skdisc: the BBS's good-bye "b", or the TNC's own
// disconnect from command mode (WILD), or nothing. It only hides itself; the
// terminal shows it again as it was.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class DisconnectDialog final : public ui::Form {
 public:
  DisconnectDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void GoodBye();
  void Wild();

  core::App& app_;
};

}  // namespace dialogs
