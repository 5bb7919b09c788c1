/*
 * Packs AGW messages into bytes, unpacks them, and cuts a byte stream into whole messages.
 * AgwDecode and AgwReader judge a header by the same HeaderProblem, so what the reader splits off
 * also decodes. The reader keeps an unfinished tail between calls, and its first bad header stops
 * it for good.
 */
#include "ax25/agw.h"

#include <algorithm>

namespace ax25 {
namespace {

constexpr std::size_t kKind = 4;
constexpr std::size_t kPid = 6;
constexpr std::size_t kFrom = 8;
constexpr std::size_t kTo = 18;
constexpr std::size_t kLength = 28;

// Goes from the highest byte down, so 2C 01 00 00 gives 300. The cast keeps bytes from 0x80 up
// from being sign-extended into the bits above. The caller makes sure that four bytes are there.
unsigned long Number(std::string_view bytes, std::size_t at) {
  unsigned long v = 0;
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void PutNumber(std::string& bytes, std::size_t at, unsigned long value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The call in a field: the printable characters before its NUL. False when
// the field has no NUL or something unprintable comes before it.
bool Call(std::string_view header, std::size_t at, std::string& out) {
  // An empty field passes as an empty call; a space counts as unprintable. `out` changes only on
  // success.
  const std::string_view field = header.substr(at, kAgwCallField);
  const std::size_t end = field.find('\0');
  if (end == std::string_view::npos) return false;
  const std::string_view call = field.substr(0, end);
  if (!std::all_of(call.begin(), call.end(), [](char c) { return c > ' ' && c < 127; }))
    return false;
  out = std::string(call);
  return true;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Why `header` is no header; empty when it is one.
std::string HeaderProblem(std::string_view header) {
  std::string ignored;
  if (!IsLetter(header[kKind])) return "a message of no known form (kind byte " +
                                       std::to_string(static_cast<unsigned char>(header[kKind])) +
                                       ")";
  if (!Call(header, kFrom, ignored) || !Call(header, kTo, ignored))
    return std::string("a '") + header[kKind] + "' message with a call field that is none";
  const unsigned long length = Number(header, kLength);
  if (length > kAgwMaxData)
    return std::string("a '") + header[kKind] + "' message announcing " + std::to_string(length) +
           " bytes of data, more than any message carries";
  return {};
}

}  // namespace

std::string AgwEncode(const AgwMessage& m) {
  // Starting from zeros supplies the reserved bytes and the padding of the calls.
  std::string bytes(kAgwHeader, '\0');
  bytes[0] = static_cast<char>(m.port);
  bytes[kKind] = m.kind;
  bytes[kPid] = static_cast<char>(m.pid);
  // At most 9 of the field's 10 bytes are written, so the closing NUL survives a longer call. As
  // many bytes go out as come in, which keeps the later offsets in place.
  bytes.replace(kFrom, std::min(m.from.size(), kAgwCallField - 1), m.from, 0, kAgwCallField - 1);
  bytes.replace(kTo, std::min(m.to.size(), kAgwCallField - 1), m.to, 0, kAgwCallField - 1);
  PutNumber(bytes, kLength, m.data.size());
  return bytes + m.data;
}

bool AgwDecode(std::string_view bytes, AgwMessage& out) {
  // The size test must come first, since HeaderProblem and Number index without checking. The data
  // must fill the rest exactly, and `out` stays untouched on failure.
  if (bytes.size() < kAgwHeader || !HeaderProblem(bytes.substr(0, kAgwHeader)).empty() ||
      Number(bytes, kLength) != bytes.size() - kAgwHeader)
    return false;
  out.port = static_cast<unsigned char>(bytes[0]);
  out.kind = bytes[kKind];
  out.pid = static_cast<unsigned char>(bytes[kPid]);
  Call(bytes, kFrom, out.from);
  Call(bytes, kTo, out.to);
  out.data = std::string(bytes.substr(kAgwHeader));
  return true;
}

bool AgwReader::Feed(std::string_view bytes, std::vector<std::string>& out) {
  if (!problem_.empty()) return false;
  pending_ += bytes;
  std::size_t at = 0;
  while (pending_.size() - at >= kAgwHeader) {
    const std::string_view header = std::string_view(pending_).substr(at, kAgwHeader);
    problem_ = HeaderProblem(header);
    if (!problem_.empty()) break;
    // HeaderProblem has already capped the length, so a message is at most 36 + 8192 = 8228 bytes
    // and the wait for its end is bounded.
    const std::size_t whole = kAgwHeader + Number(header, kLength);
    if (pending_.size() - at < whole) break;
    out.push_back(pending_.substr(at, whole));
    at += whole;
  }
  // Erased once, after the loop, because `header` points into the buffer. With 100 bytes holding
  // messages of 36 and 40, `at` is 76 and 24 bytes wait for the next call. Messages completed
  // before a bad header remain in `out` even though the result is false.
  pending_.erase(0, at);
  if (!problem_.empty()) pending_.clear();
  return problem_.empty();
}

long AgwNumber(std::string_view data) {
  return data.size() < 4 ? -1 : static_cast<long>(Number(data, 0));
}

std::string AgwNumberBytes(unsigned long value) {
  std::string bytes(4, '\0');
  PutNumber(bytes, 0, value);
  return bytes;
}

}  // namespace ax25
