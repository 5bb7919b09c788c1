// The pieces of a YAPP download that the manual receiver and the download job
// share: the answer to the header, the record file and the storing of a
// block, and the joining of a resumed file. Messages, pauses and the next
// state stay with each caller; these do the work and report what they did.
//
// The download job uses them as the manual receiver's FBB mode does; what
// differs stays with it:
//   ResumeAllowed = "Y" before AnswerHeader (the job always allows a resume);
//   after RF, RE or a refusal it pauses a QuarterPause instead of
//   NextSecondPause;
//   BeginDataPhase and StoreBlock as they are; its own panel shows the
//   figures; BarWidth(done, size, 40) for its 40-character bar and
//   BarWidth(done, size, 100) for its percentage;
//   JoinResumedFile with the job's local name after the prompt, on a failed
//   try and on Quit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/yapp_shared.h"
#include "yapp/link.h"
#include "yapp/rx_buffer.h"

namespace yapp {

// The file a resumed download is received into, in the current directory.
inline constexpr const char* kResumeFile = "resume.tmp";

// The length of an existing local file (found in any case); 0 when it
// cannot be opened.
std::int64_t LocalFileLength(const std::string& name);

// A local name made from a remote one: what follows the last "\" or "/".
// Nothing when that is empty, "." or "..", so the name always names a file
// in the current directory.
std::optional<std::string> LocalNameFromRemote(std::string_view remote);

// The blocks of `bytes` in blocks of `block_length`, a remainder counting as
// one more block.
std::int64_t BlocksOf(std::int64_t bytes, std::int64_t block_length);

enum class HeaderAnswer {
  kWholeFile,        // RF: no local file, or no resume allowed
  kResume,           // RE from ResumeOffsetFor(local length)
  kAlreadyReceived,  // CN "Already Received": the local file is complete
  kLargerOnDisk,     // CN "Have a more large file"
};

// The answer to a header that offers `offered` bytes when the local file
// holds `local` bytes (0: none).
HeaderAnswer ChooseHeaderAnswer(std::int64_t offered, std::int64_t local, bool resume_allowed);
// Where a resume starts: the last complete 256-byte part of the local file
// and any tail after it are fetched again; 0 for less than 512 bytes.
std::int64_t ResumeOffsetFor(std::int64_t local);

// Answers the header whose size is x.FileSize for `local_name`, with resume
// allowed when x.ResumeAllowed is "Y": sends RF or RE without line end, or the
// refusal as a line, and sets x.Resuming, x.RecordFile, and for a resume
// x.ResumeOffset, x.FileSize (the part still to come) and x.BlockCount; for a
// resume "resume.tmp" is deleted first. With `checksums` (YAPPC, FBB only)
// RF is 6, 6 and RE carries "C", 0, and x.Checksummed is set.
HeaderAnswer AnswerHeader(Link& link, const core::YappFrames& f, core::TransferFigures& x,
                          const std::string& local_name, bool checksums = false);

// The file the data blocks go to: created anew (an existing file of the name,
// in any case, is replaced), written through an 8192-byte buffer.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { Close(); }

  bool Open(const std::string& name);
  bool Write(std::string_view bytes);
  // Flushes and closes; false when a write or the flush failed. Closing a
  // file that is not open does nothing and succeeds.
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  // Why the last Open, Write or Close failed, in the system's words ("No
  // space left on device"); empty when nothing has failed since Open.
  const std::string& error() const { return error_; }
  // `message` with the reason after it in brackets, as a failure shows it.
  std::string Reason(std::string_view message) const;

 private:
  void Failed();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string error_;
};

// The start of the data phase: BytesLeft and ExpectedBytes from FileSize,
// XferStart and RateStart at clock `now`.
void BeginDataPhase(core::TransferFigures& x, double now);

// The bytes a data block has after its length byte: its data, and its
// checksum byte under YAPPC.
inline std::size_t BlockBytes(const core::TransferFigures& x) {
  return static_cast<std::size_t>(x.BlockLength + (x.Checksummed ? 1 : 0));
}

// What a transfer shows when a block's checksum is wrong; short enough for
// the transfer window's two rows and the job window's.
inline constexpr const char* kMsgBadChecksum =
    " CHECKSUM ERROR in a data block [CN] / ERRORE di CHECKSUM in un blocco dati [CN]";

// What a transfer shows when its receive buffer is full and the state
// waiting cannot consume from it.
inline constexpr const char* kMsgRxBufferFull = " Receive buffer full / Buffer di ricezione pieno";

struct StoredBlock {
  bool more_to_come = false;  // more than one further block expected
  bool written = false;       // the write succeeded
  bool checksum_ok = true;    // false: the block was dropped, nothing stored
};
// Takes the block of x.BlockLength bytes (and under YAPPC its checksum byte;
// a block whose checksum is wrong is taken and neither counted nor written)
// from the front of `rx`, counts it,
// re-estimates x.BlockCount from the block length while more than one block
// is to come, writes it to `file` and works out the rate and time figures at
// clock `now` (EstimateTimes).
StoredBlock StoreBlock(RxBuffer& rx, core::TransferFigures& x, RecordFile& file, double now);
// The filled part of a bar of `width` characters: one more than the share of
// `size` done, at most `width`. Nothing when size is 0.
std::optional<int> BarWidth(std::int64_t done, std::int64_t size, int width);

// While input waits the data phase runs on within one tick, so every block
// complete in RxBuffer is taken at once and a faster tick is only a faster
// transfer: `step` does the step of `state` (false: the tick ends there) and
// runs again while it moves the state from one of a block's states
// (`in_block`) to another. False when a step ended the tick.
template <typename State, typename Step, typename InBlock>
bool StepWhileBlocksWait(const State& state, Step step, InBlock in_block) {
  for (;;) {
    const State before = state;
    if (!step()) return false;
    if (state == before || !in_block(before) || !in_block(state)) return true;
  }
}

// Whether a resumed file waits to be joined.
inline bool NeedsRebuild(const core::TransferFigures& x) {
  return x.ResumeAllowed == "Y" && x.Resuming != 0;
}
// Joins a resumed file: the local file's first K x 256 bytes (K = its length
// / 256 - 1, at least 0, which is the resume offset asked for) followed by all
// of "resume.tmp". The join is written to a new file beside the local one,
// flushed and synced; the old local file is kept as the old copy (the base
// name, up to the first full stop of the file name, with ".old"); then the
// join takes the local name in one rename, and "resume.tmp", now part of it,
// goes. When anything fails (no local file, no "resume.tmp", a full disk), or
// the join would be shorter than the local file (a try that failed before
// much had come: a later one can resume from further on), the local file and
// "resume.tmp" are left as they were and false is returned. A local file
// that a save may not replace (one the user may not write) is refused so
// too, with the reason in `why`. x.Resuming becomes 0 when the join is in
// place.
bool JoinResumedFile(core::TransferFigures& x, const std::string& local_name,
                     std::string* why = nullptr);
// Takes the last `bytes` bytes off the file `name` (found in any case): the
// last block of a transfer that no EF confirmed may hold what the TNC said
// about a lost link rather than the file's end.
void DropUnconfirmedTail(const std::string& name, std::int64_t bytes);
// The old copy's name for a local name.
std::string OldCopyName(const std::string& local_name);

}  // namespace yapp
