// How long the viewer takes to open a 50 MB file and the editor a file that
// is one line of 1 MB, through the forms model as a user opens them; and
// what a key costs then (the key itself and the rows a screen view copies).
#include <benchmark/benchmark.h>

#include <string>

#include "app/forms.h"
#include "core/app.h"
#include "core/clock.h"
#include "tests/support/temp_dir.h"
#include "ui/application.h"
#include "ui/headless/driver.h"
#include "ui/text_area.h"

namespace {

constexpr const char* kForm = "SkEDFile";

struct Program {
  core::VirtualClock clock;
  ui::Application ui;
  core::App app{
      ui, clock,
      [](const core::PortSettings&, std::string& error) -> std::unique_ptr<core::ByteChannel> {
        error = "none";
        return nullptr;
      }};
  ui::headless::Driver driver{ui, [this] { return clock.Now() * 1000.0; },
                              [this](double ms) { clock.Advance(ms / 1000.0); }};
  Program() { RegisterForms(app); }

  // Opens `name` in the editor (mode 1) or the viewer (mode 2).
  ui::TextArea& Open(int mode, const std::string& name) {
    app.EditorMode = mode;
    ui.Reload(kForm);
    driver.Replace(kForm, "EdFileNameText", name);
    driver.Click(kForm, "EdFileNameOKCMD");
    return ui.form(kForm).get<ui::TextArea>(mode == 1 ? "Editor" : "ViewList");
  }
};

// What a screen view copies after each change.
std::size_t ShownBytes(const ui::TextArea& area) {
  std::size_t n = 0;
  for (int y = 0; y < area.rect().height; ++y) n += area.ShownRow(y).size();
  return n;
}

// 50 MB of lines of 40 to 120 bytes, some with tabs and bytes above 127.
std::string FiftyMegabytes() {
  std::string text;
  text.reserve(50u << 20);
  unsigned seed = 1;
  while (text.size() < (50u << 20)) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t len = 40 + (seed >> 16) % 80;
    std::string line(len, 'a' + static_cast<char>((seed >> 8) % 26));
    line[len / 3] = '\t';
    line[len / 2] = static_cast<char>(0xb0);
    text += line + "\r\n";
  }
  return text;
}

void BM_ViewerOpensFiftyMegabytes(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::WriteFile("big.cap", FiftyMegabytes());
  Program p;
  for (auto _ : state) {
    auto& view = p.Open(2, "big.cap");
    benchmark::DoNotOptimize(ShownBytes(view));
    if (view.lines().size() < 500000) state.SkipWithError("not all lines shown");
  }
}
BENCHMARK(BM_ViewerOpensFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ViewerPageDownInFiftyMegabytes(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::WriteFile("big.cap", FiftyMegabytes());
  Program p;
  auto& view = p.Open(2, "big.cap");
  for (auto _ : state) {
    p.driver.PressKey(kForm, "ViewList", ui::kKeyPageDown);
    benchmark::DoNotOptimize(ShownBytes(view));
  }
}
BENCHMARK(BM_ViewerPageDownInFiftyMegabytes)->Unit(benchmark::kMicrosecond);

void BM_EditorOpensOneLineOfOneMegabyte(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::WriteFile("line.txt", std::string(1u << 20, 'x') + "\r\n");
  Program p;
  for (auto _ : state) {
    auto& editor = p.Open(1, "line.txt");
    benchmark::DoNotOptimize(ShownBytes(editor));
  }
}
BENCHMARK(BM_EditorOpensOneLineOfOneMegabyte)->Unit(benchmark::kMillisecond)->Iterations(5);

// Typing at the end of the long line: the key and the rows shown after it.
void BM_EditorTypesAtTheEndOfTheLongLine(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::WriteFile("line.txt", std::string(1u << 20, 'x') + "\r\n");
  Program p;
  auto& editor = p.Open(1, "line.txt");
  p.driver.PressKey(kForm, "Editor", ui::kKeyEnd);
  for (auto _ : state) {
    p.driver.Type(kForm, "Editor", "y");
    benchmark::DoNotOptimize(ShownBytes(editor));
  }
}
BENCHMARK(BM_EditorTypesAtTheEndOfTheLongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
