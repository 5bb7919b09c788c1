// fuzz-links: skydrift_yapp
//
// A peer that answers the sender with random bytes, or now and then with what
// the sender waits for, so that every state sees garbage, and the window's
// Quit at any moment: no crash, no hang (each tick ends), the sender's buffer
// stays bounded and its times agree.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/clock.h"
#include "tests/fuzz/fuzz_support.h"
#include "yapp/frames.h"
#include "yapp/transfer_view.h"
#include "yapp/yapp_sender.h"

namespace {

using fuzz_support::Check;

// Keeps both directions of the link in memory: the fuzz loop appends to `incoming`, the sender
// takes bytes off its front, and what the sender writes is counted and dropped. The loop changes
// this state only between ticks, so whatever a tick reads was queued, or put back, beforehand.
class Peer final : public yapp::Link {
 public:
  bool SendLine(std::string_view text) override { return SendText(std::string(text) + '\r'); }
  bool SendText(std::string_view bytes) override {
    sent += bytes.size();
    // The assignment yields false, so a set flag fails exactly one write and clears itself; the
    // write after it succeeds.
    return !fail_next || (fail_next = false);
  }
  bool RxPending() override { return !incoming.empty(); }
  std::string ReadChar() override {
    if (incoming.empty()) return {};
    std::string c(1, incoming.front());
    incoming.erase(0, 1);
    return c;
  }
  // Goes in at the front, so bytes put back are read again, in their order, before anything still
  // queued.
  void PutBack(std::string_view bytes) override { incoming.insert(0, bytes); }
  void ReturnToConverse() override { transparent = 0; }
  void EscapeTransparent() override { transparent = 0; }
  int& TransparentOn() override { return transparent; }

  std::string incoming;
  std::size_t sent = 0;
  bool fail_next = false;
  int transparent = 0;
};

class NoView final : public yapp::TransferView {
  void D2MsgLAB(std::string_view) override {}
  void D2BytesShow(int, std::string_view) override {}
  void D2BytesDes(int, std::string_view) override {}
  void D2TimeShow(int, std::string_view) override {}
  void D2WorkLa3(int width) override {
    // A bar width outside 0 to kBarWidth ends the process, which the fuzzer reports as a crash.
    if (width < 0 || width > yapp::kBarWidth) __builtin_trap();
  }
  void DisableStartButtons() override {}
  void SetTimer(yapp::TransferTimer, bool) override {}
  void HideWindow() override {}
  void Beep() override {}
};

// What the sender waits for in each state.
std::string Expected(double state) {
  if (state == yapp::kTxAwaitTransEcho) return "trans\r\n";
  if (state == yapp::kTxAwaitQuestion) return "Describe :";
  if (state == yapp::kTxAwaitReady) return "Ready\r";
  if (state == yapp::kTxAwaitRR) return "\x06\x01";
  if (state == yapp::kTxAwaitRF) return "\x06\x02";
  if (state == yapp::kTxAwaitAF) return "\x06\x03";
  if (state == yapp::kTxAwaitAT) return "\x06\x04";
  // An XOFF with its XON right behind it, so the pause asked for is also ended.
  if (state == yapp::kTxData) return "\x13\x11";
  if (state == yapp::kTxAwaitCancelAnswer) return ":\x06\x05";
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Must come before any input runs, since each one rewrites F.BIN in the current directory.
  fuzz_support::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  core::VirtualClock clock;
  core::YappFrames frames;
  yapp::InitYappFrames(frames);
  core::TransferFigures figures;
  Peer peer;
  NoView view;
  yapp::Sender sender(peer, clock, view, frames, figures);

  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before Start is given its name. Size 0 tries an empty file.
  std::ofstream("F.BIN", std::ios::binary) << std::string(in.ConsumeIntegralInRange(0, 1500), 'x');
  const char* word = in.ConsumeBool() ? "YAPP" : "YU";
  // Short time-outs keep each XOFF or silence short in virtual time.
  if (sender.Start({word, in.ConsumeRandomLengthString(300), "F.BIN", "d", 3, 0.0005}) !=
      yapp::Sender::Opened::kOk)
    return 0;
  // Stops once the input is used up, because ConsumeIntegralInRange would then return its minimum,
  // 0, for every choice. The cap of 400 bounds the ticks of a long input.
  for (int tick = 0; tick < 400 && sender.running() && in.remaining_bytes() > 0; ++tick) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
        peer.incoming += Expected(sender.TxState());
        break;
      case 1:
        peer.incoming += in.ConsumeRandomLengthString(600);
        break;
      case 2:
        // Stays set until the sender next writes, which may be several ticks later.
        peer.fail_next = true;
        break;
      case 3:
        sender.Cancel();  // the window's Quit
        break;
      default:
        break;
    }
    // Time moves before the tick, so Tick sees the silence as already past: a draw of 1234 is
    // 12.34 seconds, and 0 ticks again at the same moment.
    clock.Advance(in.ConsumeIntegralInRange(0, 2000) / 100.0);
    sender.Tick();
    sender.RefreshTimes();
    // Checked after RefreshTimes, so the figures belong to this tick, including one that follows a
    // failed write or a Cancel.
    if (figures.BytesDone < 0 || figures.BytesDone > sender.TxFileLength()) __builtin_trap();
    if (figures.TimeToEnd < 0 || figures.TotalTime < figures.Elapsed) __builtin_trap();
  }
  return 0;
}
