// The connect list SkCon: the paths of skydrift.con; calling one sends its
// first hop and leaves the rest to the terminal.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

inline constexpr const char* kConnectListFile = "skydrift.con";

class ConnectList final : public ui::Form {
 public:
  ConnectList(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void Call();

  core::App& app_;
};

}  // namespace dialogs
