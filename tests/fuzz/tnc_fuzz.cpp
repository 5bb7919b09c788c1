// fuzz-links: skydrift_tnc
//
// The TNC inside the program as the terminal and a KISS TNC drive it: typed
// bytes (commands among them, connects, transparent mode and its escape, the
// AX.25 version), what the KISS TNC delivers (AX.25 frames from a peer with
// random fields, modulo 8 or 128, KISS garbage), and time passing, in random
// order. Nothing crashes or spins, every byte it puts out for the KISS TNC is
// a well-formed KISS frame, and every data frame in it is an AX.25 frame that
// parses.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "core/clock.h"
#include "tests/fuzz/fuzz_support.h"
#include "tnc/kiss_channel.h"

namespace {

using fuzz_support::Check;

struct Wire final : core::ByteChannel {
  std::string to_read;
  ax25::KissDecoder decoder;
  bool Write(std::string_view bytes) override {
    std::vector<ax25::KissReceived> frames;
    decoder.Feed(bytes, frames);
    for (const ax25::KissReceived& k : frames) {
      if (k.command != 0) continue;
      // A link that runs modulo 128 has two control bytes in its I and S frames.
      ax25::Frame f;
      Check(ax25::ParseFrame(k.payload, f) == ax25::ParseResult::kOk ||
            ax25::ParseFrame(k.payload, f, true) == ax25::ParseResult::kOk);
    }
    Check(decoder.dropped() == 0);
    return true;
  }
  long Read(char* out, std::size_t max) override {
    const std::size_t n = std::min(max, to_read.size());
    to_read.copy(out, n);
    to_read.erase(0, n);
    return static_cast<long>(n);
  }
  void Close() override {}
};

const char* const kTyped[] = {"c N0BBS\r",     "c N0BBS v RELAY,HILL-2\r",
                              "d\r",           "TRANS\r",
                              "conv\r",        "MAXFRAME 7\r",
                              "PACLEN 0\r",    "mh\r",
                              "CONOK OFF\r",   "RETRY 1\r",
                              "\x03",          "hello\r",
                              "VERSION 2.0\r", "VERSION 2.2\r",
                              "EMAXFRAME 1\r", "EMAXFRAME 127\r",
                              "MONITOR ON\r",  "MCON ON\r",
                              "MXMIT ON\r"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  core::VirtualClock clock;
  auto wire = std::make_unique<Wire>();
  Wire& kiss = *wire;
  tnc::KissChannel channel(clock, std::move(wire));
  channel.Write("MYCALL N0SKY\r");
  const ax25::Address me = *ax25::ParseAddress("N0SKY");
  int steps = 0;
  while (in.remaining_bytes() > 0 && ++steps < 2000) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0:
        channel.Write(kTyped[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTyped) - 1)]);
        break;
      case 1:
        channel.Write(in.ConsumeRandomLengthString(300));
        break;
      case 2: {
        ax25::Frame f;
        f.dest = in.ConsumeBool() ? me : *ax25::ParseAddress("N0ELSE");
        f.src = *ax25::ParseAddress("N0BBS");
        f.command = in.ConsumeBool();
        f.type = static_cast<ax25::FrameType>(in.ConsumeIntegralInRange(0, 13));
        f.poll = in.ConsumeBool();
        f.modulo128 = in.ConsumeBool();
        f.ns = in.ConsumeIntegralInRange(0, f.modulo128 ? 127 : 7);
        f.nr = in.ConsumeIntegralInRange(0, f.modulo128 ? 127 : 7);
        f.info = in.ConsumeRandomLengthString(256);
        kiss.to_read += ax25::KissData(ax25::EncodeFrame(f));
        break;
      }
      case 3:
        kiss.to_read += in.ConsumeRandomLengthString(400);
        break;
      case 4:
        clock.Advance(in.ConsumeFloatingPointInRange(0.0, 30.0));
        break;
      case 5: {
        char buf[512];
        const long n = channel.Read(buf, sizeof buf);
        Check(n >= -1 && n <= static_cast<long>(sizeof buf));
        channel.CanTakeMore();
        break;
      }
    }
  }
  return 0;
}
