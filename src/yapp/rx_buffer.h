// RxBuffer: what has arrived from the TNC during a transfer and is not yet
// consumed, with the rules by which the receiver finds frames in it. A
// search looks for the first occurrence; consuming a frame cuts the buffer so
// that it starts right after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/yapp_shared.h"
#include "yapp/link.h"

namespace yapp {

// Received bytes a transfer holds at most. A tick takes no more from the
// link (the rest waits there, and the sender with it), so what the engine
// cannot consume never heaps up; a waiting state that finds the buffer full
// and cannot consume from it fails.
inline constexpr std::size_t kRxBufferLimit = 64 * 1024;

class RxBuffer {
 public:
  std::string_view view() const { return std::string_view(bytes_).substr(head_); }
  std::size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }
  // 1-based position of the first occurrence of `what`, 0 when there is none.
  std::size_t Find(std::string_view what) const;
  bool Contains(std::string_view what) const { return Find(what) != 0; }
  bool StartsWith(std::string_view what) const { return view().substr(0, what.size()) == what; }
  // Drops the first `count` bytes (all, when fewer are there).
  void CutFront(std::size_t count);
  // Drops everything up to and including the first occurrence of `what`;
  // false (and nothing dropped) when it does not occur.
  bool CutAfter(std::string_view what);
  // The first `count` bytes (fewer when fewer are there), cut off.
  std::string Take(std::size_t count);
  void Append(std::string_view bytes);
  void Clear();
  // Moves the bytes waiting at the link to the end, until the buffer holds
  // kRxBufferLimit bytes.
  void Drain(Link& link);
  bool full() const { return size() >= kRxBufferLimit; }

 private:
  std::string bytes_;
  std::size_t head_ = 0;  // bytes before it are consumed
};

// The receiver's rules for each frame it accepts.

// SI anywhere. Plain YAPP cuts the buffer after it; FBB mode leaves it there,
// since its second byte leads the search for the header.
bool TakeSendInit(RxBuffer& rx, const core::YappFrames& f, bool plain);
// The header's start: plain YAPP the first byte 1, FBB mode the first SOH
// after the SI, whatever stray bytes (a CR LF) lie between; the buffer is cut
// after it.
bool TakeHeaderStart(RxBuffer& rx, const core::YappFrames& f, bool plain);
// After the length byte: the name and the size are both there (two bytes 0).
bool HeaderFieldsArrived(const RxBuffer& rx);
// Drops the sender's name with its 0; nothing when there is no 0.
void CutHeaderName(RxBuffer& rx);
// The text before the first 0 (the size field), nothing cut.
std::string HeaderSizeText(const RxBuffer& rx);
// The size field read as a whole number of bytes: blanks around the digits
// are allowed, nothing else. Nothing for a text that is not a number or a
// number beyond what a file can hold.
std::optional<std::int64_t> ParseSizeText(std::string_view text);
// A data block's start has arrived: a byte 2 with the length byte after it.
bool BlockStartArrived(const RxBuffer& rx, const core::YappFrames& f);
// Drops everything up to and including that length byte and returns the
// block's length, 1 to 256 (0 on the line stands for 256). Call only once
// BlockStartArrived.
int TakeBlockStart(RxBuffer& rx, const core::YappFrames& f);
enum class EndOfFile {
  kNotYet,
  // EF is the last byte so far, or a lone CAN follows it: the sender's
  // cancel (CAN 6 after EF) may still be on its way.
  kCancelMayFollow,
  kArrived,
};
EndOfFile LookForEndOfFile(const RxBuffer& rx, const core::YappFrames& f);
// Cuts after the first EF. When CAN 6 follow it the sender gave up after EF:
// those and the five bytes after them are dropped and the result is true
// (SenderCancelled).
bool TakeEndOfFile(RxBuffer& rx, const core::YappFrames& f);
// ET, cut after; when there is none, only the first byte is dropped.
void CutEndOfTransmission(RxBuffer& rx, const core::YappFrames& f);
// The BBS prompt has come (a ">").
bool HasPrompt(const RxBuffer& rx);
// The first whole line (up to its CR) that starts with "***", the BBS's word
// that it will not do what was asked; nothing while there is none.
std::optional<std::string> BbsErrorLine(const RxBuffer& rx);
// After our CN: consumes what the sender still had on its way (whole data
// blocks by their length, with `skip` bytes of a block begun before, and any
// other byte) up to and including its answer CA (6 5), or a CN of its own;
// true once that is cut.
bool SkipToCancelAnswer(RxBuffer& rx, const core::YappFrames& f, std::int64_t& skip);

}  // namespace yapp
