// The program's shared state: the settings table, the TNC link, the clock and
// the variables that several windows read and set. Every window gets this
// object; forms are reached by name through `ui`.
#pragma once

#include <array>
#include <string>

#include "core/clock.h"
#include "core/settings.h"
#include "core/tnc_link.h"
#include "ui/application.h"

namespace core {

inline constexpr int kEnglish = 1;
inline constexpr int kItalian = 2;

// LinkState values.
inline constexpr int kLinkDown = 0;
inline constexpr int kLinkUp = 1;
inline constexpr int kTerminalNotRun = 9;

struct App {
  App(ui::Application& ui_app, Clock& clk, ChannelFactory factory)
      : ui(ui_app), clock(clk), tnc(settings, clk, std::move(factory)) {}

  ui::Application& ui;
  Clock& clock;
  Settings settings;
  TncLink tnc;

  int UiLanguage = kEnglish;
  int LinkState = kTerminalNotRun;
  std::string VersionText;
  std::array<std::string, kSettingSlots> SettingBackup{};

  bool italian() const { return UiLanguage == kItalian; }
  // The English or the Italian text, by UiLanguage.
  const char* Tr(const char* english, const char* italian_text) const {
    return italian() ? italian_text : english;
  }
};

}  // namespace core
