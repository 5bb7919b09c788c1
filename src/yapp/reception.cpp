/*
 * Does the file work of a YAPP download. AnswerHeader compares the offered size with the local
 * file and asks for all of it, asks for the rest, or refuses; BeginDataPhase then copies the size
 * still to come, so it has to run after the answer. StoreBlock moves each block from the receive
 * buffer through RecordFile to disk and keeps the counters in the shared TransferFigures. After a
 * resume JoinResumedFile works out the kept part again from the local file, which must not have
 * changed since the header, and the record file must be closed first so that its buffered bytes
 * are on disk.
 */
#include "yapp/reception.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/file_names.h"
#include "core/file_write.h"
#include "core/text.h"
#include "yapp/frames.h"
#include "yapp/transfer_times.h"

namespace yapp {
namespace fs = std::filesystem;
namespace {

constexpr std::int64_t kResumeBlock = 256;
constexpr std::size_t kRecordBuffer = 8192;
constexpr std::size_t kCopyChunk = 1 << 16;

// Appends the first `limit` bytes of `from` (all of it when limit < 0) to
// `to`; false on any failure or when `from` ends early.
bool CopyInto(int to, const fs::path& from, std::int64_t limit) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::vector<char> chunk(kCopyChunk);
  bool ok = true;
  // A negative limit is not counted down, so such a copy runs to the end of the file; a limit of 0
  // copies nothing and succeeds.
  for (std::int64_t left = limit; ok && left != 0;) {
    const std::size_t want =
        left < 0 ? chunk.size()
                 : static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyChunk));
    const ssize_t got = ::read(in, chunk.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0 && left < 0;  // a limit not reached is a short file
      break;
    }
    if (left > 0) left -= got;
    for (ssize_t done = 0; ok && done < got;) {
      // One write may take fewer bytes than it is offered, so the rest of the chunk is offered
      // again from `done`.
      const ssize_t put = ::write(to, chunk.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (ok) done += put;
    }
  }
  ::close(in);
  return ok;
}

}  // namespace

