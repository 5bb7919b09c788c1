/*
 * Fills the serial port dialog from the current settings, checks what the user enters and writes
 * it back to the settings table and its file. Load keeps a copy of the settings for Abort, fills
 * the lists and selects the entries that match. The port list and the port field follow each other
 * through PortPicked and PortTyped, but Save reads the port from the field alone. Save and Default
 * both end in Store, which hides the dialog and calls Reopen once the file has been written; after
 * a failed write the dialog stays up with the reason.
 */
#include "dialogs/serial_dialog.h"

#include <array>
#include <span>
#include <string_view>

#include "core/agw_address.h"
#include "core/file_write.h"
#include "core/kiss_address.h"
#include "core/number_field.h"
#include "core/serial_channel.h"
#include "core/tcp_channel.h"
#include "core/text.h"
#include "core/window_links.h"
#include "dialogs/port_choices.h"

namespace dialogs {
namespace {

struct Choice {
  const char* item;   // as the list shows it
  const char* value;  // as the settings line holds it
};
// The two shortest speeds carry a leading blank in their value. SelectFromSettings compares
// exactly, so a settings line holding 300 without the blank selects nothing.
constexpr Choice kSpeeds[] = {{" 300", " 300"},  {" 600", " 600"}, {"1200", "1200"},
                              {"2400", "2400"},  {"4800", "4800"}, {"9600", "9600"},
                              {"19200", "19200"}};
constexpr Choice kParities[] = {{"Parity N", "N"}, {"Parity E", "E"}, {"Parity O", "O"},
                                {"Parity S", "S"}, {"Parity M", "M"}, {"Parity PE", "PE"}};
constexpr Choice kDataBits[] = {{"7 bits", "7"}, {"8 bits", "8"}};
// The stored digit is 0 for Active and 1 for NOT Active, not the other way round.
constexpr Choice kRts[] = {{"Active", "0"}, {"NOT Active", "1"}};

// Ties a list box, by its control name, to the settings line it edits. The span points at one of
// the constant arrays above and owns nothing.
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
  int limit;            // accepted: 0 <= value < limit
  const char* english;  // as a refusal names it
  const char* italian;
};
// The limit itself is refused: Save passes limit - 1 as the top of the range, so 32768 lets 32767
// through and 65535 lets 65534 through.
constexpr NumberField kFields[] = {
    {"RxBufText", 7, 32768, "RX buffer", "Buffer RX"},
    {"TxBufText", 8, 32768, "TX buffer", "Buffer TX"},
    {"DCDText", 9, 65535, "D.C.D.", "D.C.D."},
    {"CTSText", 10, 65535, "Clear To Send", "Clear To Send"},
    {"DSRText", 11, 65535, "Data Set Ready", "Data Set Ready"},
    {"OPText", 12, 65535, "Open Port Delay", "Open Port Delay"},
};

struct Caption {
  const char* name;
  const char* english;
  const char* italian;
};
// A control without a row, such as DCDLabel, keeps the constructor's caption in both languages.
constexpr Caption kCaptions[] = {
    {"ComSetLabel", "Communication Port Settings:", "Settaggio Porta Comunicazione:"},
    {"Portlabel", "Serial Port", "Porta Seriale"},
    {"SpeedLabel", "Speed", "Bauds"},
    {"ParityLabel", "Parity", "Parità"},
    {"DataLabel", "Data Bits", "Bits Dati"},
    {"PortTextLabel",
     "or type a device, host:port, KISS:... or AGW:host:port:",
     "o scrivi device, host:porta, KISS:... o AGW:host:porta:"},
    {"AbortCMD", "Abort", "Esce"},
    {"DefaultCMD", "Default", "Default"},
    {"SaveCMD", "Save", "Salva"},
};

// The Default button's values for lines 1 to 15 (line 7 is 4096 here, unlike
// a new settings file).
constexpr std::array<const char*, 16> kDefaults{"",      "COM1:", "9600", "N",  "8",    "1",
                                                "0",     "4096",  "4096", "0",  "1000", "1000",
                                                "10000", "NOT",   "NOT",  "180"};

constexpr int kBuiltInPorts = 2;  // COM1: and COM2:, positions 0 and 1

// Digits only, after leading blanks.
bool IsBareNumber(std::string_view text) {
  // Only leading blanks are skipped: " 1" passes, while "1 ", "-1" and an all-blank text do not.
  // PortPosition can therefore count on a value of 0 or more.
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  return text.find_first_not_of("0123456789", start) == std::string_view::npos;
}

// Cuts blanks only, not tabs. "  COM1: " has its first other character at 2 and its last at 6, so
// 6 - 2 + 1 = 5 characters remain; a text of blanks gives an empty string.
std::string Trim(std::string_view text) {
  const auto from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return std::string(text.substr(from, text.find_last_not_of(' ') - from + 1));
}

// A typed value as a caption shows it: printable ASCII, not too long.
std::string Quoted(std::string_view typed) {
  constexpr std::size_t kShown = 16;
  std::string shown;
  // Works byte by byte, so an accented letter in UTF-8 shows as two question marks. A 17-character
  // port such as KISS:/dev/ttyUSB0 loses its last character and gets the dots.
  for (char c : typed.substr(0, kShown)) shown += c >= ' ' && c <= '~' ? c : '?';
  if (typed.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

// Looking for the slash in a alone is enough: if only b has one, the two differ under either
// comparison.
bool SamePort(std::string_view a, std::string_view b) {
  // The names of the program's own ports are not case-sensitive; paths are.
  return a.find('/') == std::string_view::npos ? core::EqualNoCase(a, b) : a == b;
}

}  // namespace

// The control names given here are the keys of kLists, kFields and kCaptions, so renaming a
// control means changing its table row too.
SerialDialog::SerialDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kSerialDialog, "Serial Port", {1, 1, 78, 23}), app_(app) {
  AddLabel("ComSetLabel", {2, 0, 40, 1}, "Communication Port Settings:");
  AddLabel("Portlabel", {2, 2, 30, 1}, "Serial Port");
  AddLabel("SpeedLabel", {33, 2, 8, 1}, "Speed");
  AddLabel("ParityLabel", {42, 2, 11, 1}, "Parity");
  AddLabel("DataLabel", {55, 2, 10, 1}, "Data Bits");
  AddLabel("RTSLabel", {66, 2, 10, 1}, "RTS");
  // In tab order: lists, fields, buttons.
  Add<ui::ListBox>("Portlist", {2, 3, static_cast<int>(kPortListWidth), 7}).on_click = [this] {
    PortPicked();
  };
  Add<ui::ListBox>("SpeedList", {33, 3, 8, 7});
  Add<ui::ListBox>("ParityList", {42, 3, 11, 6});
  Add<ui::ListBox>("DataList", {55, 3, 9, 2});
  Add<ui::ListBox>("RTSList", {66, 3, 10, 2});

  AddLabel("PortTextLabel", {2, 10, 60, 1}, "or type a device, host:port, KISS:... or AGW:host:port:");
  Add<ui::TextBox>("PortText", {2, 11, 74, 1}).on_change = [this] { PortTyped(); };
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
  AddLabel("AsterLabel", {34, 16, 30, 1}, "(*) = MilliSec. TimeOut");
  // Names a value that Save refused; a port and its reason take two rows.
  AddLabel("ComStatusLabel", {1, 17, 75, 2}, "").SetForeColor(ui::kRed);

  AddButton("SaveCMD", {8, 19, 10, 1}, "Save", 'S').on_click = [this] { Save(); };
  SetDefaultControl("SaveCMD");
  AddButton("DefaultCMD", {30, 19, 11, 1}, "Default", 'D').on_click = [this] { Default(); };
  AddButton("AbortCMD", {54, 19, 10, 1}, "Abort", 'A').on_click = [this] { Abort(); };
  SetCancelControl("AbortCMD");
}

// FillLists must run before SelectFromSettings. PortPosition may add an entry of its own, and
// FillLists skips a port list that already has entries, so in the other order the devices would be
// missing.
void SerialDialog::Load() {
  SetCaptions();
  for (int n = 1; n < core::kSettingSlots; ++n) app_.SettingBackup[n] = app_.settings[n];
  FillLists();
  SelectFromSettings();
  for (const NumberField& f : kFields) get<ui::TextBox>(f.name).SetText(app_.settings[f.line]);
}

void SerialDialog::SetCaptions() {
  SetCaption(app_.Tr("Serial Port", "Porta Seriale"));
  for (const Caption& c : kCaptions) control(c.name).SetCaption(app_.Tr(c.english, c.italian));
  // The Italian caption "Esce" has no A, so the key changes with it; the keys of Save and Default
  // occur in both captions.
  control("AbortCMD").SetAccessKey(app_.italian() ? 'E' : 'A');
}

void SerialDialog::FillLists() {
  auto& ports = get<ui::ListBox>("Portlist");
  // Filled only once, since a second pass would double the entries. The labels and port_values_
  // grow together, so one position serves both.
  if (ports.list_count() == 0) {
    port_values_.clear();
    for (PortChoice& c : PortChoices(core::ListSerialDevices(), app_.italian())) {
      ports.AddItem(std::move(c.label));
      port_values_.push_back(std::move(c.value));
    }
  }
  for (const ChoiceList& l : kLists) {
    auto& list = get<ui::ListBox>(l.name);
    if (list.list_count() != 0) continue;
    for (const Choice& c : l.choices) list.AddItem(c.item);
  }
}

// Line 1 selects the entry that stands for it; a value the list does not
// know (a path, host:port) becomes an entry of its own, so Save writes it
// back unchanged. A bare number 0 or 1 still picks that position, and an
// empty line 1 picks COM1:.
int SerialDialog::PortPosition(const std::string& line1) {
  // Known values are tried first, so the rules for blanks and bare numbers apply only to a line
  // that no entry stands for.
  for (std::size_t i = 0; i < port_values_.size(); ++i)
    if (SamePort(port_values_[i], line1)) return static_cast<int>(i);
  if (line1.find_first_not_of(' ') == std::string::npos) return 0;
  if (IsBareNumber(line1)) {
    const double n = core::NumericValue(line1);
    if (n < kBuiltInPorts) return static_cast<int>(n);
  }
  get<ui::ListBox>("Portlist").AddItem(line1);
  port_values_.push_back(line1);
  return static_cast<int>(port_values_.size()) - 1;
}

void SerialDialog::PortPicked() {
  const int at = get<ui::ListBox>("Portlist").list_index();
  // Without a selection the field is left alone: PortTyped clears the selection for an unknown
  // port, and the text being typed must survive that.
  if (at < 0 || syncing_port_) return;
  syncing_port_ = true;
  auto& text = get<ui::TextBox>("PortText");
  text.SetText(port_values_[static_cast<std::size_t>(at)]);
  text.SetSelStart(static_cast<int>(text.text().size()));
  syncing_port_ = false;
}

void SerialDialog::PortTyped() {
  if (syncing_port_) return;
  // The entry that stands for the typed port is selected with it.
  const std::string typed = Trim(get<ui::TextBox>("PortText").text());
  // Stays -1 when no entry matches, which clears the selection. On a match the field keeps the
  // user's spelling, so "com1:" selects COM1: but is saved as typed.
  int match = -1;
  for (std::size_t i = 0; i < port_values_.size() && match < 0; ++i)
    if (SamePort(port_values_[i], typed)) match = static_cast<int>(i);
  // Moving the selection must not let PortPicked rewrite the field while the user is typing in it.
  syncing_port_ = true;
  get<ui::ListBox>("Portlist").SetListIndex(match);
  syncing_port_ = false;
}

void SerialDialog::SelectFromSettings() {
  // The port field is not set here: PortPicked is the one place that writes it.
  get<ui::ListBox>("Portlist").SetListIndex(PortPosition(app_.settings[1]));
  for (const ChoiceList& l : kLists) {
    // A settings value outside the list leaves -1, no selection, and Save then keeps that line
    // unchanged.
    int match = -1;
    for (std::size_t i = 0; i < l.choices.size(); ++i)
      if (app_.settings[l.line] == l.choices[i].value) match = static_cast<int>(i);
    get<ui::ListBox>(l.name).SetListIndex(match);
  }
}

void SerialDialog::Abort() {
  // Puts back every line from 1 up, not just those this dialog edits. It changes the table in
  // memory and writes no file.
  for (int n = 1; n < core::kSettingSlots; ++n) app_.settings[n] = app_.SettingBackup[n];
  Hide();
}

void SerialDialog::Default() {
  const core::SettingTable before = app_.settings.SettingLine;
  for (int n = 1; n < static_cast<int>(kDefaults.size()); ++n) app_.settings[n] = kDefaults[n];
  Store(before);
}

void SerialDialog::Save() {
  // A refused value stores nothing: the dialog stays open and names it.
  const std::string port = Trim(get<ui::TextBox>("PortText").text());
  // Needed only as targets for the parsers: Save uses the returned problem text and drops the
  // parsed parts.
  core::AgwAddress agw;
  core::KissAddress kiss;
  // The prefix decides which parser judges the port, AGW before KISS, with the TCP check for the
  // rest. An empty result means no objection.
  const std::string problem = core::IsAgwDevice(port)    ? core::ParseAgwDevice(port, agw, app_.italian())
                              : core::IsKissDevice(port) ? core::ParseKissDevice(port, kiss, app_.italian())
                                                         : core::TcpPortProblem(port, app_.italian());
  if (!problem.empty()) {
    Refuse("PortText", Tr("Not saved: port " + Quoted(port) + ": ",
                          "Non salvato: porta " + Quoted(port) + ": ") +
                           problem + ".");
    return;
  }
  if (!port.empty() && !IsPortValue(port)) {
    Refuse("PortText", Tr("Not saved: port " + Quoted(port) +
                              " is not a device path or host:port, with or without KISS:.",
                          "Non salvato: porta " + Quoted(port) +
                              " non \u00e8 un percorso di device n\u00e9 "
                              "host:porta, con o senza KISS:."));
    return;
  }
  // Stops at the first bad field, so one refusal is shown at a time. Every field is checked before
  // the first settings line is assigned.
  for (const NumberField& f : kFields) {
    const std::string& text = get<ui::TextBox>(f.name).text();
    const core::NumberRange range{0, static_cast<double>(f.limit - 1), false};
    const auto value = core::ParseFieldNumber(text, range);
    if (value.ok()) continue;
    Refuse(f.name,
           Tr(std::string("Not saved: ") + f.english, std::string("Non salvato: ") + f.italian) +
               " " + Quoted(text) + " " +
               core::NumberFaultText(value.fault, range, app_.italian()) + ".");
    return;
  }
  // Copied before the first assignment below, so that a failed write can be undone to exactly this
  // state.
  const core::SettingTable before = app_.settings.SettingLine;
  // An empty port field leaves line 1 as it is, as a list without a selection does.
  if (!port.empty()) app_.settings[1] = port;
  for (const ChoiceList& l : kLists) {
    const int at = get<ui::ListBox>(l.name).list_index();
    if (at >= 0) app_.settings[l.line] = l.choices[static_cast<std::size_t>(at)].value;
  }
  // Stores the text as typed, not the parsed number; the loop above has already accepted it.
  for (const NumberField& f : kFields) app_.settings[f.line] = get<ui::TextBox>(f.name).text();
  Store(before);
}

// Settings that cannot be saved are not taken: the port stays as it is and
// the dialog stays open, saying why.
void SerialDialog::Store(const core::SettingTable& before) {
  // The result is empty on success; otherwise it holds the failure that the caption explains.
  if (const auto failed = core::SaveSettingsOrUndo(app_.settings, before)) {
    control("ComStatusLabel")
        .SetCaption(core::NotSavedText(app_.italian(), core::kSettingsFileName, *failed));
    app_.ui.Beep();
    return;
  }
  Hide();
  Reopen();
}

std::string SerialDialog::Tr(std::string english, std::string italian) const {
  return app_.italian() ? std::move(italian) : std::move(english);
}

void SerialDialog::ShowFirstStart() {
  auto& note = control("ComStatusLabel");
  note.SetForeColor(ui::kBlue);
  note.SetCaption(Tr("A new folder: choose the TNC's port above, or type it, and Save. "
                     "SIM: is a simulated station, to try the program without a radio.",
                     "Cartella nuova: scegli la porta del TNC qui sopra, o scrivila, e Salva. "
                     "SIM: e' una stazione simulata, per provare il programma senza radio."));
  get<ui::ListBox>("Portlist").SetFocus();
}

void SerialDialog::Refuse(const char* field, const std::string& message) {
  auto& status = control("ComStatusLabel");
  // ShowFirstStart turns this label blue, so the red has to be set again.
  status.SetForeColor(ui::kRed);
  status.SetCaption(message);
  auto& box = get<ui::TextBox>(field);
  box.SetFocus();
  // With the whole text selected, the next key typed replaces the refused value.
  box.SelectAll();
}

void SerialDialog::Reopen() {
  // Before the terminal has run the port stays closed: the terminal opens it.
  if (app_.LinkState != core::kTerminalNotRun) app_.tnc.OpenTncPort();
  // Resumes receiving only if the port is open and the link is down. Before the terminal has run
  // LinkState holds another value, so nothing happens here either.
  if (app_.tnc.ComOpenFailed == 0 && app_.LinkState == core::kLinkDown)
    core::ResumeTerminalReceiving(app_.ui);
}

}  // namespace dialogs
