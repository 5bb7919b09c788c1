#include "dialogs/program_settings.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/file_names.h"
#include "core/file_write.h"
#include "core/number_field.h"
#include "core/password_responder.h"
#include "core/text.h"
#include "core/text_charset.h"
#include "core/window_links.h"
#include "core/yappc_setting.h"
#include "dialogs/file_chooser.h"

namespace dialogs {
namespace {

// Slots count from 0 in the controls and from 1 in PwdFileName, whose element 0 holds a title.
constexpr int kSlots = core::App::kPwdSlots;
constexpr int kFileLines = 4;
constexpr std::size_t kNameWidth = 8;
// A password file is a few short lines; more than this is not one.
constexpr std::size_t kMaxPasswordFile = 1u << 20;
// Stands in a slot that has no password file; OpenSlot opens nothing for it.
const std::string kNoFile = "NOPWD";

const char* const kHelpEnglish[kFileLines] = {
    " 1st line: BBS Password Request Text BEFORE Numbers", " 2nd line: Password String",
    " 3rd line: number of REQUESTS needing a PASSWORD Reply",
    " 4th line: number of RETURN to send AFTER Password Reply"};
const char* const kHelpItalian[kFileLines] = {" 1a linea: Testo dal BBS PRIMA dei Numeri",
                                              " 2a linea: Stringa della Password",
                                              " 3a linea: Quante VOLTE il BBS chiede la Password",
                                              " 4a linea: Quanti RETURN inviare DOPO la Password"};

// Each name is a control array of kFileLines elements, which the loops in Browse and OpenSlot rely
// on.
constexpr const char* kEditorControls[] = {"HLPLab1", "l1", "PWDt"};

std::string PwdFile(const std::string& base) {
  return base + ".PWD";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Why a name cannot be kept in its field of line 19, which is read back item
// by item (a comma ends an item, leading blanks are skipped) and split at
// "*"; empty when it can.
std::string NameProblem(const std::string& typed, bool italian) {
  // Trailing blanks are only padding of the stored field, so they do not count towards the 8
  // characters.
  const std::string name = core::TrimRight(typed);
  if (name.size() > kNameWidth)
    return italian ? "Nome non accettato: al massimo 8 caratteri."
                   : "Name not taken: at most 8 characters.";
  if (name.find_first_of("*,") != std::string::npos)
    return italian ? "Nome non accettato: \"*\" e \",\" non possono farne parte."
                   : "Name not taken: \"*\" and \",\" cannot be part of it.";
  // front() needs at least one character; NameChanged replaces an empty text before it gets here.
  if (typed.front() == ' ')
    return italian ? "Nome non accettato: non pu\u00f2 iniziare con uno spazio."
                   : "Name not taken: it cannot begin with a blank.";
  // Without the cast, bytes from 128 up would be negative where char is signed, and accented
  // letters would be refused as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32)
      return italian ? "Nome non accettato: caratteri di controllo."
                     : "Name not taken: it holds a control character.";
  return {};
}

// A line of the password file that must hold a number, with its name for messages and the range it
// may have. SavePassword goes through these; the first two lines are free text.
struct CountLine {
  int line;  // 0-based, as PWDt
  const char* english;
  const char* italian;
  core::NumberRange range;
};
// Used both while typing and in Store, so a time-out that Store accepts is one already in force.
constexpr core::NumberRange kTimeoutRange{1, 99999, false};

constexpr CountLine kCountLines[] = {
    {2, "line 3 (requests)", "linea 3 (richieste)", {0, 99, false}},
    {3, "line 4 (RETURNs)", "linea 4 (RETURN)", {0, core::kMaxExtraReturns, false}},
};

}  // namespace

ProgramSettings::ProgramSettings(ui::Application& ui, core::App& app)
    : Form(ui, core::kProgramSettings, "SKYDRIFT", {0, 0, 80, 25}), app_(app) {
  AddLabel("PRGlab", {0, 0, 78, 1}, "Program Environment Settings").centred = true;
  AddLabel("Label15", {1, 1, 30, 1}, " File Transfer TIMEOUT (Sec.)");
  auto& p15 = Add<ui::TextBox>("p15", {32, 1, 8, 1});
  p15.on_change = [this, &p15] {
    // The settings line follows each change of the text, but YappTimeout moves only for a number
    // in range: typing "0" leaves the last valid time-out working.
    app_.settings[15] = p15.text();
    // What is typed is in force once it is a time-out; until then the last one is.
    const auto seconds = core::ParseFieldNumber(p15.text(), kTimeoutRange);
    if (seconds.ok()) app_.settings.YappTimeout = seconds.value;
  };
  AddLabel("CharsetLab", {42, 1, 36, 1}, " Character set of the received text");
  // These four arrays run in parallel. Load picks an option by the number of the value TextCharset
  // returns, so their order must match that numbering.
  constexpr ui::Charset kCharsets[] = {ui::Charset::kCp437, ui::Charset::kLatin1,
                                       ui::Charset::kUtf8};
  const ui::Rect kCharsetPlaces[] = {{43, 2, 9, 1}, {53, 2, 14, 1}, {68, 2, 9, 1}};
  const char* const kCharsetNames[] = {"CP437", "ISO-8859-1", "UTF-8"};
  const char kCharsetKeys[] = {'C', 'I', 'U'};
  for (int i = 0; i < 3; ++i) {
    auto& option = Add<ui::OptionButton>("CharsetOPT", kCharsetPlaces[i], i);
    option.SetCaption(kCharsetNames[i]);
    option.SetAccessKey(kCharsetKeys[i]);
    // The value is copied into the handler because the local array is gone by the time of a click.
    option.on_click = [this, charset = kCharsets[i]] {
      app_.settings[core::kCharsetLine] = core::CharsetSettingValue(charset);
    };
  }
  auto& yappc = Add<ui::CheckBox>("YappcCHK", {1, 2, 38, 1});
  yappc.SetCaption("YAPPC: a checksum on every block");
  yappc.SetAccessKey('Y');
  yappc.on_click = [this, &yappc] {
    app_.settings[core::kYappcLine] = core::YappcSettingValue(yappc.value() == 1);
  };
  AddLabel("FiNamesLab", {1, 3, 32, 1}, " Password file names");
  for (int k = 0; k < kSlots; ++k) {
    // Right-aligned in 3 places: k = 8 shows "  9".
    const std::string digits = std::to_string(k + 1);
    auto& number =
        AddLabel("FiNumLab", {1, 4 + k, 3, 1}, std::string(3 - digits.size(), ' ') + digits, k);
    // The key is the last digit of the slot's number: 1 for slot 1, and 0 for a slot 10.
    number.SetAccessKey(static_cast<char>('0' + (k + 1) % 10));
    number.on_click = [this, k] { OpenSlot(k); };
    Add<ui::TextBox>("FiNames", {5, 4 + k, 10, 1}, k).on_change = [this, k] { NameChanged(k); };
  }
  AddLabel("HLPLab", {36, 3, 40, 8}, "").SetForeColor(ui::kRed);
  for (int i = 0; i < kFileLines; ++i) {
    AddLabel("HLPLab1", {18, 12 + i, 58, 1}, kHelpEnglish[i], i);
    AddLabel("l1", {18, 16 + i, 2, 1}, std::to_string(i + 1), i);
    auto& line = Add<ui::TextBox>("PWDt", {21, 16 + i, 54, 1}, i);
    // Index 1 is the second line, the password string, so its box is set as a password field.
    line.password = i == 1;
    // The same limit as in OpenSlot's check, so the box takes any line of a file that was opened.
    line.max_length = static_cast<int>(core::kMaxPasswordLine);
  }
  AddLabel("PrgStatusLab", {18, 20, 58, 1}, "").SetForeColor(ui::kRed);
  // These two buttons lie on the same places as Save and Quit below; Browse and OpenSlot keep only
  // one pair visible.
  AddButton("PWDAbort", {20, 21, 14, 1}, "PWD Abort ", 'B').on_click = [this] { AbortEdit(); };
  AddButton("PWDSave", {38, 21, 14, 1}, "PWD Save", 'W').on_click = [this] { SavePassword(); };
  AddButton("PrgSaveCMD", {20, 21, 14, 1}, "Save", 'S').on_click = [this] { Store(); };
  AddButton("PrgQuitCMD", {38, 21, 14, 1}, "Quit", 'Q').on_click = [this] { Quit(); };
}

void ProgramSettings::Load() {
  const bool it = app_.italian();
  control("HLPLab").SetCaption(it ? "\r\r\rClick\rsul NUMERO di un File\r(Nome < > NOPWD)\rper "
                                    "EDITARNE la Password"
                                  : "\r\r\rClick\ron a File NUMBER\r(Name < > NOPWD)\rto Edit the "
                                    "related Password");
  if (it) {
    control("PRGlab").SetCaption("Impostazione parametri generali");
    control("FiNamesLab").SetCaption("Nomi dei Files per le Password");
    control("CharsetLab").SetCaption(" Set di caratteri del testo ricevuto");
    control("YappcCHK").SetCaption("YAPPC: checksum su ogni blocco");
    for (int i = 0; i < kFileLines; ++i) control("HLPLab1", i).SetCaption(kHelpItalian[i]);
    SetButton(control("PWDAbort"), "Abbandona", 'B');
    SetButton(control("PWDSave"), "Salva PWD", 'W');
    SetButton(control("PrgSaveCMD"), "Salva", 'S');
    SetButton(control("PrgQuitCMD"), "Esce", 'E');
  }
  // Puts the form in its browsing state, with the password editor hidden, before anything is
  // filled in.
  Browse();
  auto& p15 = get<ui::TextBox>("p15");
  p15.SetText(app_.settings[15]);
  p15.SetSelStart(static_cast<int>(p15.text().size()));
  // Taken before the user can change a control, since the controls write straight into the
  // settings.
  app_.SettingBackup[15] = app_.settings[15];
  app_.SettingBackup[19] = app_.settings[19];
  app_.SettingBackup[core::kCharsetLine] = app_.settings[core::kCharsetLine];
  app_.SettingBackup[core::kYappcLine] = app_.settings[core::kYappcLine];
  get<ui::CheckBox>("YappcCHK").SetValue(core::YappcOn(app_.settings) ? 1 : 0);
  get<ui::OptionButton>("CharsetOPT", static_cast<int>(core::TextCharset(app_.settings)))
      .SetValue(true);
  // While this is set, NameChanged skips its check, so a stored name that breaks the rules is
  // shown as it is, with no beep or message.
  showing_names_ = true;
  for (int k = 0; k < kSlots; ++k)
    get<ui::TextBox>("FiNames", k)
        .SetText(core::TrimRight(app_.PwdFileName[static_cast<std::size_t>(k + 1)]));
  showing_names_ = false;
  p15.SetFocus();
}

// Runs on each change of a name box, also on those made by code. It either takes the text into the
// slot, puts NOPWD in place of an empty text, or goes back to the slot's last name.
void ProgramSettings::NameChanged(int k) {
  auto& name = get<ui::TextBox>("FiNames", k);
  std::string& slot = app_.PwdFileName[static_cast<std::size_t>(k + 1)];
  if (name.text().empty()) {
    name.SetText(kNoFile);  // fires again with the new text
    name.SelectAll();       // what is typed next replaces it
    return;
  }
  if (!showing_names_) {
    const std::string why = NameProblem(name.text(), app_.italian());
    if (!why.empty()) {
      // Back to the name before the key, the caret where that key went.
      const int caret = name.sel_start();
      // The slot still holds the name from before the key, as it is written only at the end of
      // this method. The caret is read first because the new text may move it.
      name.SetText(core::TrimRight(slot));
      if (core::TrimRight(slot) == kNoFile) {
        name.SelectAll();
      } else {
        // A typed character leaves the caret one place after it, so 4 goes back to 3; max keeps
        // the place from falling below 0.
        name.SetSelStart(std::max(0, caret - 1));
      }
      Refused(why);
      return;
    }
  }
  // The slot holds the field as line 19 stores it; the box shows the name
  // alone, so that what is typed after its end goes into the name.
  slot = core::FitWidth(name.text(), kNameWidth);
}

bool ProgramSettings::Refused(const std::string& why) {
  control("PrgStatusLab").SetCaption(why);
  app_.ui.Beep();
  return false;
}

// The names of the fields, each in its field of 8 characters.
std::string ProgramSettings::Line19() const {
  // Each slot takes 9 characters, the last one included: "ABC" becomes "ABC     *".
  std::string line19;
  for (int k = 1; k <= kSlots; ++k)
    line19 += core::FitWidth(app_.PwdFileName[static_cast<std::size_t>(k)], kNameWidth) + "*";
  return line19;
}

// Also called first by OpenSlot, so the yellow mark of another slot goes away and a refused
// opening leaves the form in a complete browsing state.
void ProgramSettings::Browse() {
  for (int k = 0; k < kSlots; ++k) control("FiNames", k).SetBackColor(ui::kWhite);
  for (const char* name : kEditorControls)
    for (int i = 0; i < kFileLines; ++i) control(name, i).SetVisible(false);
  control("PWDAbort").SetVisible(false);
  control("PWDSave").SetVisible(false);
  control("PrgSaveCMD").SetVisible(true);
  control("PrgQuitCMD").SetVisible(true);
  control("HLPLab").SetForeColor(ui::kRed);
  // Escape follows the visible pair of buttons: Quit here, PWD Abort while a file is edited.
  SetCancelControl("PrgQuitCMD");
}

void ProgramSettings::OpenSlot(int k) {
  Browse();
  control("PrgStatusLab").SetCaption("");
  const std::string name = core::TrimRight(get<ui::TextBox>("FiNames", k).text());
  if (name == kNoFile) return;
  // A file that cannot be opened is no error here: the editor then comes up with four empty lines,
  // to be written by SavePassword.
  const auto file = ReadFileLines(PwdFile(name), kMaxPasswordFile);
  // Only what the editor can show whole and write back unchanged is opened.
  if (file && file->cut) {
    Refused(app_.Tr("Not opened: ", "Non aperto: ") + PwdFile(name) +
            app_.Tr(" is larger than 1 MB.", " supera 1 MB."));
    return;
  }
  // Lines after the fourth are checked too, although the editor does not show them.
  for (std::size_t i = 0; file && i < file->lines.size(); ++i) {
    if (file->lines[i].size() <= core::kMaxPasswordLine) continue;
    Refused(app_.Tr("Not opened: ", "Non aperto: ") + PwdFile(name) + app_.Tr(" line ", " linea ") +
            std::to_string(i + 1) +
            app_.Tr(" is longer than 4096 characters.", " supera 4096 caratteri."));
    return;
  }
  // Set only after every refusal has been passed. SavePassword uses this name, so a change in the
  // name box during the edit does not send the text to another file.
  app_.PwdEditName = name;
  // A file with the two lines "A" and "B" fills the boxes with A, B, B, B; an empty file leaves
  // them blank.
  std::string last;
  for (int i = 0; i < kFileLines; ++i) {
    // Lines the file does not have repeat the last one it has.
    if (file && i < static_cast<int>(file->lines.size()))
      last = file->lines[static_cast<std::size_t>(i)];
    get<ui::TextBox>("PWDt", i).SetText(file ? last : std::string());
  }
  control("FiNames", k).SetBackColor(ui::kYellow);
  control("HLPLab").SetForeColor(ui::kGrey);
  for (const char* c : kEditorControls)
    for (int i = 0; i < kFileLines; ++i) control(c, i).SetVisible(true);
  control("PWDAbort").SetVisible(true);
  control("PWDSave").SetVisible(true);
  control("PrgSaveCMD").SetVisible(false);
  control("PrgQuitCMD").SetVisible(false);
  SetCancelControl("PWDAbort");
  control("PWDt", 0).SetFocus();
}

void ProgramSettings::AbortEdit() {
  Browse();
  ShowNames(app_.settings[19]);
}

void ProgramSettings::ShowNames(const std::string& list) {
  app_.PwdFileName[0] = "PWD File";
  std::size_t from = 0;
  showing_names_ = true;
  for (int k = 1; k <= kSlots; ++k) {
    std::string field;
    // From "ABC     *XY", the first field ends at the star at 8 and the next starts at 9. That one
    // has no star and ends with the text, which sets `from` past the end, so the slots left over
    // get an empty field.
    if (from <= list.size()) {
      const std::size_t star = std::min(list.find('*', from), list.size());
      field = list.substr(from, star - from);
      from = star + 1;
    }
    // The slot is set before the box, since a change of the box runs NameChanged, which stores the
    // name again in full width, or NOPWD when the field is empty.
    app_.PwdFileName[static_cast<std::size_t>(k)] = field;
    get<ui::TextBox>("FiNames", k - 1).SetText(core::TrimRight(field));
  }
  showing_names_ = false;
}

void ProgramSettings::SavePassword() {
  // Both counts are checked before anything is written: the first bad one gets the focus and the
  // file stays as it was.
  for (const CountLine& c : kCountLines) {
    auto& box = get<ui::TextBox>("PWDt", c.line);
    const auto count = core::ParseFieldNumber(box.text(), c.range);
    if (count.ok()) continue;
    box.SetFocus();
    Refused(std::string(app_.Tr("Not saved: ", "Non salvato: ")) + app_.Tr(c.english, c.italian) +
            " " + Quoted(box.text()) + " " +
            core::NumberFaultText(count.fault, c.range, app_.italian()) + ".");
    return;
  }
  const std::string file = PwdFile(app_.PwdEditName);
  // Each line is written with CR LF, whatever line ends the file had before.
  std::string text;
  for (int i = 0; i < kFileLines; ++i) text += get<ui::TextBox>("PWDt", i).text() + "\r\n";
  // Lines after the fourth (the responder's fifth, say) are kept as they are.
  if (auto old = ReadFileLines(file, kMaxPasswordFile))
    for (std::size_t i = kFileLines; i < old->lines.size(); ++i) text += old->lines[i] + "\r\n";
  // The mode gives reading and writing to the owner alone, as the file holds the password string.
  if (const auto failed = core::ReplaceFile(file, text, S_IRUSR | S_IWUSR)) {
    // The editor stays open with what was typed.
    control("PrgStatusLab")
        .SetCaption(app_.Tr("Cannot write ", "Impossibile scrivere ") + file + ": " + *failed);
    app_.ui.Beep();
    return;
  }
  Browse();
  control("PrgStatusLab").SetCaption("");
  // The names typed so far come into force together with the password, and a later PWD Abort
  // returns to them. The settings file itself is not written here; Store does that.
  app_.SettingBackup[19] = Line19();
  app_.settings[19] = app_.SettingBackup[19];
  core::LoadPasswordFiles(app_);
}

void ProgramSettings::Store() {
  auto& p15 = get<ui::TextBox>("p15");
  if (const auto seconds = core::ParseFieldNumber(p15.text(), kTimeoutRange); !seconds.ok()) {
    p15.SetFocus();
    Refused(std::string(app_.Tr("Not saved: TIMEOUT ", "Non salvato: TIMEOUT ")) +
            Quoted(p15.text()) + " " +
            core::NumberFaultText(seconds.fault, kTimeoutRange, app_.italian()) + ".");
    return;
  }
  // A save that fails takes nothing: the dialog stays open with what was
  // chosen, and what is in force stays what the file holds.
  core::SettingTable before = app_.settings.SettingLine;
  before[15] = app_.SettingBackup[15];
  before[core::kCharsetLine] = app_.SettingBackup[core::kCharsetLine];
  before[core::kYappcLine] = app_.SettingBackup[core::kYappcLine];
  app_.settings[15] = get<ui::TextBox>("p15").text();
  // The names stored are the names shown.
  app_.settings[19] = Line19();
  if (const auto failed = core::SaveSettingsOrUndo(app_.settings, before)) {
    control("PrgStatusLab")
        .SetCaption(core::NotSavedText(app_.italian(), core::kSettingsFileName, *failed));
    app_.ui.Beep();
    return;
  }
  // Reached only after a successful save, so the passwords loaded belong to the names just stored.
  core::LoadPasswordFiles(app_);
  app_.ui.Unload(core::kProgramSettings);
}

void ProgramSettings::Quit() {
  app_.settings[15] = app_.SettingBackup[15];
  app_.settings[core::kCharsetLine] = app_.SettingBackup[core::kCharsetLine];
  app_.settings[core::kYappcLine] = app_.SettingBackup[core::kYappcLine];
  // Typing may have changed the working time-out too, so it is worked out again from the restored
  // line.
  app_.settings.YappTimeout = core::NumericValue(app_.settings[15]);
  app_.ui.Unload(core::kProgramSettings);
}

}  // namespace dialogs