// A directory under the name gives 0, and so does an empty file, so AnswerHeader asks for the
// whole file in both cases.
std::int64_t LocalFileLength(const std::string& name) {
  const auto path = core::FindFile(name);
  if (!path) return 0;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return 0;
  const auto size = fs::file_size(*path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

std::optional<std::string> LocalNameFromRemote(std::string_view remote) {
  const auto cut = remote.find_last_of("\\/");
  if (cut != std::string_view::npos) remote.remove_prefix(cut + 1);
  if (remote.empty() || remote == "." || remote == "..") return std::nullopt;
  return std::string(remote);
}

// 1000 bytes in blocks of 256 are 3 full blocks and a remainder of 232, so 4. A block length of 0
// or less gives 0 instead of dividing by it.
std::int64_t BlocksOf(std::int64_t bytes, std::int64_t block_length) {
  if (block_length <= 0) return 0;
  return bytes / block_length + (bytes % block_length != 0 ? 1 : 0);
}

// The test for 0 comes before the comparison of the sizes, so an empty file offered against an
// empty local one is asked for whole and not refused as already received.
HeaderAnswer ChooseHeaderAnswer(std::int64_t offered, std::int64_t local, bool resume_allowed) {
  if (!resume_allowed || local == 0) return HeaderAnswer::kWholeFile;
  if (local == offered) return HeaderAnswer::kAlreadyReceived;
  if (local > offered) return HeaderAnswer::kLargerOnDisk;
  return HeaderAnswer::kResume;
}

// 1000 bytes hold 3 full parts, so the resume starts at (3 - 1) * 256 = 512; 300 bytes hold one,
// which gives 0. A length below 256 would come out as -256, hence the max.
std::int64_t ResumeOffsetFor(std::int64_t local) {
  return std::max<std::int64_t>(0, (local / kResumeBlock - 1) * kResumeBlock);
}

HeaderAnswer AnswerHeader(Link& link, const core::YappFrames& f, core::TransferFigures& x,
                          const std::string& local_name, bool checksums) {
  x.Resuming = 0;
  x.Checksummed = checksums ? 1 : 0;
  const bool resume_allowed = x.ResumeAllowed == "Y";
  const std::int64_t local = resume_allowed ? LocalFileLength(local_name) : 0;
  const HeaderAnswer answer = ChooseHeaderAnswer(x.FileSize, local, resume_allowed);
  switch (answer) {
    case HeaderAnswer::kWholeFile:
      x.RecordFile = local_name;
      link.SendText(checksums ? f.YappRFChecksum : f.YappRF);
      break;
    case HeaderAnswer::kAlreadyReceived:
      link.SendLine(CancelFrame(f, kAlreadyReceived));
      break;
    case HeaderAnswer::kLargerOnDisk:
      link.SendLine(CancelFrame(f, kMoreLargeFile));
      break;
    case HeaderAnswer::kResume: {
      x.Resuming = 1;
      std::error_code ec;
      if (const auto old = core::FindFile(kResumeFile)) fs::remove(*old, ec);
      x.RecordFile = kResumeFile;
      x.ResumeOffset = ResumeOffsetFor(local);
      link.SendText(ResumeFrame(f, x.ResumeOffset, checksums));
      // From here on FileSize means the part still to come. With 5000 bytes offered and 1000 on
      // disk the offset is 512, FileSize becomes 4488 and BlockCount 18.
      x.FileSize -= x.ResumeOffset;
      x.BlockCount = BlocksOf(x.FileSize, kResumeBlock);
      break;
    }
  }
  return answer;
}

bool RecordFile::Open(const std::string& name) {
  // Closing the previous file may itself record a failure, so the failure state is cleared after
  // it.
  Close();
  failed_ = false;
  error_.clear();
  file_ = std::fopen(core::PathForWrite(name).c_str(), "wb");
  if (!file_) {
    Failed();
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kRecordBuffer);
  return true;
}

// A failure sticks: once one write has failed, later ones return false even if their own bytes go
// through, until the next Open.
bool RecordFile::Write(std::string_view bytes) {
  if (!file_) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Failed();
  return !failed_;
}

bool RecordFile::Close() {
  if (!file_) return true;
  // Blocks smaller than the buffer may reach the disk only here, so a full disk can show at the
  // close for the first time. The fclose follows even a failed flush, so the handle is given up
  // either way.
  if (std::fflush(file_) != 0) Failed();
  if (std::fclose(file_) != 0) Failed();
  file_ = nullptr;
  return !failed_;
}

void RecordFile::Failed() {
  // The first failure says why; what follows from it says no more.
  if (!failed_ || error_.empty()) error_ = std::strerror(errno);
  failed_ = true;
}

std::string RecordFile::Reason(std::string_view message) const {
  std::string text(message);
  if (!error_.empty()) text += " (" + error_ + ")";
  return text;
}

void BeginDataPhase(core::TransferFigures& x, double now) {
  x.BytesLeft = x.FileSize;
  x.ExpectedBytes = x.FileSize;
  x.XferStart = static_cast<long>(std::floor(now));
  x.RateStart = now;
}

// Needs the whole block in `rx`, as Take hands out whatever is there. The counters move on even
// when the write fails; the caller learns of that from `written`.
StoredBlock StoreBlock(RxBuffer& rx, core::TransferFigures& x, RecordFile& file, double now) {
  StoredBlock result;
  const std::string block = rx.Take(static_cast<std::size_t>(x.BlockLength));
  if (x.Checksummed) {
    // The checksum byte is taken before the comparison, so `rx` starts at the next frame even when
    // the block is dropped.
    const std::string sum = rx.Take(1);
    if (sum.size() != 1 || static_cast<unsigned char>(sum[0]) != Checksum(block)) {
      result.checksum_ok = false;
      return result;
    }
  }
  const auto length = static_cast<std::int64_t>(block.size());
  x.BytesDone += length;
  x.BytesLeft -= length;
  // With FileSize 1000 and blocks of 250, 500 bytes remain after the second block and this is
  // true; after the third 250 remain, which is not more than one block, so it is false.
  result.more_to_come = x.FileSize - x.BytesDone > x.BlockLength;
  if (result.more_to_come) x.BlockCount = BlocksOf(x.FileSize, x.BlockLength);
  result.written = file.Write(block);
  x.BlocksDone += 1;
  EstimateTimes(x, now, x.FileSize);
  return result;
}

// For a width of 40 and a size of 100, nothing done gives 1, 50 done gives 21, and 100 done gives
// 41, cut to 40.
std::optional<int> BarWidth(std::int64_t done, std::int64_t size, int width) {
  if (size <= 0) return std::nullopt;
  // The product is formed in 128 bits, as a large byte count times the width could overflow 64.
  const auto share = static_cast<__int128>(std::max<std::int64_t>(done, 0)) * width / size;
  return static_cast<int>(std::min<__int128>(share + 1, width));
}

// "in.d/a.b.txt" becomes "in.d/a.old": the search for the full stop starts after the last slash,
// so one in a directory name does not cut the path. A name without a full stop just gets ".old"
// added.
std::string OldCopyName(const std::string& local_name) {
  const auto slash = local_name.find_last_of('/');
  const std::size_t file_at = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = local_name.find('.', file_at);
  std::string old = local_name.substr(0, dot) + ".old";
  // "x.old" would be its own old copy.
  if (core::EqualNoCase(old, local_name)) old = local_name + ".old";
  return old;
}

bool JoinResumedFile(core::TransferFigures& x, const std::string& local_name,
                     std::string* why) {
  const auto local = core::FindFile(local_name);
  if (!local) return false;
  if (auto refused = core::WhyNotReplaceable(local->string())) {
    if (why) *why = std::move(*refused);
    return false;
  }
  std::error_code ec;
  const auto local_length = static_cast<std::int64_t>(fs::file_size(*local, ec));
  if (ec) return false;
  const std::int64_t kept = ResumeOffsetFor(local_length);
  const auto received = core::FindFile(kResumeFile);
  if (!received) return false;
  // With 1000 bytes on disk 512 are kept, so at least 488 must have come for the join to be as
  // long as the old file.
  if (kept + LocalFileLength(kResumeFile) < local_length) return false;

  // The join is built beside the local file, so putting it in place is one
  // rename on one file system.
  fs::path dir = local->parent_path();
  if (dir.empty()) dir = ".";
  std::string join_name = (dir / ".skydrift-join-XXXXXX").string();
  // mkstemp fills in the X characters inside join_name, so from here the string holds the real
  // name for the rename or the removal.
  const int out = ::mkstemp(join_name.data());
  if (out < 0) return false;
  bool ok = CopyInto(out, *local, kept) && CopyInto(out, *received, -1);
  // Sync and close stand first in their conditions so that both run even after a failed copy;
  // otherwise the descriptor would stay open. The sync puts the contents on disk before the rename
  // makes them the local file.
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (ok) {
    // The old copy keeps the whole old file, linked when the file system
    // allows, copied otherwise.
    const fs::path old = core::PathForWrite(OldCopyName(local->string()));
    // A hard link cannot be made over an existing name, so the previous old copy goes first. The
    // link shares the old contents, which stay reachable through it when the rename gives the
    // local name to the join.
    fs::remove(old, ec);
    fs::create_hard_link(*local, old, ec);
    if (ec) ok = fs::copy_file(*local, old, fs::copy_options::overwrite_existing, ec) && !ec;
  }
  if (ok) {
    // mkstemp creates its file for the owner alone, so the local file's permissions are carried
    // over. A failure here does not stop the join: the rename sets `ec` anew.
    fs::permissions(join_name, fs::status(*local, ec).permissions(), ec);
    fs::rename(join_name, *local, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(join_name, ec);
    return false;
  }
  fs::remove(*received, ec);
  x.Resuming = 0;
  return true;
}

void DropUnconfirmedTail(const std::string& name, std::int64_t bytes) {
  if (bytes <= 0) return;
  const auto path = core::FindFile(name);
  if (!path) return;
  std::error_code ec;
  const auto size = fs::file_size(*path, ec);
  // A file shorter than `bytes` is left alone, as the unsigned subtraction would wrap to a huge
  // size.
  if (!ec && size >= static_cast<std::uintmax_t>(bytes))
    fs::resize_file(*path, size - static_cast<std::uintmax_t>(bytes), ec);
}

}  // namespace yapp
