// fuzz-links: skydrift_ax25
//
// Random bytes as a KISS stream from the TNC, fed in batches of random size,
// and each frame in it (and the input itself) as an AX.25 frame, modulo 8 and
// modulo 128 and as a tap that follows each link's modulo hears it: nothing
// crashes, frames stay within bounds, and whatever parses encodes to bytes
// that parse to the same frame again. An information field read as XID
// parameters encodes to a field that reads back the same. The monitor's text of every frame that
// parses holds no control character but the CR that ends each of its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "ax25/monitor.h"
#include "ax25/xid.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

void CheckXid(std::string_view info) {
  ax25::XidParams p;
  if (!ax25::ParseXid(info, p)) return;
  for (const bool command : {true, false}) {
    ax25::XidParams q;
    Check(ax25::ParseXid(ax25::EncodeXid(p, command), q));
    Check(q.modulo128 == p.modulo128.value_or(false) && q.srej == p.srej.value_or(false));
    Check(q.window.has_value() == p.window.has_value());
    // Values that fit their field come back as they were.
    if (p.window && *p.window >= 0 && *p.window < 256) Check(q.window == p.window);
    if (p.retries && *p.retries >= 0 && *p.retries < 256) Check(q.retries == p.retries);
    if (p.ack_ms && *p.ack_ms >= 0 && *p.ack_ms < 65536) Check(q.ack_ms == p.ack_ms);
    if (p.info_bytes && *p.info_bytes >= 0 && *p.info_bytes < 8192)
      Check(q.info_bytes == p.info_bytes);
  }
}

void CheckFrame(std::string_view bytes, bool modulo128, ax25::HeardParser& tap) {
  ax25::Frame heard;
  tap.Parse(bytes, heard);
  ax25::Frame f;
  if (ax25::ParseFrame(bytes, f, modulo128) != ax25::ParseResult::kOk) return;
  Check(bytes.size() <= ax25::kMaxFrameBytes && f.info.size() <= ax25::kMaxInfo);
  const int modulus = f.modulo128 ? 128 : 8;
  Check(f.digis.size() <= ax25::kMaxDigipeaters && f.ns < modulus && f.nr < modulus);
  Check(!f.modulo128 || modulo128);
  const std::string again = ax25::EncodeFrame(f);
  Check(!again.empty() && again.size() <= bytes.size());
  ax25::Frame g;
  Check(ax25::ParseFrame(again, g, modulo128) == ax25::ParseResult::kOk);
  Check(ax25::EncodeFrame(g) == again);
  CheckXid(f.info);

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
  ax25::HeardParser tap;
  for (const bool modulo128 : {false, true}) CheckFrame(input, modulo128, tap);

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
    for (const bool modulo128 : {false, true}) CheckFrame(f.payload, modulo128, tap);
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
