#include "ax25/frame.h"

#include <algorithm>

namespace ax25 {
namespace {

constexpr std::size_t kAddressBytes = 7;
constexpr std::uint8_t kPollBit = 0x10;

bool HasInfo(FrameType t) {
  return t == FrameType::kI || t == FrameType::kUI || t == FrameType::kFRMR ||
         t == FrameType::kXID || t == FrameType::kTEST;
}

bool HasPid(FrameType t) {
  return t == FrameType::kI || t == FrameType::kUI;
}

struct UKind {
  FrameType type;
  std::uint8_t bits;  // the control field without P/F
};
// No entry has kPollBit set, because the parser masks it off before comparing: a SABM with P
// arrives as 0x3F and matches 0x2F.
constexpr UKind kUKinds[] = {
    {FrameType::kSABM, 0x2F}, {FrameType::kSABME, 0x6F}, {FrameType::kDISC, 0x43},
    {FrameType::kDM, 0x0F},   {FrameType::kUA, 0x63},    {FrameType::kFRMR, 0x87},
    {FrameType::kUI, 0x03},   {FrameType::kXID, 0xAF},   {FrameType::kTEST, 0xE3},
};

// The index is the two-bit code in bits 2 and 3 of the control field, so the order is fixed: REJ
// at 2 gives 2 << 2 | 1 = 0x09.
constexpr FrameType kSKinds[] = {FrameType::kRR, FrameType::kRNR, FrameType::kREJ,
                                 FrameType::kSREJ};

// Needs seven bytes in b, which the caller checks; a and last stay untouched on failure.
bool ReadAddress(std::string_view b, Address& a, bool& last) {
  std::string call;
  bool blank = false;
  for (std::size_t i = 0; i < 6; ++i) {
    const auto byte = static_cast<std::uint8_t>(b[i]);
    if (byte & 1) return false;  // the extension bit belongs to the SSID byte alone
    const char c = static_cast<char>(byte >> 1);
    if (c == ' ') {
      blank = true;
      continue;
    }
    // Spaces may only pad the end: a letter after one, as in "AB C", is refused.
    if (blank || !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    call += c;
  }
  if (call.empty()) return false;
  const auto ssid = static_cast<std::uint8_t>(b[6]);
  a.call = std::move(call);
  // An SSID byte of 0x63 gives SSID 1, no flag and last set; bit 7 is the C bit for dest and src,
  // the repeated mark for a digipeater.
  a.ssid = (ssid >> 1) & 0x0F;
  a.flag = (ssid & 0x80) != 0;
  last = (ssid & 1) != 0;
  return true;
}

bool WriteAddress(const Address& a, bool flag, bool last, std::string& out) {
  if (a.call.empty() || a.call.size() > 6 || a.ssid < 0 || a.ssid > 15) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < a.call.size() ? a.call[i] : ' ';
    if (c != ' ' && !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    out += static_cast<char>(c << 1);
  }
  out += static_cast<char>(0x60 | (flag ? 0x80 : 0) | (a.ssid << 1) | (last ? 1 : 0));
  return true;
}

}  // namespace

bool Frame::Repeated() const {
  return digis.empty() || digis.back().flag;
}

ParseResult ParseFrame(std::string_view b, Frame& out, bool modulo128) {
  out = Frame{};
  std::size_t at = 0;
  bool last = false;
  for (int n = 0; !last; ++n) {
    if (b.size() < at + kAddressBytes) return ParseResult::kTruncated;
    if (n >= 2 + static_cast<int>(kMaxDigipeaters)) return ParseResult::kBadAddress;
    Address a;
    if (!ReadAddress(b.substr(at, kAddressBytes), a, last)) return ParseResult::kBadAddress;
    at += kAddressBytes;
    if (n == 0) {
      out.dest = std::move(a);
    } else if (n == 1) {
      out.src = std::move(a);
    } else {
      out.digis.push_back(std::move(a));
    }
    if (last && n < 1) return ParseResult::kBadAddress;  // a destination alone
  }
  // Both C bits alike is the old version's way; such a frame counts as a command.
  out.command = out.dest.flag || !out.src.flag;
  out.dest.flag = out.src.flag = false;

  if (b.size() <= at) return ParseResult::kTruncated;
  const auto control = static_cast<std::uint8_t>(b[at++]);
  if (modulo128 && (control & 3) != 3) {
    // I or S frame: N(S) in the first byte, N(R) and P/F in the second.
    if (b.size() <= at) return ParseResult::kTruncated;
    const auto second = static_cast<std::uint8_t>(b[at++]);
    out.modulo128 = true;
    out.poll = (second & 1) != 0;
    out.nr = second >> 1;
    if ((control & 1) == 0) {
      out.type = FrameType::kI;
      out.ns = control >> 1;
    } else {
      out.type = kSKinds[(control >> 2) & 3];
      if (control & 0xF0) return ParseResult::kBadControl;  // reserved bits
    }
  } else if ((control & 1) == 0) {
    out.poll = (control & kPollBit) != 0;
    out.type = FrameType::kI;
    // 0x74 reads as N(S) 2, P set, N(R) 3.
    out.ns = (control >> 1) & 7;
    out.nr = (control >> 5) & 7;
  } else if ((control & 3) == 1) {
    out.poll = (control & kPollBit) != 0;
    out.type = kSKinds[(control >> 2) & 3];
    out.nr = (control >> 5) & 7;
  } else {
    out.poll = (control & kPollBit) != 0;
    const auto bits = static_cast<std::uint8_t>(control & ~kPollBit);
    bool known = false;
    for (const UKind& k : kUKinds)
      if (k.bits == bits) {
        out.type = k.type;
        known = true;
      }
    if (!known) return ParseResult::kBadControl;
  }
  if (HasPid(out.type)) {
    if (b.size() <= at) return ParseResult::kTruncated;
    out.pid = static_cast<std::uint8_t>(b[at++]);
  }
  if (at < b.size()) {
    // A two-byte S frame read modulo 8 ends up here, its second byte taken for information, which
    // is why HeardParser does not give up on kBadControl.
    if (!HasInfo(out.type)) return ParseResult::kBadControl;
    if (b.size() - at > kMaxInfo) return ParseResult::kTooLong;
    out.info.assign(b.substr(at));
  }
  return ParseResult::kOk;
}

ParseResult HeardParser::Parse(std::string_view bytes, Frame& out) {
  // Modulo 8 is enough to get the addresses and the type, since the bits that tell I, S and U
  // frames apart sit in the first control byte either way.
  const ParseResult result = ParseFrame(bytes, out);
  if (result == ParseResult::kTruncated || result == ParseResult::kBadAddress) return result;
  const std::string a = out.src.Text();
  const std::string b = out.dest.Text();
  // Sorted, so that both directions share one key.
  const std::string link = a < b ? a + " " + b : b + " " + a;
  const auto known = std::find(extended_.begin(), extended_.end(), link);
  if (result == ParseResult::kOk && out.type == FrameType::kSABM) {
    if (known != extended_.end()) extended_.erase(known);
  } else if (result == ParseResult::kOk && out.type == FrameType::kSABME) {
    if (known == extended_.end()) {
      // A repeated SABME does not move its link to the end, so the one dropped is the one entered
      // longest ago; its frames are read modulo 8 again until another SABME.
      if (extended_.size() >= 64) extended_.erase(extended_.begin());
      extended_.push_back(link);
    }
  } else if (known != extended_.end() && out.type <= FrameType::kSREJ) {
    // The comparison above relies on FrameType listing kI and the four S types first.
    return ParseFrame(bytes, out, true);
  }
  return result;
}

std::string EncodeFrame(const Frame& f) {
  if (f.digis.size() > kMaxDigipeaters || f.info.size() > kMaxInfo) return {};
  if (!f.info.empty() && !HasInfo(f.type)) return {};
  std::string out;
  out.reserve(2 * kAddressBytes + f.digis.size() * kAddressBytes + 2 + f.info.size());
  // A command sets the C bit in dest and clears it in src, a response the reverse; the source is
  // the last address when there are no digipeaters.
  if (!WriteAddress(f.dest, f.command, false, out) ||
      !WriteAddress(f.src, !f.command, f.digis.empty(), out))
    return {};
  for (std::size_t i = 0; i < f.digis.size(); ++i)
    if (!WriteAddress(f.digis[i], f.digis[i].flag, i + 1 == f.digis.size(), out)) return {};
  const std::uint8_t poll = f.poll ? kPollBit : 0;
  int skind = -1;
  for (int i = 0; i < 4; ++i)
    if (kSKinds[i] == f.type) skind = i;
  if (f.modulo128 && (f.type == FrameType::kI || skind >= 0)) {
    const int first = f.type == FrameType::kI ? (f.ns & 127) << 1 : (skind << 2) | 1;
    out += static_cast<char>(first);
    out += static_cast<char>(((f.nr & 127) << 1) | (f.poll ? 1 : 0));
  } else if (f.type == FrameType::kI) {
    // The masks keep a large number out of the neighbouring bits: N(S) 9 goes out as 1.
    out += static_cast<char>(((f.nr & 7) << 5) | poll | ((f.ns & 7) << 1));
  } else if (skind >= 0) {
    out += static_cast<char>(((f.nr & 7) << 5) | poll | (skind << 2) | 1);
  } else {
    bool found = false;
    for (const UKind& k : kUKinds)
      if (k.type == f.type) {
        out += static_cast<char>(k.bits | poll);
        found = true;
      }
    if (!found) return {};
  }
  if (HasPid(f.type)) out += static_cast<char>(f.pid);
  out += f.info;
  return out;
}

std::string Describe(const Frame& f) {
  std::string out = f.src.Text() + ">" + f.dest.Text();
  for (const Address& d : f.digis) out += "," + d.Text() + (d.flag ? "*" : "");
  return out;
}

}  // namespace ax25
