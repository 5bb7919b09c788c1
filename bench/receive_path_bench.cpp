// The receive path through the forms model: bytes from a TNC that has them
// all waiting, drawn into the terminal window by its receive tick. Reported
// in bytes per second (the floor: 1 MB/s, far above any serial line).
//   build/skydrift_bench --benchmark_filter=Receive
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/forms.h"
#include "core/app.h"
#include "core/port_settings.h"
#include "ui/application.h"
#include "ui/headless/driver.h"

namespace {

// A TNC whose bytes are all there at once.
struct Source {
  std::string bytes;
  std::size_t at = 0;
};

class SourceChannel final : public core::ByteChannel {
 public:
  explicit SourceChannel(std::shared_ptr<Source> s) : source_(std::move(s)) {}
  bool Write(std::string_view) override { return true; }
  long Read(char* out, std::size_t max) override {
    const std::size_t n = std::min(max, source_->bytes.size() - source_->at);
    source_->bytes.copy(out, n, source_->at);
    source_->at += n;
    return static_cast<long>(n);
  }
  void Close() override {}

 private:
  std::shared_ptr<Source> source_;
};

// The program in a scratch directory, the terminal open on the source.
struct Terminal {
  Terminal()
      : app(ui, clock,
            [this](const core::PortSettings&, std::string&) -> std::unique_ptr<core::ByteChannel> {
              return std::make_unique<SourceChannel>(source);
            }),
        driver(
            ui, [this] { return clock.Now() * 1000; },
            [this](double ms) { clock.Advance(ms / 1000); }) {
    char dir[] = "/tmp/skydrift-bench.XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    path = dir;
    std::filesystem::current_path(path);
    RegisterForms(app);
    StartProgram(app);
    if (!driver.Click("Skstart", "start")) std::abort();
    driver.Tick();
  }
  ~Terminal() { std::filesystem::remove_all(path); }

  std::shared_ptr<Source> source = std::make_shared<Source>();
  core::VirtualClock clock;
  ui::Application ui;
  core::App app;
  ui::headless::Driver driver;
  std::filesystem::path path;
};

void Run(benchmark::State& state, const std::string& data) {
  Terminal t;
  for (auto _ : state) {
    t.source->bytes = data;
    t.source->at = 0;
    // A slice a tick, the ticks 1 ms apart, until all is shown.
    for (int ticks = 0; t.source->at != data.size() || t.app.tnc.RxPending(); ++ticks) {
      if (ticks > 10000) state.SkipWithError("not drained");
      t.driver.Wait(0.001, 1);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

std::string Repeat(const std::string& piece, std::size_t total) {
  std::string out;
  while (out.size() < total) out += piece;
  out.resize(total);
  return out;
}

constexpr std::size_t kMegabyte = 1 << 20;

void BM_ReceivePlainText(benchmark::State& state) {
  Run(state,
      Repeat("N0BBS-1 BBS: 12 messages, 3 new. Type H for help, B to leave.\r\n", kMegabyte));
}
void BM_ReceiveControlCharacters(benchmark::State& state) {
  std::string piece;
  for (int c = 0; c < 32; ++c)
    piece += static_cast<char>(c);  // bells too: their cue's pause is virtual
  Run(state, Repeat(piece + "text\x08\x08\t\r\n", kMegabyte));
}
void BM_ReceiveMegabyteWithoutLineEnd(benchmark::State& state) {
  Run(state, std::string(kMegabyte, 'x'));
}

BENCHMARK(BM_ReceivePlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveControlCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveMegabyteWithoutLineEnd)->Unit(benchmark::kMillisecond);

}  // namespace
