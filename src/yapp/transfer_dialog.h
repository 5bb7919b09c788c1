// The transfer command dialog SkDOWN: which transfer (text or YAPP, receive
// or send, FBB or plain) or the automatic download job; OK opens the
// transfer window for it.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace yapp {

class TransferDialog final : public ui::Form {
 public:
  TransferDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void SetModes(const char* const (&entries)[6]);
  bool Manual() const;
  void Ok();
  void Close();

  core::App& app_;
};

}  // namespace yapp
