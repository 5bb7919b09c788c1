// The program: its few options, the clock, the shared state with its TNC
// channels, the windows, and the FINAL CUT loop that runs them. The settings
// file says everything else.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/channels.h"
#include "app/command_line.h"
#include "app/forms.h"
#include "app/transcript_channel.h"
#include "core/app.h"
#include "core/clock.h"
#include "core/printer.h"
#include "core/sound.h"
#include "ui/application.h"
#include "ui/finalcut/backend.h"

namespace {

// A bad command line is reported on one line before the terminal is touched.
int Refuse(const std::string& what) {
  std::fprintf(stderr, "skydrift: %s (see skydrift --help)\n", what.c_str());
  return 2;
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int main(int argc, char* argv[]) {
  CommandLine line = ParseCommandLine(argc, argv);
  if (!line.error.empty()) return Refuse(line.error);
  core::SystemClock clock;
  ui::Application ui_app;
  auto now_ms = [&clock] { return clock.Now() * 1000.0; };
  std::vector<char*> toolkit_argv;
  for (auto& arg : line.toolkit_args) toolkit_argv.push_back(arg.data());
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    std::fflush(stdout);
    // FINAL CUT prints its own options and ends the program.
    char help[] = "--help";
    char* args[] = {toolkit_argv[0], help, nullptr};
    return ui::finalcut::RunFinalCut(ui_app, now_ms, 2, args);
  }
  if (line.version) {
    std::puts(VersionLine().c_str());
    return 0;
  }
  // The toolkit would find this out only after the settings were written.
  if (!isatty(STDIN_FILENO)) return Refuse("standard input is not a terminal");
  // The transcript's name is taken from where the program was started.
  std::unique_ptr<std::FILE, CloseFile> log_file;
  if (!line.transcript.empty()) {
    std::string error;
    log_file.reset(sim::OpenTranscript(line.transcript, error));
    if (!log_file) return Refuse("cannot write the transcript '" + line.transcript + "': " + error);
  }
  if (!line.dir.empty() && chdir(line.dir.c_str()) != 0)
    return Refuse("cannot work in '" + line.dir + "': " + std::strerror(errno));

  sim::Transcript transcript(log_file.get());
  core::ChannelFactory channels = MakeChannelFactory(clock);
  if (log_file) channels = WithTranscript(std::move(channels), transcript, clock);
  core::App app(ui_app, clock, std::move(channels));
  app.sound = core::MakeAlsaSound();
  app.printer.SetFactory(core::CupsPrinter());
  // What a handler drew shows before it blocks in a pause.
  clock.SetPauseHook([&ui_app] { ui_app.Flush(); });
  RegisterForms(app);
  StartProgram(app);
  toolkit_argv.push_back(nullptr);
  return ui::finalcut::RunFinalCut(ui_app, now_ms, static_cast<int>(toolkit_argv.size()) - 1,
                                   toolkit_argv.data());
}
