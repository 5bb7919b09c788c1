#include "dialogs/serial_dialog.h"

#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "core/serial_channel.h"
#include "core/text.h"
#include "core/window_links.h"

namespace dialogs {
namespace {

struct Choice {
  const char* item;   // as the list shows it
  const char* value;  // as the settings line holds it
};
constexpr Choice kSpeeds[] = {{" 300", " 300"},  {" 600", " 600"}, {"1200", "1200"},
                              {"2400", "2400"},  {"4800", "4800"}, {"9600", "9600"},
                              {"19200", "19200"}};
constexpr Choice kParities[] = {{"Parity N", "N"}, {"Parity E", "E"}, {"Parity O", "O"},
                                {"Parity S", "S"}, {"Parity M", "M"}, {"Parity PE", "PE"}};
constexpr Choice kDataBits[] = {{"7 bits", "7"}, {"8 bits", "8"}};
constexpr Choice kRts[] = {{"Active", "0"}, {"NOT Active", "1"}};

struct ChoiceList {
  const char* name;
  int line;
  std::span<const Choice> choices;
};
constexpr ChoiceList kLists[] = {
    {"SpeedList", 2, kSpeeds},
    {"ParityList", 3, kParities},
    {"DataList", 4, kDataBits},
    {"RTSList", 6, kRts},
};

struct NumberField {
  const char* name;
  int line;
  double limit;  // accepted: 0 <= value < limit
};
constexpr NumberField kFields[] = {
    {"RxBufText", 7, 32768}, {"TxBufText", 8, 32768}, {"DCDText", 9, 65535},
    {"CTSText", 10, 65535},  {"DSRText", 11, 65535},  {"OPText", 12, 65535},
};

struct Caption {
  const char* name;
  const char* english;
  const char* italian;
};
constexpr Caption kCaptions[] = {
    {"ComSetLabel", "Communication Port Settings:", "Settaggio Porta Comunicazione:"},
    {"Portlabel", "Serial Port", "Porta Seriale"},
    {"SpeedLabel", "Speed", "Bauds"},
    {"ParityLabel", "Parity", "Parità"},
    {"DataLabel", "Data Bits", "Bits Dati"},
    {"AbortCMD", "Abort", "Esce"},
    {"DefaultCMD", "Default", "Default"},
    {"SaveCMD", "Save", "Salva"},
};

// The Default button's values for lines 1 to 15 (line 7 is 4096 here, unlike
// a new settings file).
constexpr std::array<const char*, 16> kDefaults{"",      "COM1:", "9600", "N",  "8",    "1",
                                                "0",     "4096",  "4096", "0",  "1000", "1000",
                                                "10000", "NOT",   "NOT",  "180"};

constexpr int kBuiltInPorts = 2;  // COM1: and COM2:

// Digits only, after leading blanks.
bool IsBareNumber(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  return text.find_first_not_of("0123456789", start) == std::string_view::npos;
}

// Portlist offers COM1: and COM2:, then the serial devices present on this
// machine, then line 1 itself when it names a port that is not among them (a
// path, host:port, SIM:). So whatever line 1 names is selected and Save writes
// it back unchanged, instead of turning it into COM1:. Positions 0 and 1 stand
// for COM1: and COM2:; every later entry stands for its own text. A bare
// number 0 or 1 still picks that position, and an empty line 1 picks COM1:.
int PortPosition(ui::ListBox& list, const std::string& line1) {
  if (core::EqualNoCase(line1, "COM1:")) return 0;
  if (core::EqualNoCase(line1, "COM2:")) return 1;
  for (int i = kBuiltInPorts; i < list.list_count(); ++i)
    if (list.List(i) == line1) return i;
  if (line1.find_first_not_of(' ') == std::string::npos) return 0;
  if (IsBareNumber(line1)) {
    const double n = core::NumericValue(line1);
    if (n < kBuiltInPorts) return static_cast<int>(n);
  }
  list.AddItem(line1);
  return list.list_count() - 1;
}

std::string PortValue(const ui::ListBox& list, int position) {
  if (position == 0) return "COM1:";
  if (position == 1) return "COM2:";
  return list.List(position);
}

}  // namespace

SerialDialog::SerialDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kSerialDialog, "Serial Port", {1, 1, 78, 23}), app_(app) {
  AddLabel("ComSetLabel", {2, 0, 40, 1}, "Communication Port Settings:");
  AddLabel("Portlabel", {2, 2, 30, 1}, "Serial Port");
  AddLabel("SpeedLabel", {33, 2, 8, 1}, "Speed");
  AddLabel("ParityLabel", {42, 2, 11, 1}, "Parity");
  AddLabel("DataLabel", {55, 2, 10, 1}, "Data Bits");
  AddLabel("RTSLabel", {66, 2, 10, 1}, "RTS");
  // In tab order: lists, fields, buttons.
  Add<ui::ListBox>("Portlist", {2, 3, 30, 8});
  Add<ui::ListBox>("SpeedList", {33, 3, 8, 7});
  Add<ui::ListBox>("ParityList", {42, 3, 11, 6});
  Add<ui::ListBox>("DataList", {55, 3, 9, 2});
  Add<ui::ListBox>("RTSList", {66, 3, 10, 2});

  AddLabel("RTXBufLabel", {2, 12, 20, 1}, "RX    Buffers    TX");
  Add<ui::TextBox>("RxBufText", {2, 13, 8, 1});
  Add<ui::TextBox>("TxBufText", {14, 13, 8, 1});
  AddLabel("DCDLabel", {34, 12, 20, 1}, "D.C.D.(*)");
  Add<ui::TextBox>("DCDText", {56, 12, 8, 1});
  AddLabel("CTSLAbel", {34, 13, 20, 1}, "Clear To Send (*)");
  Add<ui::TextBox>("CTSText", {56, 13, 8, 1});
  AddLabel("DSRLabel", {34, 14, 20, 1}, "Data Set Ready (*)");
  Add<ui::TextBox>("DSRText", {56, 14, 8, 1});
  AddLabel("OPLabel", {34, 15, 20, 1}, "Open Port Delay (*)");
  Add<ui::TextBox>("OPText", {56, 15, 8, 1});
  AddLabel("AsterLabel", {34, 17, 30, 1}, "(*) = MilliSec. TimeOut");

  AddButton("SaveCMD", {8, 19, 10, 1}, "Save", 'S').on_click = [this] { Save(); };
  AddButton("DefaultCMD", {30, 19, 11, 1}, "Default", 'D').on_click = [this] { Default(); };
  AddButton("AbortCMD", {54, 19, 10, 1}, "Abort", 'A').on_click = [this] { Abort(); };
}

