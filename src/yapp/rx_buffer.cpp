/*
 * Holds the bytes received during a transfer and recognises frames in them. Bytes enter at the end
 * through Drain or Append and leave at the front through the cuts, which mostly just move `head_`.
 * The look-only functions tell whether a frame has arrived, and the Take and Cut functions then
 * consume it, so the caller has to ask first. Any cut can move or clear the stored bytes, so a
 * view taken before it must not be used after it.
 */
#include "yapp/rx_buffer.h"

#include <algorithm>
#include <charconv>

namespace yapp {
namespace {

constexpr char kCan = 24;
constexpr char kCancelAck = 6;
constexpr char kCancelAnswer = 5;  // CA is 6 5
constexpr std::size_t kCancelTail = 7;  // CAN, 6 and five bytes of text

// Compacting only once the consumed part is large keeps cuts cheap.
constexpr std::size_t kCompactAt = 4096;

}  // namespace

std::size_t RxBuffer::Find(std::string_view what) const {
  // An empty text counts as not found, so CutAfter leaves the buffer as it is.
  if (what.empty()) return 0;
  const auto at = view().find(what);
  return at == std::string_view::npos ? 0 : at + 1;
}

void RxBuffer::CutFront(std::size_t count) {
  head_ += std::min(count, size());
  if (head_ == bytes_.size()) {
    Clear();
  } else if (head_ >= kCompactAt && head_ * 2 >= bytes_.size()) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
}

bool RxBuffer::CutAfter(std::string_view what) {
  const std::size_t at = Find(what);
  if (at == 0) return false;
  // Find counts from 1, so a two-byte text found at 4 has 3 bytes before it and the cut is 4 - 1 +
  // 2 = 5.
  CutFront(at - 1 + what.size());
  return true;
}

std::string RxBuffer::Take(std::size_t count) {
  std::string out(view().substr(0, count));
  CutFront(out.size());
  return out;
}

void RxBuffer::Append(std::string_view bytes) {
  bytes_.append(bytes);
}

void RxBuffer::Clear() {
  bytes_.clear();
  head_ = 0;
}

void RxBuffer::Drain(Link& link) {
  while (!full() && link.RxPending()) bytes_ += link.ReadChar();
}

bool TakeSendInit(RxBuffer& rx, const core::YappFrames& f, bool plain) {
  if (!rx.Contains(f.YappSI)) return false;
  if (plain) rx.CutAfter(f.YappSI);
  return true;
}

// In FBB mode nothing is cut until the header's start is found, so each call searches again from
// the first SI.
bool TakeHeaderStart(RxBuffer& rx, const core::YappFrames& f, bool plain) {
  if (plain) return rx.CutAfter(f.YappHD);
  const std::size_t si = rx.Find(f.YappSI);
  if (si == 0) return false;
  // The first SOH after the SI, past any stray bytes and any SI repeated
  // meanwhile (whose second byte is a 1 too).
  const std::string_view v = rx.view();
  for (std::size_t from = si - 1 + f.YappSI.size();;) {
    const auto at = v.find(f.YappHD, from);
    if (at == std::string_view::npos) return false;
    // A 1 that completes another SI is passed over. In SI CR LF SI 1 the byte at index 5 ends the
    // second SI, so the one at index 6 is taken and 7 bytes are cut.
    if (at > 0 && v.substr(at - 1, f.YappSI.size()) == f.YappSI) {
      from = at + 1;
      continue;
    }
    rx.CutFront(at + f.YappHD.size());
    return true;
  }
}

bool HeaderFieldsArrived(const RxBuffer& rx) {
  const std::string_view v = rx.view();
  const auto first = v.find('\0');
  return first != std::string_view::npos && v.find('\0', first + 1) != std::string_view::npos;
}

void CutHeaderName(RxBuffer& rx) {
  // The length is given because a bare "\0" would be read as an empty text, which Find does not
  // find.
  rx.CutAfter(std::string_view("\0", 1));
}

// Meant for after CutHeaderName, when the size is the first field. Without a 0 the whole buffer is
// returned, so HeaderFieldsArrived must have been true before.
std::string HeaderSizeText(const RxBuffer& rx) {
  const std::string_view v = rx.view();
  return std::string(v.substr(0, v.find('\0')));
}

std::optional<std::int64_t> ParseSizeText(std::string_view text) {
  const auto from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return std::nullopt;
  text = text.substr(from, text.find_last_not_of(' ') + 1 - from);
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars would accept a minus sign, so the first character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "12a" stops before the end and is refused, as is a number too large for 64 bits.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Find's position equals the number of bytes up to and including the one-byte DT, so a larger size
// means that the length byte is there too.
bool BlockStartArrived(const RxBuffer& rx, const core::YappFrames& f) {
  const std::size_t at = rx.Find(f.YappDT);
  return at != 0 && rx.size() > at;
}

int TakeBlockStart(RxBuffer& rx, const core::YappFrames& f) {
  rx.CutAfter(f.YappDT);
  const std::string length = rx.Take(1);
  // The cast to unsigned keeps lengths from 128 to 255 from turning negative where char is signed.
  const int code = length.empty() ? 0 : static_cast<unsigned char>(length[0]);
  return code == 0 ? 256 : code;
}

EndOfFile LookForEndOfFile(const RxBuffer& rx, const core::YappFrames& f) {
  const std::size_t at = rx.Find(f.YappEF);
  if (at == 0) return EndOfFile::kNotYet;
  const std::string_view after = rx.view().substr(at - 1 + f.YappEF.size());
  if (after.empty() || (after.size() == 1 && after[0] == kCan)) return EndOfFile::kCancelMayFollow;
  return EndOfFile::kArrived;
}

bool TakeEndOfFile(RxBuffer& rx, const core::YappFrames& f) {
  rx.CutAfter(f.YappEF);
  const bool cancelled = rx.StartsWith(std::string{kCan, kCancelAck});
  if (cancelled) rx.CutFront(kCancelTail);
  return cancelled;
}

void CutEndOfTransmission(RxBuffer& rx, const core::YappFrames& f) {
  if (!rx.CutAfter(f.YappET)) rx.CutFront(1);
}

bool HasPrompt(const RxBuffer& rx) {
  return rx.Contains(">");
}

std::optional<std::string> BbsErrorLine(const RxBuffer& rx) {
  const std::string_view v = rx.view();
  for (std::size_t at = 0; at < v.size();) {
    const auto end = v.find('\r', at);
    if (end == std::string_view::npos) break;
    std::string_view line = v.substr(at, end - at);
    // Lines are split at the CR, so the LF of a CR LF pair stands at the start of the next line
    // and is dropped before the test for "***".
    if (line.starts_with('\n')) line.remove_prefix(1);
    if (line.starts_with("***")) return std::string(line);
    at = end + 1;
  }
  return std::nullopt;
}

// Call it again with the same `skip` as more bytes arrive: a block of 256 with 100 bytes here
// leaves 156 for the next call. Passing blocks by length keeps a 6 5 or a CAN inside the data from
// being taken for an answer.
bool SkipToCancelAnswer(RxBuffer& rx, const core::YappFrames& f, std::int64_t& skip) {
  for (;;) {
    if (skip > 0) {
      const auto n = std::min<std::int64_t>(skip, static_cast<std::int64_t>(rx.size()));
      rx.CutFront(static_cast<std::size_t>(n));
      skip -= n;
      if (skip > 0) return false;
    }
    const std::string_view v = rx.view();
    if (v.empty()) return false;
    if (v[0] == kCancelAck) {
      // A lone 6 stays in the buffer until the byte after it shows whether it is the answer.
      if (v.size() < 2) return false;
      const bool answer = v[1] == kCancelAnswer;
      // When no 5 follows, only the 6 is dropped, since the next byte may itself begin a frame.
      rx.CutFront(answer ? 2 : 1);
      if (answer) return true;
      continue;
    }
    if (v[0] == kCan) {
      // The other side's own cancel, crossing ours, ends it as well.
      if (v.size() < 2) return false;
      // The cancel is CAN, a length byte and that many bytes of text, so a length of 5 makes 7
      // bytes; nothing is cut until all of them are there.
      const std::size_t length = 2 + static_cast<unsigned char>(v[1]);
      if (v.size() < length) return false;
      rx.CutFront(length);
      return true;
    }
    if (v.substr(0, f.YappDT.size()) == f.YappDT) {
      if (v.size() < f.YappDT.size() + 1) return false;
      const int length = static_cast<unsigned char>(v[f.YappDT.size()]);
      rx.CutFront(f.YappDT.size() + 1);
      skip = length == 0 ? 256 : length;
      continue;
    }
    rx.CutFront(1);
  }
}

}  // namespace yapp
