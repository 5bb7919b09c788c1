#include "ui/finalcut/fc_app.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ui/finalcut/backend.h"
#include "ui/finalcut/fc_keys.h"
#include "ui/finalcut/key_actions.h"

namespace ui::finalcut {
namespace {

// Set by SIGTERM and SIGHUP: the loop ends the program the normal way, so the
// port is closed and the terminal given back.
volatile sig_atomic_t stop_requested = 0;
void RequestStop(int) {
  stop_requested = 1;
}

}  // namespace

using ::finalcut::FPoint;
using ::finalcut::FSize;

namespace {

// How long one turn of the loop may wait for input. While a timer of 1 ms
// runs, a turn takes a little over this, which gives well over 100 ticks a
// second; otherwise the wait lasts until the next timer is due, at most the
// longest wait (which bounds how late a mouse event of the console's gpm,
// whose descriptor the wait does not watch, can be).
constexpr std::uint64_t kFastTickUs = 5000;
constexpr std::uint64_t kLongestWaitUs = 250000;
// Text streaming in changes the forms at every tick, and bringing the screen
// up to date costs far more than taking the bytes in. What only changes the
// contents of the windows shown goes out at most once a frame; a key or a
// click, a window opened, closed or raised, and a resize go out at once.
constexpr double kFrameMs = 125.0;
// The windows are laid out for this much; a smaller screen shows a note
// instead of windows cut short.
constexpr std::size_t kLeastWidth = 80;
constexpr std::size_t kLeastHeight = 25;

void WriteTerminal(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

Desktop::Desktop(FcApp& app, ::finalcut::FWidget* parent) : FWidget(parent), app_(app) {
  setGeometry(FPoint{1, 1}, FSize{getDesktopWidth(), getDesktopHeight()}, false);
}

void Desktop::adjustSize() {
  setGeometry(FPoint{1, 1}, FSize{getDesktopWidth(), getDesktopHeight()}, false);
  FWidget::adjustSize();
}

void Desktop::draw() {
  setColor(::finalcut::FColor::LightGray, ::finalcut::FColor::Black);
  const std::size_t w = getWidth();
  const std::size_t h = getHeight();
  const std::wstring row(w, L' ');
  for (std::size_t y = 1; y <= h; ++y) {
    print() << FPoint{1, static_cast<int>(y)};
    print(::finalcut::FString(row));
  }
  if (!app_.too_small()) return;
  const std::wstring lines[] = {
      L"SKYDRIFT needs a terminal of " + std::to_wstring(kLeastWidth) + L"x" +
          std::to_wstring(kLeastHeight) + L" at least.",
      L"This one is " + std::to_wstring(w) + L"x" + std::to_wstring(h) +
          L": the windows come back when it is large enough.",
  };
  setColor(::finalcut::FColor::White, ::finalcut::FColor::Black);
  int y = std::max(1, static_cast<int>(h) / 2);
  for (const std::wstring& text : lines) {
    if (y > static_cast<int>(h)) break;
    // Cut to the width, and centred where it fits.
    const std::wstring shown = text.substr(0, w);
    print() << FPoint{static_cast<int>((w - shown.size()) / 2) + 1, y++};
    print(::finalcut::FString(shown));
  }
}

void Desktop::onKeyPress(::finalcut::FKeyEvent* ev) {
  ev->accept();
  // While the note is up nobody can see what a key would do.
  if (app_.too_small()) return;
  app_.QueueKey(ev->key());
}

// ---------------------------------------------------------------------------

FcApp::FcApp(const int& argc, char* argv[], Application& model, std::function<double()> now_ms)
    : FApplication(argc, argv), model_(model), now_ms_(std::move(now_ms)), desktop_(*this, this) {}

FcApp::~FcApp() {
  if (model_.backend() == this) model_.SetBackend(nullptr);
  dialogs_.clear();
}

int FcApp::Run(const std::function<void()>& started) {
  setMainWidget(&desktop_);
  model_.SetBackend(this);
  // The first show sets the terminal up.
  desktop_.show();
  started();
  SyncForms(true);
  // After FINAL CUT's own set-up, whose handlers would abort the process.
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  // FINAL CUT's own wait for a key sleeps through the key in this version (it
  // selects on a descriptor set the poll before it emptied), so its reads
  // do not wait at all and the loop waits in WaitForInput instead.
  ::finalcut::FKeyboard::setReadBlockingTime(0);
  MapMissedKeySequences();
  const int rc = isQuit() ? 0 : exec();
  model_.SetBackend(nullptr);
  dialogs_.clear();
  return rc;
}

void FcApp::QueueKey(::finalcut::FKey key) {
  const KeyInput k = TranslateKey(key);
  if (k.type == KeyInput::Type::kNone) return;
  // The form and the control a key reaches are found when the key's turn
  // comes, after the keys typed before it have opened, closed or moved
  // between windows.
  Queue([this, k] {
    if (Form* f = model_.active_form()) KeyOnForm(*f, k);
  });
}

void FcApp::processExternalUserEvent() {
  if (stop_requested) model_.Quit();
  const bool input = RunInput();
  model_.Tick(now_ms_());
  SyncForms(input);
  if (model_.quit_requested() && !quitting_) {
    quitting_ = true;
    FApplication::exit(0);
    return;
  }
  WaitForInput();
}

bool FcApp::RunInput() {
  // One model event each, in the order the keys and clicks came; what their
  // handlers post runs within the same Post.
  std::deque<std::function<void()>> batch;
  batch.swap(input_);
  for (auto& event : batch) model_.Post(std::move(event));
  return !batch.empty();
}

void FcApp::SyncForms(bool now) {
  const std::size_t w = getDesktopWidth();
  const std::size_t h = getDesktopHeight();
  // FINAL CUT moves the windows on a resize (FormDialog::adjustSize); the
  // forms only need to be looked at again.
  const bool resized = w != screen_width_ || h != screen_height_;
  if (resized) {
    const bool small = w < kLeastWidth || h < kLeastHeight;
    if (small != too_small_) {
      too_small_ = small;
      // Closed while the note shows, and made afresh for the forms shown
      // once the screen is large enough.
      if (small) {
        ++syncing_;
        CloseDialogs([](const FormDialog&) { return true; });
        --syncing_;
      }
      revision_ = ~std::uint64_t{0};
      desktop_.redraw();
    }
    if (too_small_) {
      screen_width_ = w;
      screen_height_ = h;
      desktop_.redraw();
      Draw();
      return;
    }
  }
  if (too_small_) return;
  const double t = now_ms_();
  if (!now && !resized && model_.revision() == revision_ && t < last_frame_ms_ + kFrameMs) {
    // Only the contents changed, if anything: they wait for the next frame.
    frame_pending_ = true;
    return;
  }
  frame_pending_ = false;
  last_frame_ms_ = t;
  ++syncing_;
  screen_width_ = w;
  screen_height_ = h;
  std::vector<FormDialog*> fresh;
  bool changed = resized;
  if (model_.revision() != revision_ || resized) {
    changed = true;
    revision_ = model_.revision();
    // Windows of forms that were hidden or unloaded go first; a dialog's form
    // may be gone, so it is looked up by name and load serial.
    CloseDialogs([this](const FormDialog& d) {
      if (!model_.IsLoaded(d.name())) return true;
      const Form& f = model_.form(d.name());
      return f.serial() != d.serial() || !f.visible();
    });
    for (Form* f : model_.loaded_forms()) {
      if (!f->visible()) continue;
      const bool has = std::any_of(dialogs_.begin(), dialogs_.end(),
                                   [f](const auto& d) { return d->serial() == f->serial(); });
      if (has) continue;
      dialogs_.push_back(std::make_unique<FormDialog>(*this, &desktop_, *f));
      fresh.push_back(dialogs_.back().get());
    }
  }
  for (auto& d : dialogs_)
    if (d->Sync()) changed = true;
  for (FormDialog* d : fresh) {
    d->show();
    // Shown first, then made modal: FINAL CUT's modal show would run a loop
    // of its own.
    if (d->form().modal()) d->setModal(true);
  }
  // When several windows are made at once (all of them again once a screen
  // that was too small has grown), what one drew as it was shown does not
  // always reach the screen: each draws again now that all are up.
  if (fresh.size() > 1)
    for (FormDialog* d : fresh) d->redraw();
  // The window in front is the form the keyboard talks to.
  if (!fresh.empty() || model_.revision() != active_revision_) {
    active_revision_ = model_.revision();
    if (const Form* active = model_.active_form()) {
      for (auto& d : dialogs_)
        if (d->serial() == active->serial() && (!d->isWindowActive() || !fresh.empty()))
          d->Activate();
    }
  }
  if (Restack()) changed = true;
  // Widgets FINAL CUT redrew itself (a window raised by a click) went out
  // with its own update; this sends what the forms changed, at once rather
  // than after the next wait for a key.
  if (changed) Draw();
  --syncing_;
}

void FcApp::CloseDialogs(const std::function<bool(const FormDialog&)>& dead) {
  // All are marked before any goes: closing one activates another, which
  // must not reach for a form that is gone too.
  for (auto& d : dialogs_)
    if (dead(*d)) d->Retire();
  // They close front first, as a user closes windows: FINAL CUT, closing
  // one, activates the one behind it, and crashes when that one has gone
  // before it (the exit window over the terminal, say).
  std::vector<std::unique_ptr<FormDialog>> closing;
  for (auto& d : dialogs_)
    if (d->retired()) closing.push_back(std::move(d));
  std::erase(dialogs_, nullptr);
  std::sort(closing.begin(), closing.end(), [](const auto& a, const auto& b) {
    return ::finalcut::FWindow::getWindowLayer(a.get()) >
           ::finalcut::FWindow::getWindowLayer(b.get());
  });
  for (auto& d : closing) d.reset();
}

bool FcApp::Restack() {
  // FINAL CUT raises a window the user clicks; the model decides which
  // windows stay in front of it.
  std::vector<FormDialog*> order;
  for (const Form* f : model_.z_order()) {
    if (!f->visible()) continue;
    for (auto& d : dialogs_)
      if (d->serial() == f->serial() && !d->retired() && d->isShown()) order.push_back(d.get());
  }
  bool in_order = true;
  for (std::size_t i = 1; i < order.size() && in_order; ++i)
    in_order = ::finalcut::FWindow::getWindowLayer(order[i - 1]) <
               ::finalcut::FWindow::getWindowLayer(order[i]);
  if (in_order) return false;
  for (FormDialog* d : order) {
    ::finalcut::FWindow::raiseWindow(d);
    d->redraw();
  }
  return true;
}

void FcApp::RepaintScreen() {
  redraw();
  restoreVTerm(::finalcut::FRect{1, 1, getDesktopWidth(), getDesktopHeight()});
}

void FcApp::Draw() {
  // Out now, not at FINAL CUT's next update, which waits for the next key.
  forceTerminalUpdate();
}

void FcApp::WaitForInput() {
  std::uint64_t us = kLongestWaitUs;
  const double t = now_ms_();
  if (model_.HasFastTimer()) {
    us = kFastTickUs;
  } else if (const double due = model_.NextTimerDue(t); due >= 0) {
    us = std::min(kLongestWaitUs, static_cast<std::uint64_t>(std::ceil(due * 1000.0)));
  }
  if (frame_pending_) {
    const double due = std::max(0.0, last_frame_ms_ + kFrameMs - t);
    us = std::min(us, static_cast<std::uint64_t>(std::ceil(due * 1000.0)));
  }
  // Bytes of a key FINAL CUT has not finished reading (a lone Escape waits
  // for its time-out) need the loop back soon.
  auto& keyboard = ::finalcut::FKeyboard::getInstance();
  if (keyboard.getKeyBuffer()[0] != '\0' || keyboard.hasPendingInput() || keyboard.hasDataInQueue())
    us = std::min(us, kFastTickUs);
  if (us == 0) return;
  const int fd = ::finalcut::FTermios::getStdIn();
  fd_set in;
  FD_ZERO(&in);
  FD_SET(fd, &in);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
  // A key, a resize signal or the time-out ends the wait.
  ::select(fd + 1, &in, nullptr, nullptr, &tv);
}

void FcApp::Beep() {
  ::finalcut::FTerm::beep();
  std::fflush(stdout);  // the screen's output is fully buffered
}

void FcApp::Flush() {
  if (syncing()) return;
  SyncForms(true);
}

int FcApp::RunExternal(const std::function<int()>& program) {
  Flush();
  std::fflush(stdout);
  auto& mouse = ::finalcut::FMouseControl::getInstance();
  mouse.disable();
  const termios raw = ::finalcut::FTermios::getTTY();
  // FINAL CUT reads the keyboard without blocking; a shell would take that
  // for the end of its input.
  const int fd = ::finalcut::FTermios::getStdIn();
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Normal attributes, a visible cursor and the normal screen for the program.
  WriteTerminal("\033[0m\033[?25h\033[?1049l\r\n");
  ::finalcut::FTermios::restoreTTYsettings();
  const int rc = program();
  ::finalcut::FTermios::setTTY(raw);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags);
  WriteTerminal("\033[?1049h\033[?25l\033[2J");
  mouse.enable();
  // The terminal shows whatever the program left: paint every cell again.
  redraw();
  putVTerm();
  Draw();
  return rc;
}

// ---------------------------------------------------------------------------

namespace {

// FINAL CUT's start-up asks the terminal three questions and waits 150 ms for
// each answer: the answerback (ENQ), the font and the title. tmux, ssh
// sessions and many terminals never answer, so a start would take half a
// second of waiting. The font and the title are only ever used to restore
// them at the end, and the library's option leaves those two questions out.
// The answerback wait cannot be switched off in this version, so inside tmux,
// which never answers ENQ, the wait is ended at once: a device attributes
// request sent just before, which tmux answers, gives the wait its answer.
// Other terminals may answer ENQ themselves (PuTTY does), and there the two
// answers would mix, so they keep the wait.
class QuickStart {
 public:
  QuickStart() {
    ::finalcut::FStartOptions::getInstance().terminal_data_request = false;
    const char* tmux = std::getenv("TMUX");
    if (tmux == nullptr || *tmux == '\0') return;
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) return;
    termios original{};
    if (::tcgetattr(STDIN_FILENO, &original) != 0) return;
    // The answer must neither echo nor wait for a line end.
    termios quiet = original;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return;
    original_ = original;
    WriteTerminal("\033[c");
  }

  // FINAL CUT took the quiet settings for the terminal's own: the settings
  // it gives back at the end are the ones it had before.
  void Started() {
    if (!original_) return;
    const termios now = ::finalcut::FTermios::getTTY();
    ::finalcut::FTermios::setTTY(*original_);
    ::finalcut::FTermios::storeTTYsettings();
    ::finalcut::FTermios::setTTY(now);
  }

 private:
  std::optional<termios> original_;
};

}  // namespace

int RunFinalCut(Application& app, std::function<double()> now_ms, int argc, char* argv[]) {
  QuickStart quick;
  // FINAL CUT writes a screen update character by character and flushes it
  // at the end: one write for the update, not one per line buffer's worth.
  static char screen_buffer[1 << 16];
  std::setvbuf(stdout, screen_buffer, _IOFBF, sizeof screen_buffer);
  FcApp fc(argc, argv, app, std::move(now_ms));
  return fc.Run([&quick] { quick.Started(); });
}

}  // namespace ui::finalcut
