// The serial port settings dialog SkCom: device, speed, parity, data bits,
// RTS, buffer sizes and modem-line time-outs (settings lines 1 to 12). Save
// and Default write the settings file and reopen the port once the terminal
// has run. The port is picked from the list or typed; Save refuses a value
// it cannot use and says which.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class SerialDialog final : public ui::Form {
 public:
  SerialDialog(ui::Application& ui, core::App& app);
  void Load() override;
  // The first start in a folder: the dialog says the port is to be chosen.
  void ShowFirstStart();

 private:
  void SetCaptions();
  void FillLists();
  void SelectFromSettings();
  int PortPosition(const std::string& line1);
  void PortPicked();
  void PortTyped();
  void Abort();
  void Default();
  void Save();
  void Store(const core::SettingTable& before);
  std::string Tr(std::string english, std::string italian) const;
  void Refuse(const char* field, const std::string& message);
  void Reopen();

  core::App& app_;
  std::vector<std::string> port_values_;  // settings line 1 value of each Portlist entry
  bool syncing_port_ = false;             // Portlist and PortText are following each other
};

}  // namespace dialogs
