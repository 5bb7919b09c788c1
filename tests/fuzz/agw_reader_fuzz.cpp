// fuzz-links: skydrift_tnc
//
// Random bytes as the stream from an AGW server, fed to the reader in pieces
// of random size: the pieces do not change what is read, every message read
// decodes and the messages are the stream's start exactly; a stream out of
// step stops the reader for good. Every message then goes to the TNC on the
// AGW server (MYCALL set, a call made, data waiting to go): nothing crashes,
// what it sends the server decodes, its data pieces stay within PACLEN and
// the server is never handed more than two windows of them at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/agw.h"
#include "tests/fuzz/fuzz_support.h"
#include "tnc/agw_layer.h"
#include "tnc/tnc.h"

namespace {

using fuzz_support::Check;

std::vector<std::string> ReadAll(std::string_view stream, std::size_t piece, bool& in_step) {
  ax25::AgwReader reader;
  std::vector<std::string> out;
  in_step = true;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const bool ok = reader.Feed(stream.substr(at, piece), out);
    Check(ok == reader.problem().empty());
    if (!ok) {
      in_step = false;
      // Out of step for good: nothing more is read.
      std::vector<std::string> more;
      Check(!reader.Feed(stream, more) && more.empty());
      break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  bool whole_in_step = true;
  bool pieces_in_step = true;
  const std::vector<std::string> whole = ReadAll(stream, stream.size() + 1, whole_in_step);
  const std::vector<std::string> pieces = ReadAll(stream, piece, pieces_in_step);
  Check(whole == pieces && whole_in_step == pieces_in_step);
  std::string joined;
  for (const std::string& m : whole) {
    ax25::AgwMessage decoded;
    Check(ax25::AgwDecode(m, decoded));
    Check(decoded.data.size() <= ax25::kAgwMaxData && decoded.from.size() < 10);
    joined += m;
  }
  Check(stream.substr(0, joined.size()) == joined);

  tnc::Tnc tnc(tnc::Parameters{}, std::make_unique<tnc::AgwLayer>(0));
  double now = 0;
  tnc.FromTerminal("MYCALL N0SKY\rMAXFRAME 2\rPACLEN 64\rMONITOR ON\rc N0BBS-1\r", now);
  long unanswered_d = 0;
  double counted_since = now;
  auto drain = [&] {
    for (const std::string& bytes : tnc.TakeFrames()) {
      ax25::AgwMessage m;
      Check(ax25::AgwDecode(bytes, m));
      if (m.kind == 'D') {
        Check(!m.data.empty() && m.data.size() <= 64);
        ++unanswered_d;
      }
    }
    tnc.TakeOutput();
  };
  for (const std::string& m : whole) {
    now += 0.05;
    tnc.FromRadio(m, now);
    tnc.FromTerminal(std::string(100, 'x') + "\r", now);
    drain();
    ax25::AgwMessage decoded;
    ax25::AgwDecode(m, decoded);
    // Only the server's count (or its silence for long) lets more go than
    // two windows.
    if (decoded.kind == 'Y' || decoded.kind == 'C' || decoded.kind == 'd' ||
        now - counted_since >= tnc::AgwLayer::kAnswerWithin) {
      unanswered_d = 0;
      counted_since = now;
    }
    Check(unanswered_d <= 4);
  }
  tnc.Tick(now + 10);
  drain();
  return 0;
}
