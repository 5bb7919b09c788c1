// Runs the FINAL CUT backend with one 1-ms timer for a few seconds and writes
// how many ticks it got: the loop's tick rate, measured by bench/tick_rate.sh.
//   skydrift_tick_probe SECONDS RESULT_FILE
// RESULT_FILE receives one line: the ticks counted and the seconds they took.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "ui/application.h"
#include "ui/finalcut/backend.h"

namespace {

class ProbeForm final : public ui::Form {
 public:
  ProbeForm(ui::Application& app, std::function<void()> on_tick)
      : Form(app, "Probe", "Tick probe", {20, 8, 40, 7}) {
    auto& count = AddLabel("Count", {1, 1, 36, 1}, "");
    AddTimer("Tick", 1, true).on_timer = std::move(on_tick);
    // Once a second the label changes, so the run draws as a window does.
    AddTimer("Show", 1000, true).on_timer = [this, &count] {
      count.SetCaption(std::to_string(++seconds_) + " s");
    };
  }

 private:
  int seconds_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS RESULT_FILE\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  core::SystemClock clock;
  ui::Application app;
  long ticks = 0;
  double start = -1;
  double last = -1;
  app.Register("Probe", [&](ui::Application& a) {
    return std::make_unique<ProbeForm>(a, [&] {
      last = clock.Now();
      if (start < 0) start = last;
      ++ticks;
      if (last - start >= seconds) app.Quit();
    });
  });
  app.Show("Probe");
  char* fc_argv[] = {argv[0], nullptr};
  const int rc = ui::finalcut::RunFinalCut(
      app, [&clock] { return clock.Now() * 1000.0; }, 1, fc_argv);
  if (std::FILE* f = std::fopen(argv[2], "w")) {
    std::fprintf(f, "%ld %.3f\n", ticks, last > start ? last - start : 0.0);
    std::fclose(f);
  }
  return rc;
}
