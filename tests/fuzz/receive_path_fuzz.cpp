// fuzz-links: skydrift_terminal
//
// Random bytes from the TNC into the receive path, with a multi-hop connect
// pending and a password record loaded now and then: the rows, the ring and
// the connect reply stay within their bounds, and nothing crashes or hangs.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "core/app.h"
#include "terminal/receive_path.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/application.h"

namespace {

using fuzz_support::Check;
using Wire = fuzz_support::CountingWire;

class CheckingView final : public terminal::ReceiveView {
 public:
  void ShowRows(const std::array<std::string, 19>& rows) override {
    for (const auto& row : rows) Check(row.size() <= 80);
  }
  void ShowLinkState() override {}
  void ShowConnectLabel(bool) override {}
  void PlayCue(std::string_view kind) override {
    Check(kind == "C" || kind == "D" || kind == "CONTROLG");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ui::Application ui;
  core::VirtualClock clock;
  core::App app(ui, clock, [](const core::PortSettings&, std::string&) {
    return std::unique_ptr<core::ByteChannel>(std::make_unique<Wire>());
  });
  app.settings[1] = "COM1:";
  app.tnc.OpenTncPort();
  CheckingView view;
  terminal::ReceivePath rx(app, view);
  rx.Reset();
  app.LinkState = core::kLinkDown;  // as the terminal's start sets it
  if (in.ConsumeBool()) {
    app.PwdFileName[1] = "FUZZ";
    app.PwdRecord[1] = {in.ConsumeRandomLengthString(40), in.ConsumeRandomLengthString(20),
                        in.ConsumeRandomLengthString(4), in.ConsumeRandomLengthString(4)};
    app.PasswordFilesLoaded = 1;
  }
  app.PrinterFree = in.ConsumeBool() ? 0 : 1;
  while (in.remaining_bytes() > 0) {
    if (in.ConsumeBool()) {
      app.ConnectPath = in.ConsumeRandomLengthString(30);
      app.ConnectPending = 1;
    }
    const std::string bytes = in.ConsumeRandomLengthString(4096);
    rx.Receive(bytes);
    // Row 18 is the overflow row of an area that has shown nothing yet (line
    // feeds alone show nothing).
    Check(rx.RxRow() >= 0 && rx.RxRow() <= 18);
    Check(rx.RxColumn() >= 0 && rx.RxColumn() <= 80);
    Check(app.LineBufferPos >= 1 && app.LineBufferPos <= app.LineBufferLast);
    Check(app.ConnectReply.size() <= 64);
    Check(app.LinkState == core::kLinkDown || app.LinkState == core::kLinkUp);
    for (const auto& slot : app.LineBuffer) Check(slot.size() <= 80);
  }
  return 0;
}
