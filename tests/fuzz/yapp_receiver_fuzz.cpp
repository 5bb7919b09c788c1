// fuzz-links: skydrift_yapp
//
// Random bytes to the YAPP receiver in every state: raw bytes and well-formed
// frames with random contents, time passing, a Quit now and then. It must
// never crash or hang, RxBuffer holds no more than has arrived, every run
// ends once the sender falls silent, and the local file is never lost: a
// refusal leaves it as it was, a resume keeps its first part.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/yapp/fake_link.h"
#include "yapp/frames.h"
#include "yapp/receiver.h"

namespace {

using fuzz_support::Check;

namespace fs = std::filesystem;

class NullView final : public yapp::TransferView {
 public:
  void D2MsgLAB(std::string_view) override {}
  void D2BytesShow(int row, std::string_view) override { Check(row >= 0 && row <= 5); }
  void D2BytesDes(int row, std::string_view) override { Check(row == yapp::kRowBlockLength); }
  void D2TimeShow(int row, std::string_view) override {
    Check(row >= yapp::kRowStartAt && row <= yapp::kRowEndAt);
  }
  void D2WorkLa3(int width) override { Check(width >= 1 && width <= 50); }
  void DisableStartButtons() override {}
  void SetTimer(yapp::TransferTimer, bool) override {}
  void HideWindow() override {}
  void Beep() override {}
};

std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The states the runs have reached, printed at exit when
// SKYDRIFT_FUZZ_STATES is set, to see that the fuzzer gets everywhere.
std::set<double> states_seen;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::EnterScratchDirectory();
  atexit([] {
    if (getenv("SKYDRIFT_FUZZ_STATES")) {
      for (double state : states_seen) std::fprintf(stderr, "state %g\n", state);
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  FuzzedDataProvider in(data, size);
  core::VirtualClock clock;
  yapp_test::FakeLink link(clock);
  NullView view;
  core::Settings settings;
  settings.YappTimeout = 5;
  settings[16] = "ENG";
  core::YappFrames f;
  yapp::InitYappFrames(f);
  core::TransferFigures x;
  yapp::Receiver receiver(link, clock, view, settings, f, x);

  const bool plain = in.ConsumeBool();
  const std::string local(in.ConsumeIntegralInRange<std::size_t>(0, 3000), 'L');
  if (!local.empty()) std::ofstream("out.bin", std::ios::binary) << local;
  Check(receiver.Start({plain ? yapp::kPlainYapp : yapp::kFbbYapp, "YD X", "out.bin", 0}));

  // The record file of the run, as the figures showed it while it ran.
  struct {
    std::string record_file;
    std::int64_t resume_offset = 0;
    void Note(const core::TransferFigures& f) {
      if (f.RecordFile.empty()) return;
      record_file = f.RecordFile;
      resume_offset = f.ResumeOffset;
    }
  } seen;
  std::size_t fed = 0;
  while (in.remaining_bytes() > 0 && receiver.running()) {
    std::string bytes;
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0:
        bytes = f.YappSI;
        break;
      case 1: {
        const std::string name = in.ConsumeRandomLengthString(20);
        const std::string size_text = in.ConsumeBool()
                                          ? std::to_string(in.ConsumeIntegralInRange(0, 800))
                                          : in.ConsumeRandomLengthString(12);
        bytes = std::string(1, '\1') + char(name.size() + size_text.size() + 2) + name + '\0' +
                size_text + '\0';
        if (!plain) bytes = "\1" + bytes;
        break;
      }
      case 2: {
        // Often the block the receiver expects next, so runs get through the
        // data phase to the end.
        const std::int64_t expected = x.ExpectedBytes > 0 ? x.ExpectedBytes : x.FileSize;
        const std::int64_t left = expected - x.BytesDone;
        const int length = in.ConsumeBool() && left > 0 ? yapp::NextBlockLength(left)
                                                        : in.ConsumeIntegralInRange(1, 256);
        std::string block = in.ConsumeBytesAsString(static_cast<std::size_t>(length));
        block.resize(static_cast<std::size_t>(length), 'd');
        bytes = yapp::DataFrame(f, block);
        break;
      }
      case 3:
        bytes = f.YappEF + (in.ConsumeBool() ? "\x18\x06"
                                               "Abort\r"
                                             : "");
        break;
      case 4:
        bytes = f.YappET;
        break;
      case 5:
        bytes = in.ConsumeBool() ? ">" : "\x06\x05";  // a prompt, or CA
        break;
      case 6:
        clock.Advance(in.ConsumeIntegralInRange(0, 30));
        break;
      case 7:
        switch (in.ConsumeIntegralInRange(0, 20)) {
          case 0:
            seen.Note(x);  // Quit leaves clean figures
            receiver.Quit();
            break;
          case 1:
            seen.Note(x);  // so does the cancel of the window's Quit
            receiver.Cancel();
            break;
        }
        break;
      default:
        bytes = in.ConsumeRandomLengthString(300);
    }
    link.Queue(bytes);
    fed += bytes.size();
    for (int ticks = in.ConsumeIntegralInRange(1, 8); ticks > 0; --ticks) {
      receiver.ReceiverTick();
      receiver.RefreshTimes();
      clock.Advance(1.0 / 190);
      Check(receiver.rx_buffer().size() <= fed);
      Check(x.TimeToEnd >= 0 && x.TotalTime >= x.Elapsed);
      states_seen.insert(receiver.RxState());
      seen.Note(x);
    }
  }
  // Once the sender is silent, every state ends by a time-out at the latest,
  // after what has arrived is used up (a block takes five ticks).
  for (std::size_t i = 0; i < 100 + 10 * fed && receiver.running(); ++i) {
    receiver.ReceiverTick();
    clock.Advance(1);
    seen.Note(x);
  }
  Check(!receiver.running());

  if (!local.empty()) {
    Check(fs::exists("out.bin"));
    const std::string now = ReadAll("out.bin");
    if (seen.record_file.empty()) Check(now == local);  // refused or never answered
    if (seen.record_file == yapp::kResumeFile)
      Check(now.compare(0, seen.resume_offset, local, 0, seen.resume_offset) == 0);
  }
  for (const auto& e : fs::directory_iterator("."))
    Check(!e.path().filename().string().starts_with(".skydrift-join"));
  return 0;
}
