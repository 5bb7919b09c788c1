// fuzz-links: skydrift_ax25
//
// Random bytes as a KISS stream from the TNC, fed in batches of random size,
// and each frame in it (and the input itself) as an AX.25 frame: nothing
// crashes, frames stay within bounds, and whatever parses encodes to bytes
// that parse to the same frame again. The monitor's text of every frame that
// parses holds no control character but the CR that ends each of its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "ax25/monitor.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

void CheckFrame(std::string_view bytes) {
  ax25::Frame f;
  if (ax25::ParseFrame(bytes, f) != ax25::ParseResult::kOk) return;
  Check(bytes.size() <= ax25::kMaxFrameBytes && f.info.size() <= ax25::kMaxInfo);
  Check(f.digis.size() <= ax25::kMaxDigipeaters && f.ns < 8 && f.nr < 8);
  const std::string again = ax25::EncodeFrame(f);
  Check(!again.empty() && again.size() <= bytes.size());
  ax25::Frame g;
  Check(ax25::ParseFrame(again, g) == ax25::ParseResult::kOk);
  Check(ax25::EncodeFrame(g) == again);

  for (bool path : {true, false}) {
    const std::string shown = ax25::MonitorLines(f, path, path ? "12:00:00" : "");
    Check(shown.starts_with(f.src.Text() + ">" + f.dest.Text()) && shown.ends_with('\r'));
    for (char c : shown) {
      const auto byte = static_cast<unsigned char>(c);
      Check(c == '\r' || (byte >= 32 && byte != 127));
    }
    // The header is one line; what follows is the information field alone.
    const std::string header = shown.substr(0, shown.find('\r'));
    const bool info = ax25::MonitorShowsInfo(f);
    Check(header.ends_with(std::string(path ? "]" : ">") + (info ? ":" : "")));
    const std::string text = ax25::MonitorText(f.info);
    Check(shown.size() == header.size() + 1 + (info ? text.size() : 0));
    Check(text.size() <= 2 * f.info.size() + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckFrame(input);

  ax25::KissDecoder decoder;
  std::vector<ax25::KissReceived> frames;
  std::size_t at = 0;
  const std::size_t batch = size > 0 ? 1 + data[0] % 17 : 1;
  while (at < size) {
    decoder.Feed(input.substr(at, batch), frames);
    at += batch;
  }
  for (const auto& f : frames) {
    Check(f.port >= 0 && f.port < 16 && f.command >= 0 && f.command < 16);
    Check(f.payload.size() <= ax25::kMaxKissPayload);
    CheckFrame(f.payload);
  }

  // The input as a payload comes back whole.
  if (size <= ax25::kMaxKissPayload) {
    ax25::KissDecoder back;
    std::vector<ax25::KissReceived> one;
    back.Feed(ax25::KissData(input), one);
    Check(size == 0 ? one.empty() || one[0].payload.empty() : one.size() == 1);
    if (size > 0) Check(one[0].payload == input && one[0].command == 0);
  }
  return 0;
}
