// The serial port settings dialog SkCom: device, speed, parity, data bits,
// RTS, buffer sizes and modem-line time-outs (settings lines 1 to 12). Save
// and Default write the settings file and reopen the port once the terminal
// has run.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class SerialDialog final : public ui::Form {
 public:
  SerialDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void SetCaptions();
  void FillLists();
  void SelectFromSettings();
  void Abort();
  void Default();
  void Save();
  void Reopen();

  core::App& app_;
};

}  // namespace dialogs