void SerialDialog::Load() {
  SetCaptions();
  for (int n = 1; n < core::kSettingSlots; ++n) app_.SettingBackup[n] = app_.settings[n];
  FillLists();
  SelectFromSettings();
  for (const NumberField& f : kFields) get<ui::TextBox>(f.name).SetText(app_.settings[f.line]);
}

void SerialDialog::SetCaptions() {
  for (const Caption& c : kCaptions) control(c.name).SetCaption(app_.Tr(c.english, c.italian));
  control("AbortCMD").SetAccessKey(app_.italian() ? 'E' : 'A');
}

void SerialDialog::FillLists() {
  auto& ports = get<ui::ListBox>("Portlist");
  if (ports.list_count() == 0) {
    ports.AddItem("COM1:");
    ports.AddItem("COM2:");
    for (const std::string& device : core::ListSerialDevices()) ports.AddItem(device);
  }
  for (const ChoiceList& l : kLists) {
    auto& list = get<ui::ListBox>(l.name);
    if (list.list_count() != 0) continue;
    for (const Choice& c : l.choices) list.AddItem(c.item);
  }
}

void SerialDialog::SelectFromSettings() {
  auto& ports = get<ui::ListBox>("Portlist");
  ports.SetListIndex(PortPosition(ports, app_.settings[1]));
  for (const ChoiceList& l : kLists) {
    int match = -1;
    for (std::size_t i = 0; i < l.choices.size(); ++i)
      if (app_.settings[l.line] == l.choices[i].value) match = static_cast<int>(i);
    get<ui::ListBox>(l.name).SetListIndex(match);
  }
}

void SerialDialog::Abort() {
  for (int n = 1; n < core::kSettingSlots; ++n) app_.settings[n] = app_.SettingBackup[n];
  Hide();
}

void SerialDialog::Default() {
  for (int n = 1; n < static_cast<int>(kDefaults.size()); ++n) app_.settings[n] = kDefaults[n];
  core::SaveSettings(app_.settings);
  Hide();
  Reopen();
}

void SerialDialog::Save() {
  const auto& ports = get<ui::ListBox>("Portlist");
  if (ports.list_index() >= 0) app_.settings[1] = PortValue(ports, ports.list_index());
  for (const ChoiceList& l : kLists) {
    const int at = get<ui::ListBox>(l.name).list_index();
    if (at >= 0) app_.settings[l.line] = l.choices[static_cast<std::size_t>(at)].value;
  }
  // A value out of range keeps the line as it was when the dialog opened.
  for (const NumberField& f : kFields) {
    const std::string& text = get<ui::TextBox>(f.name).text();
    const double value = std::floor(core::NumericValue(text));
    const bool ok = std::isfinite(value) && value >= 0 && value < f.limit;
    app_.settings[f.line] = ok ? text : app_.SettingBackup[f.line];
  }
  core::SaveSettings(app_.settings);
  Hide();
  Reopen();
}

void SerialDialog::Reopen() {
  // Before the terminal has run the port stays closed: the terminal opens it.
  if (app_.LinkState != core::kTerminalNotRun) app_.tnc.OpenTncPort();
  if (app_.tnc.ComOpenFailed == 0 && app_.LinkState == core::kLinkDown)
    core::ResumeTerminalReceiving(app_.ui);
}

}  // namespace dialogs
