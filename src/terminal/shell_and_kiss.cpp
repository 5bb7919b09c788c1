// Two commands that leave the terminal for a while: the operating system
// shell, and the KISS exit that talks a TNC out of KISS mode.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/program.h"
#include "core/window_links.h"
#include "terminal/terminal_window.h"

namespace terminal {
namespace {

// The user's shell: $SHELL, else the password database's, else sh.
std::string LoginShell() {
  if (const char* shell = std::getenv("SHELL"); shell && *shell) return shell;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && *pw->pw_shell)
    return pw->pw_shell;
  return "/bin/sh";
}

// Runs the shell in the foreground and waits for it, keeping the clock's
// background (a TNC inside the program) running meanwhile; -1 when it could
// not run.
int RunInteractive(const std::string& shell, core::Clock& clock) {
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    const auto slash = shell.rfind('/');
    const std::string name = slash == std::string::npos ? shell : shell.substr(slash + 1);
    execl(shell.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  constexpr double kLook = 0.05;  // seconds between looks at the shell
  while (pid > 0) {
    const pid_t got = waitpid(pid, &status, clock.background() ? WNOHANG : 0);
    if (got == pid || (got < 0 && errno != EINTR)) break;
    if (got == 0) clock.Idle(kLook);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return pid > 0 ? status : -1;
}

}  // namespace

// Bytes the TNC sends meanwhile wait in the port's buffers and show once the
// shell has ended (a TNC inside the program goes on answering its peer
// meanwhile); the screen comes back as it was.
void TerminalWindow::RunShell() {
  for (const char* name : kSecondaryWindows) app_.ui.Hide(name);
  Hide();
  const std::string shell = LoginShell();
  auto run = [this, &shell] { return RunInteractive(shell, app_.clock); };
  if (ui::Backend* backend = app_.ui.backend()) {
    backend->RunExternal(run);
  } else {
    run();
  }
  Show();
}

// Ctrl-C three times and "d" twice bring a TNC in converse or command mode
// to its prompt; a TNC in KISS mode leaves it on the frame FEND, 255, FEND
// (a lone 255 outside a frame is ignored by KISS TNCs); the closing CR makes
// a TNC already at its prompt discard the frame bytes it took as a command.
void TerminalWindow::KissExit() {
  if (app_.tnc.TncInProgram()) {
    rx_.Note(app_.Tr("NoKiss: nothing to do on a KISS: or AGW: port (the TNC is this program's own).",
                     "NoKiss: nulla da fare su una porta KISS: o AGW: (il TNC e' quello del programma)."));
    return;
  }
  // Some eight seconds without a received byte shown: the title says why.
  control("BARRASU").SetCaption(
      app_.Tr("Bringing the TNC out of KISS mode…", "Uscita del TNC dal modo KISS…"));
  auto& clock = app_.clock;
  auto settle = [&clock] {
    for (int i = 0; i < 5; ++i) core::QuarterPause(clock);
  };
  for (int i = 0; i < 3; ++i) {
    app_.tnc.SendText("\x03");
    core::QuarterPause(clock);
  }
  settle();
  for (int i = 0; i < 2; ++i) {
    app_.tnc.SendLine("d");
    core::QuarterPause(clock);
  }
  settle();
  for (int i = 0; i < 3; ++i) {
    app_.tnc.SendText("\xC0\xFF\xC0");
    core::QuarterPause(clock);
  }
  app_.tnc.SendText("\r");
  settle();
  app_.tnc.SendStartupFile();
  control("BARRASU").SetCaption(core::TitleLine(app_));
}

}  // namespace terminal
