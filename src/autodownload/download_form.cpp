/*
 * Takes an unattended download job from the fields of a window, steps it on a timer and paints how
 * it goes. Load prepares the window and opens the port; Go checks the fields, fills the shared job
 * record and puts the engine in its first working state. From then on ComTimer calls the engine,
 * which was given this form and its display methods at construction. The panels are Pictures that
 * print at a cursor, so those methods set current_x and current_y before they print. Quit ends the
 * job and gives the line back to the terminal window.
 */
#include "autodownload/download_form.h"

#include <algorithm>

#include "core/number_field.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/window_links.h"
#include "ui/text_area.h"
#include "yapp/frames.h"
#include "yapp/reception.h"

namespace autodownload {
namespace {

constexpr int kMessageWidth = 65;
// Stat is 26 cells wide and its lines start at column 1, so 24 blanks leave one cell free on
// either side.
constexpr int kStatusBlank = 24;
constexpr int kTransferBlank = 19;
// Forty characters for the 40 cells of Stat3, 2.5 percent a cell. Each number after the 1 ends on
// the cell it stands for: "25" on the 10th, "50" on the 20th, "75" on the 30th and "100" on the
// last.
constexpr const char* kScale = "1.......25........50........75.......100";
constexpr const char* kEntryFields[] = {"YappBBS", "YappTent", "YappStart", "YappInt"};
// 0 tries and an interval of 0 stand for their defaults (1 try, 1 minute).
constexpr core::NumberRange kTriesRange{0, 9999, false};
// The upper limit of 1440 minutes is one day.
constexpr core::NumberRange kIntervalRange{0, 1440, true};
// The file lists: a name a line.
constexpr const char* kListFields[] = {"YappRem", "YappLoc"};

// The terminal's receive timer, when the terminal is loaded (touching it
// otherwise would load the terminal and open the port).
void SetTerminalReceiving(ui::Application& ui, bool on) {
  if (!ui.IsLoaded(core::kTerminalWindow)) return;
  auto& timer = ui.form(core::kTerminalWindow).get<ui::Timer>("TermTimer");
  if (on) timer.interval = 1;
  timer.SetEnabled(on);
}

}  // namespace

// Cuts at each CR and skips the character after it unseen, so the text must have CR LF line ends.
// "A\r\n\r\nB" gives "A", "" and "B". A line end at the very end adds no empty line, and an empty
// text gives no lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const auto cr = text.find('\r', from);
    if (cr == std::string::npos) break;
    lines.push_back(text.substr(from, cr - from));
    // A CR as the last character has nothing after it to skip: for "A\r" `from` becomes 2, the
    // size, rather than 3.
    from = cr + 2 <= text.size() ? cr + 2 : text.size();
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// Builds the controls and ties their handlers only; reading the settings, the Italian captions and
// opening the port wait for Load.
DownloadForm::DownloadForm(ui::Application& ui, core::App& app, DownloadJob& job)
    : Form(ui, core::kDownloadJobWindow, "SKYDRIFT", {0, 0, 80, 25}),
      app_(app),
      job_(job),
      link_(app.tnc),
      engine_(app, link_, job, *this) {
  auto& title =
      AddLabel("YappLab1", {1, 0, 76, 1}, std::string(22, ' ') + "Automatic YAPP files DOWNLOAD");
  title.SetForeColor(ui::kBlue);
  // The example: a first node, a second one reached through a digipeater,
  // and the BBS.
  AddLabel("YappLab2", {1, 1, 76, 1},
           " Path and BBS to connect (Ex: RELAY-1/HILL-2 v DIGI/N0BBS-1)")
      .SetAccessKey('P');
  Add<ui::TextBox>("YappBBS", {1, 2, 76, 1});
  AddLabel("YappLab3", {1, 3, 37, 1}, " Remote files Path and Names").SetAccessKey('R');
  AddLabel("YappLab4", {40, 3, 37, 1}, " Local Files Path and Names").SetAccessKey('L');
  Add<ui::TextArea>("YappRem", {1, 4, 37, 5});
  Add<ui::TextArea>("YappLoc", {40, 4, 37, 5});
  AddLabel("YappLab5", {1, 9, 40, 1}, "  Max Tries   Start Time    Interval").SetAccessKey('M');
  Add<ui::TextBox>("YappTent", {3, 10, 6, 1});
  Add<ui::TextBox>("YappStart", {15, 10, 7, 1});
  Add<ui::TextBox>("YappInt", {28, 10, 6, 1});
  AddButton("YappGoCMD", {44, 10, 8, 1}, "GO", 'G').on_click = [this] { Go(); };
  AddButton("YappQuitCMD", {56, 10, 10, 1}, "Quit", 'Q').on_click = [this] { Quit(); };
  auto& clock = Add<ui::Picture>("YappOrologio", {68, 10, 9, 1});
  clock.SetBackColor(ui::kBlack);
  clock.SetForeColor(ui::kLightGreen);
  clock.Clear();

  auto& message = Add<ui::Picture>("Mlab", {1, 11, kMessageWidth, 1});
  message.SetBackColor(ui::kBlue);
  message.SetForeColor(ui::kYellow);
  auto& status = Add<ui::Picture>("Stat", {1, 12, 26, 10});
  status.SetBackColor(ui::kCyan);
  auto& transfer = Add<ui::Picture>("Stat2", {29, 12, 46, 6});
  transfer.SetBackColor(ui::kCyan);
  auto& scale = Add<ui::Picture>("Stat3", {29, 19, 40, 1});
  scale.SetBackColor(ui::kBlue);
  scale.SetForeColor(ui::kLightCyan);
  // Lies over the left end of Stat3, starting at the same cell. ShowProgress widens it, so the
  // part done shows the same scale in other colours.
  auto& filled = Add<ui::Picture>("Stat4", {29, 19, 1, 1});
  filled.SetBackColor(ui::kYellow);
  filled.SetForeColor(ui::kRed);
  auto& why = Add<ui::Picture>("YappWhy", {29, 20, 46, 3});
  why.SetForeColor(ui::kRed);
  // Two strips set off by one cell make the shadow of Stat: the panel ends at column 26 and row
  // 21, the strips lie on column 27 and row 22.
  auto& shadow_v = Add<ui::Picture>("OmbraV", {27, 13, 1, 10});
  auto& shadow_o = Add<ui::Picture>("OmbraO", {2, 22, 26, 1});
  for (ui::Picture* p : {&shadow_v, &shadow_o}) {
    p->SetBackColor(ui::kDarkGrey);
    p->SetCaption(" ");
  }
  // All panels start hidden. Go brings up five of them through ShowPanels; the scale and its
  // filled part wait for ShowProgress, and YappWhy for a failed try.
  for (ui::Picture* p :
       {&message, &status, &transfer, &scale, &filled, &why, &shadow_v, &shadow_o}) {
    p->Clear();
    p->SetVisible(false);
  }

  // A label's Alt key puts the focus in the field it heads.
  const std::pair<const char*, const char*> heads[] = {{"YappLab2", "YappBBS"},
                                                       {"YappLab3", "YappRem"},
                                                       {"YappLab4", "YappLoc"},
                                                       {"YappLab5", "YappTent"}};
  // `f` copies a pointer to a string literal, which stays good after `heads` is gone.
  for (const auto& [label, field] : heads)
    control(label).on_click = [this, f = field] { control(f).SetFocus(); };

  for (const char* name : kEntryFields) {
    // The handler is in place from the start but lets keys through until Lock sets locked_.
    get<ui::TextBox>(name).on_key_press = [this](int& key) {
      if (locked_) key = 0;
    };
  }

  SetCancelControl("YappQuitCMD");
  AddTimer("YappOrolTim", 0, true).on_timer = [this] { ShowClock(); };
  // The pace is set after the tick, because the tick may have moved the job to another state.
  AddTimer("ComTimer", 1, true).on_timer = [this] {
    engine_.JobTick();
    PaceJobTimer();
  };
}

// A job at work steps at every tick; with none, or one waiting for its start
// time, a PC clock tick is often enough and the window costs next to nothing.
void DownloadForm::PaceJobTimer() {
  const int s = job_.JobState;
  // The PC clock ticks about 18.2 times a second, which makes 55 ms a tick.
  get<ui::Timer>("ComTimer").interval = s == state::kIdle || s == state::kWaitTryTime ? 55 : 1;
}

void DownloadForm::Load() {
  // Keeps the terminal's timer from competing with the job for what the TNC sends; Quit turns it
  // on again.
  SetTerminalReceiving(app_.ui, false);
  get<ui::Timer>("YappOrolTim").interval = 1000;
  control("YappGoCMD").SetEnabled(true);
  control("YappQuitCMD").SetEnabled(true);
  if (app_.italian()) {
    control("YappLab1")
        .SetCaption(std::string(19, ' ') + "SKYDRIFT - DownLoad Automatico di Files");
    control("YappLab2")
        .SetCaption(" Percorso e BBS da connettere (Es: RELAY-1/HILL-2 v DIGI/N0BBS-1)");
    control("YappLab3").SetCaption(" Files sul BBS (percorso\\nome)");
    control("YappLab4").SetCaption(" Files sul PC locale (percorso\\nome)");
    control("YappLab5").SetCaption(" Tentativi     Inizio      Intervallo");
    control("YappLab5").SetAccessKey('T');
    control("YappQuitCMD").SetCaption("Esce");
    control("YappQuitCMD").SetAccessKey('E');
  }
  scale_ = kScale;
  yapp::InitYappFrames(app_.yapp_frames);
  // The file is made sure of before it is read, and both come before entries 13 and 17 are used
  // below.
  core::EnsureSettingsFile(app_.settings);
  core::LoadSettings(app_.settings);
  // The start-up file takes seconds on a slow line: the window is shown
  // first, its title saying so, rather than after the file has gone out.
  auto& title = control("YappLab1");
  // Keeps the title in whichever language it now has, to put it back once the port is open.
  const std::string caption = title.caption();
  if (app_.settings[13] == "INI") {
    title.SetCaption(std::string(22, ' ') + app_.Tr("Sending SKYDRIFT.", "Invio di SKYDRIFT.") +
                     app_.settings[17] + app_.Tr(" to the TNC…", " al TNC…"));
    Show();
  }
  app_.tnc.OpenTncPort();
  title.SetCaption(caption);
  ShowClock();
  control("YappBBS").SetFocus();
}

void DownloadForm::ShowClock() {
  auto& clock = get<ui::Picture>("YappOrologio");
  clock.Clear();
  clock.current_x = 0;
  clock.current_y = 0;
  clock.Print(std::string(" ").append(core::TimeText(app_.clock.Now())));
}

// Points the user to the field at fault with its words, a beep and the focus. A field missing from
// the table leaves the message in Mlab as it is, which Go relies on for YappLoc.
bool DownloadForm::Refuse(const char* field) {
  // Each field's own words; a refused local name has said which remote name it is for.
  static constexpr struct {
    const char* field;
    const char* why;
  } kWhy[] = {
      {"YappBBS", " Path and BBS to connect: required / Percorso e BBS: obbligatori"},
      {"YappRem", " Remote files: at least one name / Files sul BBS: almeno un nome"},
      {"YappTent", " Max Tries: a whole number / Tentativi: un numero intero"},
      {"YappStart", " Start Time: hh:mm, 00:00 to 23:59 / Inizio: hh:mm, 00:00-23:59"},
      {"YappInt", " Interval: minutes, a number / Intervallo: minuti, un numero"},
  };
  for (const auto& entry : kWhy) {
    if (std::string(entry.field) != field) continue;
    control("Mlab").SetVisible(true);
    ShowJobMessage(entry.why);
  }
  app_.ui.Beep();
  control(field).SetFocus();
  return false;
}

// Checks the fields from the top of the window down and returns at the first bad one. Values go
// into the job record as they are accepted, so a refusal can leave it partly filled; the job does
// not start then, since only the last steps move it out of kIdle.
void DownloadForm::Go() {
  engine_.EnterState(state::kIdle);
  // An earlier Quit may have left the link dropping the rest of a transfer, and the new job needs
  // what comes in.
  app_.tnc.StopDropping();
  const std::string path = get<ui::TextBox>("YappBBS").text();
  if (path.empty()) {
    Refuse("YappBBS");
    return;
  }
  // Clears all hops first, so that a path shorter than the last one leaves no old node behind.
  job_.Hops.fill({});
  std::string rest = path;
  // Hops count from 1. "RELAY-1/HILL-2 v DIGI/N0BBS-1" gives "RELAY-1" and "HILL-2 v DIGI" as hops
  // and leaves "N0BBS-1" as the target. Without a slash the whole text is the target; past
  // kMaxHops any further slashes stay in it.
  for (std::size_t n = 1; n <= kMaxHops; ++n) {
    const auto slash = rest.find('/');
    if (slash == std::string::npos) break;
    job_.Hops[n] = rest.substr(0, slash);
    rest.erase(0, slash + 1);
  }
  job_.TargetBbs = rest;

  // Lines past the tenth are not part of the job.
  std::vector<std::string> remote = SplitLines(get<ui::TextArea>("YappRem").Text());
  if (remote.size() > kMaxJobFiles) remote.resize(kMaxJobFiles);
  job_.FileCount = static_cast<int>(remote.size());
  if (job_.FileCount == 0) {
    Refuse("YappRem");
    return;
  }
  std::vector<std::string> local = SplitLines(get<ui::TextArea>("YappLoc").Text());
  // Counted before the resize, which adds empty names or cuts surplus ones until each remote file
  // has one local name.
  const std::size_t typed = local.size();
  local.resize(remote.size());
  std::string shown;
  for (std::size_t i = 0; i < remote.size(); ++i) {
    // Only names past the typed lines are made up: with three remote files and one local line, the
    // second and third are derived. A blank line typed among them is not filled in, and a remote
    // name that yields nothing gives an empty one for the check below.
    if (i >= typed) local[i] = yapp::LocalNameFromRemote(remote[i]).value_or("");
    // The job's lists count from 1, as FileIndex does.
    job_.RemoteNames[i + 1] = remote[i];
    job_.LocalNames[i + 1] = local[i];
    shown += local[i] + "\r\n";
  }
  // Shown before the check, so that the user sees the derived names even when one is refused.
  get<ui::TextArea>("YappLoc").SetText(shown);
  for (std::size_t i = 0; i < local.size(); ++i) {
    // A typed name may have a directory, but must end in a file's name.
    if (yapp::LocalNameFromRemote(local[i])) continue;
    control("Mlab").SetVisible(true);
    ShowJobMessage(" No local file for " + remote[i] + " / Nessun file locale per " + remote[i]);
    Refuse("YappLoc");
    return;
  }

  // An empty field is let through here and takes the default; any other fault is refused.
  const auto tries = core::ParseFieldNumber(get<ui::TextBox>("YappTent").text(), kTriesRange);
  if (!tries.ok() && tries.fault != core::NumberFault::kEmpty) {
    Refuse("YappTent");
    return;
  }
  job_.MaxTries = std::max(tries.whole(), 1);

  const std::string start = get<ui::TextBox>("YappStart").text();
  // An empty start time is stored just as 00:00 is.
  if (start.empty()) {
    job_.StartHour = 0;
    job_.StartMinute = 0;
  } else {
    // The form is fixed: two characters, a colon at index 2, then the minutes. "07:30" gives 7 and
    // 30, while "7:30" is refused, having "3" where the colon belongs. The length is tested before
    // substr(3), which throws on a text shorter than 3.
    const auto hour = core::ParseFieldNumber(start.substr(0, 2), {0, 23});
    const auto minute = core::ParseFieldNumber(start.size() < 3 ? "" : start.substr(3), {0, 59});
    if (start.size() < 3 || start[2] != ':' || !hour.ok() || !minute.ok()) {
      Refuse("YappStart");
      return;
    }
    job_.StartHour = hour.whole();
    job_.StartMinute = minute.whole();
  }

  const auto interval = core::ParseFieldNumber(get<ui::TextBox>("YappInt").text(), kIntervalRange);
  if (!interval.ok() && interval.fault != core::NumberFault::kEmpty) {
    Refuse("YappInt");
    return;
  }
  job_.RetryInterval = interval.value > 0 ? interval.value : 1;
  // With a single try there is no next one to wait for.
  if (job_.MaxTries == 1) job_.RetryInterval = 0;
  // Puts the values in force back in the fields, so a default taken for an empty field is seen.
  get<ui::TextBox>("YappTent").SetText(core::NumberText(job_.MaxTries));
  get<ui::TextBox>("YappInt").SetText(core::NumberText(job_.RetryInterval));

  // The record is complete before the engine enters kPrepare and starts to work from it.
  job_.TryNumber = 1;
  job_.FileIndex = 1;
  engine_.EnterState(state::kPrepare);
  // Brings the timer from the idle 55 to 1 at once, rather than after the next slow tick.
  PaceJobTimer();
  ShowPanels();
  ClearJobMessage();
  if (app_.italian()) {
    // The label and the aligned name share 23 cells in either language, 4 and 19 here or 11 and 12
    // below, within the 24 that ClearJobStatus wipes.
    ShowJobStatus(0, "BBS " + RightAligned(job_.TargetBbs, 19), 1);
    ShowJobStatus(1, "Inizio lavoro  " + core::TimeText(app_.clock.Now()), 1);
  } else {
    ShowJobStatus(0, "Target BBS " + RightAligned(job_.TargetBbs, 12), 1);
    ShowJobStatus(1, "Job start at   " + core::TimeText(app_.clock.Now()), 1);
  }
  control("YappGoCMD").SetEnabled(false);
  // Comes last: Lock remembers the texts as they stand and would undo the SetText calls above if
  // it ran before them.
  Lock();
}

// The fields take no more keys, and a text put in from outside is undone.
void DownloadForm::Lock() {
  locked_ = true;
  for (const char* name : kEntryFields) {
    auto& box = get<ui::TextBox>(name);
    // `kept` is a copy taken at locking time. The comparison also stops the handler from going
    // round again when its own SetText counts as a change.
    box.on_change = [&box, kept = box.text()] {
      if (box.text() != kept) box.SetText(kept);
    };
  }
  for (const char* name : kListFields) get<ui::TextArea>(name).read_only = true;
  control("YappBBS").SetFocus();
}

void DownloadForm::Quit() {
  // The rest of a file the BBS is sending is no text for the terminal.
  const int at = engine_.job().JobState;
  // Relies on the order of the state constants: whatever lies from kAwaitSendInit to kBadBlock
  // counts as receiving, so a state added between them does too.
  const bool receiving = at >= state::kAwaitSendInit && at <= state::kBadBlock;
  engine_.QuitJob();
  if (receiving) app_.tnc.DropTransferRest();
  app_.ui.Unload(core::kDownloadJobWindow);
  SetTerminalReceiving(app_.ui, true);
}

void DownloadForm::ShowPanels() {
  for (const char* name : {"OmbraV", "OmbraO", "Stat", "Stat2", "Mlab"}) {
    control(name).SetVisible(true);
  }
  control("OmbraV").SetCaption("");
  control("OmbraO").SetCaption("");
}

void DownloadForm::ShowJobMessage(const std::string& text) {
  auto& area = get<ui::Picture>("Mlab");
  area.current_x = 0;
  area.current_y = 0;
  area.Print(core::FitWidth(text, kMessageWidth));
}

void DownloadForm::ClearJobMessage() {
  get<ui::Picture>("Mlab").Clear();
}

void DownloadForm::ShowJobStatus(int row, const std::string& text, int column) {
  auto& panel = get<ui::Picture>("Stat");
  panel.current_x = column;
  panel.current_y = row;
  panel.Print(text);
}

// Blanks from FIRST_ROW down to row 9, the last of the panel's ten, and leaves the rows above as
// they are, which Clear would not.
void DownloadForm::ClearJobStatus(int first_row) {
  for (int row = first_row; row <= 9; ++row) ShowJobStatus(row, std::string(kStatusBlank, ' '), 1);
}

// Takes the column before the row, the other way round from ShowJobStatus. CLEAR_FIRST wipes 19
// cells from the column on, so a short text leaves no tail of a longer one; without it the text is
// laid over what is there.
void DownloadForm::ShowTransferText(int column, int row, const std::string& text,
                                    bool clear_first) {
  auto& panel = get<ui::Picture>("Stat2");
  if (clear_first) {
    panel.current_x = column;
    panel.current_y = row;
    panel.Print(std::string(kTransferBlank, ' '));
  }
  panel.current_x = column;
  panel.current_y = row;
  panel.Print(text);
}

void DownloadForm::ClearTransferPanel() {
  get<ui::Picture>("Stat2").Clear();
}

// WIDTH counts cells of the 40-cell scale: 10 prints "1.......25" in the filled colours. A width
// of 0 or less still shows one cell; the upper end is not limited here, so the caller must keep it
// to 40.
void DownloadForm::ShowProgress(int width) {
  auto& scale = get<ui::Picture>("Stat3");
  auto& filled = get<ui::Picture>("Stat4");
  for (ui::Picture* p : {&scale, &filled}) {
    p->SetVisible(true);
    p->Clear();
  }
  scale.current_x = 0;
  scale.current_y = 0;
  scale.Print(scale_);
  ui::Rect r = filled.rect();
  r.width = std::max(1, width);
  filled.SetRect(r);
  filled.current_x = 0;
  filled.current_y = 0;
  filled.Print(scale_.substr(0, static_cast<std::size_t>(r.width)));
}

void DownloadForm::HideProgress() {
  control("Stat3").SetVisible(false);
  control("Stat4").SetVisible(false);
}

// An empty REASON takes the notice of an earlier failure off the screen.
void DownloadForm::ShowTryFailure(int try_number, const std::string& reason) {
  auto& why = get<ui::Picture>("YappWhy");
  why.Clear();
  why.SetVisible(!reason.empty());
  if (reason.empty()) return;
  const std::string number = core::NumberText(try_number);
  why.current_x = 0;
  why.current_y = 0;
  why.Print("Try" + number + " failed / Tentativo" + number + " fallito:", true);
  // The reason over the two rows below.
  const auto width = static_cast<std::size_t>(why.rect().width);
  why.Print(reason.substr(0, width), true);
  // At a width of 46 a reason of 60 characters prints as 46 and 14. Past 92 it is cut, as the
  // heading and two rows fill the picture.
  if (reason.size() > width) why.Print(reason.substr(width, width));
}

void DownloadForm::Beep() {
  app_.ui.Beep();
}

}  // namespace autodownload
