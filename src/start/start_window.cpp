#include "start/start_window.h"

#include <array>
#include <string_view>

#include "core/file_write.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/window_links.h"
#include "yapp/frames.h"

namespace start {

using namespace core;
namespace {

// Code page 437 blocks.
constexpr char kFullBlock = '\xdb';
// Fills the top half of a cell, so the stripe lies close under the letters.
constexpr char kUpperHalf = '\xdf';

// Holds what Load and DrawCredits change with the language. Language, Set COM and Set TNC keep the
// keys L, C and T in both languages, so the keys here must stay clear of those.
struct Texts {
  const char* version;
  const char* notice1;  // the two-line distribution notice
  const char* notice2;
  const char* mouse;
  const char* start;
  const char* help;
  const char* quit;
  // Access keys, each a letter of its caption.
  char start_key, help_key, quit_key;
};

// The credits are printed into a picture area, so they are code page 437
// bytes (0x82 is e acute); captions are UTF-8.
constexpr Texts kEnglishTexts{"SKYDRIFT Packet Terminal  Version 1.0",
                              "Free software: copy it and give it away as you like,",
                              "but do not sell it or distribute it for profit.",
                              "M O U S E  required!",
                              "Start",
                              "Help!",
                              "Quit",
                              'S',
                              'H',
                              'Q'};
// The blank after \x82 matters: a hex escape takes in every hex digit that follows, so a "d"
// directly behind it would become part of the number.
constexpr Texts kItalianTexts{"SKYDRIFT Terminale Packet  Versione 1.0",
                              "Programma libero: copiatelo e regalatelo come volete,",
                              "ma non vendetelo n\x82 distribuitelo a scopo di lucro.",
                              "\u00e8 richiesto il MOUSE",
                              "Inizia",
                              "Aiuto",
                              "Esce",
                              'I',
                              'A',
                              'E'};

const Texts& TextsFor(const App& app) {
  return app.italian() ? kItalianTexts : kEnglishTexts;
}

// SKYDRIFT in blocks, 5 rows high; '#' is a full block. The three groups are
// drawn green, white and red.
constexpr int kGlyphRows = 5;
using Glyph = std::array<std::string_view, kGlyphRows>;
// All rows of one glyph must have the same width, because LogoRow sets the next letter right
// behind the row and takes the stripe's length from row 0. The widths are 7 here and 2 for kI.
constexpr Glyph kS{" ######", "##     ", " ##### ", "     ##", "###### "};
constexpr Glyph kK{"##   ##", "##  ## ", "#####  ", "##  ## ", "##   ##"};
constexpr Glyph kY{"##   ##", " ## ## ", "  ###  ", "  ###  ", "  ###  "};
constexpr Glyph kD{"###### ", "##   ##", "##   ##", "##   ##", "###### "};
constexpr Glyph kR{"###### ", "##   ##", "###### ", "##  ## ", "##   ##"};
constexpr Glyph kI{"##", "##", "##", "##", "##"};
constexpr Glyph kF{"#######", "##     ", "#####  ", "##     ", "##     "};
constexpr Glyph kT{"#######", "  ###  ", "  ###  ", "  ###  ", "  ###  "};

struct LogoPart {
  std::array<const Glyph*, 3> glyphs;
  int color;
};
// With gaps the parts are 27, 22 and 18 columns wide, 67 in all. Starting at column 2 they end
// inside the 78 columns of the picture; a further letter has to fit in what is left.
constexpr std::array<LogoPart, 3> kLogo{{
    {{&kS, &kK, &kY}, ui::kGreen},
    {{&kD, &kR, &kI}, ui::kWhite},
    {{&kF, &kT, nullptr}, ui::kRed},
}};
constexpr int kLogoColumn = 2;
constexpr int kLetterGap = 2;

// Row `row` of one part; row kGlyphRows is a stripe under the letters.
std::string LogoRow(const LogoPart& part, int row) {
  const bool stripe = row == kGlyphRows;
  std::string text;
  for (const Glyph* g : part.glyphs) {
    if (!g) continue;
    // The gap goes in front of each letter but the first, and is part of the stripe, which so runs
    // unbroken below a group.
    if (!text.empty()) text.append(kLetterGap, stripe ? kUpperHalf : ' ');
    for (char c : (*g)[stripe ? 0 : row]) text += stripe ? kUpperHalf : c == '#' ? kFullBlock : ' ';
  }
  // The closing gap is blank on the stripe row too, so the stripe breaks between two colours. For
  // the second group it is 7 + 2 + 7 + 2 + 2 = 20 columns long, then 2 blanks.
  return text + std::string(kLetterGap, ' ');
}

// Serves as the picture's width and as the measure DrawCredits centres in, so the two cannot drift
// apart.
constexpr int kCreditsWidth = 76;

}  // namespace

StartWindow::StartWindow(ui::Application& ui, App& app)
    : Form(ui, kStartWindow, "SKYDRIFT", {0, 0, 80, 25}), app_(app) {
  SetBackColor(ui::kBlue);
  auto& logo = Add<ui::Picture>("logo", {0, 1, 78, kGlyphRows + 1});
  logo.SetBackColor(ui::kBlack);
  logo.Clear();
  auto& autore = Add<ui::Picture>("autore", {1, 9, kCreditsWidth, 4});
  autore.SetBackColor(ui::kBlack);
  autore.Clear();
  auto& mouse = AddLabel("MoseLabel", {24, 14, 30, 1}, kEnglishTexts.mouse);
  mouse.centred = true;
  mouse.SetBackColor(ui::kBlue);
  mouse.SetForeColor(ui::kYellow);

  AddButton("start", {8, 16, 14, 1}, "Start", 'S').on_click = [this] {
    EnsureSettingsFile(app_.settings);
    app_.ui.Show(kTerminalWindow);  // its Load hides this window
  };
  AddButton("Language", {28, 16, 23, 1}, "Language", 'L').on_click = [this] { SwitchLanguage(); };
  AddButton("Help", {57, 16, 13, 1}, "Help!", 'H').on_click = [this] { app_.ui.Show(kHelpViewer); };
  AddButton("SCom", {8, 18, 14, 1}, "Set COM", 'C').on_click = [this] { OpenSerialDialog(); };
  AddButton("STNC", {28, 18, 23, 1}, "Set TNC", 'T').on_click = [this] {
    app_.ui.Show(kSuffixDialog);
  };
  AddButton("Quit", {57, 18, 13, 1}, "Quit", 'Q').on_click = [this] { EndProgram(app_); };
  // Shared by ShowSettingsNote, ShowFirstStart and a failed SwitchLanguage; the last one to write
  // wins.
  auto& note = AddLabel("SetNoteLabel", {2, 20, 76, 2}, "");
  note.SetBackColor(ui::kBlue);
  note.SetForeColor(ui::kYellow);
}

void StartWindow::Load() {
  yapp::InitYappFrames(app_.yapp_frames);
  // Comes before LoadSettings so that there is a file to read, also on the first start in a
  // folder.
  EnsureSettingsFile(app_.settings);
  LoadSettings(app_.settings);
  ChooseLanguage();
  // While this value stands, Set COM opens the serial dialog, and saving there leaves the port
  // closed.
  app_.LinkState = kTerminalNotRun;
  DrawLogo();

  const Texts& t = TextsFor(app_);
  app_.VersionText = t.version;
  control("MoseLabel").SetCaption(t.mouse);
  control("Help").SetCaption(t.help);
  control("Help").SetAccessKey(t.help_key);
  control("Quit").SetCaption(t.quit);
  control("Quit").SetAccessKey(t.quit_key);
  control("start").SetCaption(t.start);
  control("start").SetAccessKey(t.start_key);
  DrawCredits();
  ShowSettingsNote();
}

// Lines of the settings file that were replaced by their defaults are named
// once, at the first start window after the load that found them.
void StartWindow::ShowSettingsNote() {
  Settings& s = app_.settings;
  // Remembering the list already told keeps the note from coming back when a language switch
  // reloads the window. If a later load replaces other lines, the lists differ and the note
  // appears again.
  if (s.replaced.empty() || s.replaced == s.replaced_told) return;
  s.replaced_told = s.replaced;
  control("SetNoteLabel")
      .SetCaption(std::string(kSettingsFileName) + ": " +
                  app_.Tr("defaults used for ", "valori iniziali per ") +
                  LineList(s.replaced, app_.italian()) +
                  app_.Tr(" (missing or not valid)", " (mancanti o non validi)"));
}

void StartWindow::ShowFirstStart() {
  control("SetNoteLabel")
      .SetCaption(app_.Tr("A new folder: SKYDRIFT.SET was made here. Set COM (Alt+C) chooses "
                          "the TNC's port, Help! (Alt+H) tells how to begin.",
                          "Cartella nuova: creato SKYDRIFT.SET. Set COM (Alt+C) sceglie la "
                          "porta del TNC, Aiuto (Alt+A) spiega come iniziare."));
}

void StartWindow::ChooseLanguage() {
  app_.UiLanguage = kEnglish;
  std::string& line = app_.settings[16];
  ui::Control& button = control("Language");
  if (line.empty() || line == "   " || line == "NOT") {
    button.SetCaption("Cambia in: Italiano");
    line = "ENG";  // written with the next save
  } else if (line == "ITA") {
    button.SetCaption("Change to English");
    app_.UiLanguage = kItalian;
  } else if (line == "ENG") {
    button.SetCaption("Cambia in: Italiano");
  }
}

void StartWindow::DrawLogo() {
  auto& logo = get<ui::Picture>("logo");
  logo.Clear();
  // Runs one row past the letters, to row 5, for the stripe; the picture is made kGlyphRows + 1
  // rows high for it.
  for (int row = 0; row <= kGlyphRows; ++row) {
    logo.current_x = kLogoColumn;
    logo.current_y = row;
    // The column is set once for the row: each part continues where the print before it ended, so
    // the order in kLogo is the order on screen.
    for (const LogoPart& part : kLogo) {
      logo.SetForeColor(part.color);
      logo.Print(LogoRow(part, row));
    }
  }
}

void StartWindow::DrawCredits() {
  const Texts& t = TextsFor(app_);
  auto& autore = get<ui::Picture>("autore");
  autore.Clear();
  // Kept in a local because the array below holds only a view of the text, which must live until
  // the loop is done.
  const std::string author = AuthorshipLine(app_);
  const std::array<std::pair<std::string_view, int>, 4> lines{{
      {t.version, ui::kYellow},
      {author, ui::kWhite},
      {t.notice1, ui::kLightCyan},
      {t.notice2, ui::kLightCyan},
  }};
  for (const auto& [text, color] : lines) {
    // Centres by bytes, which equal columns in code page 437. The 37 characters of the English
    // version line get (76 - 37) / 2 = 19 blanks. A text of 76 or more gets none; a negative pad
    // would turn into a huge count in the cast below.
    const int pad =
        text.size() < kCreditsWidth ? (kCreditsWidth - static_cast<int>(text.size())) / 2 : 0;
    autore.SetForeColor(color);
    autore.current_x = 0;
    autore.Print(std::string(static_cast<std::size_t>(pad), ' ') + std::string(text), true);
  }
}

void StartWindow::SwitchLanguage() {
  const SettingTable before = app_.settings.SettingLine;
  std::string& line = app_.settings[16];
  if (line == "ITA")
    line = "ENG";
  else if (line == "ENG")
    line = "ITA";
  // A switch that cannot be saved is not made.
  if (const auto failed = SaveSettingsOrUndo(app_.settings, before)) {
    control("SetNoteLabel").SetCaption(NotSavedText(app_.italian(), kSettingsFileName, *failed));
    app_.ui.Beep();
    return;
  }
  // Load chooses the captions again from the new value; the focus stays on
  // this button, so pressing Enter again switches back.
  app_.ui.Reload(kStartWindow);
  app_.ui.form(kStartWindow).control("Language").SetFocus();
}

void StartWindow::OpenSerialDialog() {
  if (app_.LinkState != kTerminalNotRun) {
    // The terminal has run and owns the port now; its own panel reaches the dialog.
    for (int i = 0; i < 3; ++i) app_.ui.Beep();
    return;
  }
  // Called again, as under Start, in case the file has gone since Load ran.
  EnsureSettingsFile(app_.settings);
  // The serial dialog closes with Hide and stays loaded. Reload runs its Load again, which shows
  // the present settings and takes a new backup for Abort.
  app_.ui.Reload(kSerialDialog);
}

}  // namespace start
