/*
 * Wraps payloads in KISS framing and takes a byte stream apart again. The decoder's partial frame
 * and flags live between Feed calls, so a frame or an escape pair may be split across batches.
 */
#include "ax25/kiss.h"

namespace ax25 {

std::string KissFrame(KissCommand command, std::string_view payload, int port) {
  std::string out;
  out.reserve(payload.size() + payload.size() / 8 + 4);
  out += kFend;
  out += static_cast<char>(((port & 0x0F) << 4) | static_cast<int>(command));
  for (char c : payload) {
    if (c == kFend) {
      out += kFesc;
      out += kTfend;
    } else if (c == kFesc) {
      out += kFesc;
      out += kTfesc;
    } else {
      out += c;
    }
  }
  out += kFend;
  return out;
}

std::string KissParameter(KissCommand command, std::uint8_t value, int port) {
  return KissFrame(command, std::string(1, static_cast<char>(value)), port);
}

// Runs at every FEND, opening or closing. Back-to-back FENDs leave an empty frame, which is
// neither reported nor counted.
void KissDecoder::End(std::vector<KissReceived>& out) {
  if (escape_) bad_ = true;
  if (bad_) {
    ++dropped_;
  } else if (!frame_.empty()) {
    const auto type = static_cast<std::uint8_t>(frame_[0]);
    // A type byte of 0x10 is port 1, command 0.
    out.push_back({type >> 4, type & 0x0F, frame_.substr(1)});
  }
  frame_.clear();
  escape_ = bad_ = false;
}

void KissDecoder::Feed(std::string_view bytes, std::vector<KissReceived>& out) {
  for (char c : bytes) {
    if (c == kFend) {
      End(out);
      continue;
    }
    // The rest of a bad frame is skipped up to its FEND, where End counts it once.
    if (bad_) continue;
    if (escape_) {
      escape_ = false;
      if (c == kTfend) {
        c = kFend;
      } else if (c == kTfesc) {
        c = kFesc;
      } else {
        bad_ = true;
        continue;
      }
    } else if (c == kFesc) {
      escape_ = true;
      continue;
    }
    // `frame_` also holds the type byte, so exactly kMaxKissPayload bytes of payload still fit.
    if (frame_.size() > kMaxKissPayload) {
      bad_ = true;
      continue;
    }
    frame_ += c;
  }
}

}  // namespace ax25
