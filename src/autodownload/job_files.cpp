/*
 * Handles the disk side of a reception: picks local names, writes incoming bytes through a
 * buffered writer, and joins the kept start of a local file with a resumed remainder. Writer and
 * join both ask a DiskRoom callback before each piece they write, and a refusal counts as a failed
 * write. A file being written must be closed before it is joined, because its last bytes may still
 * sit in the writer's buffer.
 */
#include "autodownload/job_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/file_names.h"

namespace autodownload {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kRecordBuffer = 8192;
constexpr std::size_t kCopyChunk = 8192;

// write() may take only part of the data, so this loops over the rest; a return of 0 counts as
// failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends up to `limit` bytes (all when negative) of `from` to `fd`.
bool CopyInto(int fd, const fs::path& from, std::int64_t limit, const DiskRoom& room) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  char chunk[kCopyChunk];
  std::int64_t left = limit;
  while (limit < 0 || left > 0) {
    std::size_t want = kCopyChunk;
    // With a limit of 10000 the first pass asks for 8192 bytes and the second for 1808.
    if (limit >= 0 && static_cast<std::int64_t>(want) > left) want = static_cast<std::size_t>(left);
    in.read(chunk, static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    if (!room(got) || !WriteAll(fd, chunk, got)) return false;
    left -= static_cast<std::int64_t>(got);
  }
  // A source shorter than the limit fails; without a limit, eof() tells a real end from a read
  // error.
  return limit < 0 ? in.eof() : left == 0;
}

}  // namespace

// Zero stands for a missing file, an unreadable size and an empty file alike.
long LocalFileLength(const std::string& name) {
  const auto path = core::FindFile(name);
  if (!path) return 0;
  std::error_code ec;
  const auto size = fs::file_size(*path, ec);
  return ec ? 0 : static_cast<long>(size);
}

std::string LocalNameFromRemote(const std::string& remote) {
  const auto cut = remote.find_last_of("\\/");
  return cut == std::string::npos ? remote : remote.substr(cut + 1);
}

bool NamesAFile(const std::string& local) {
  const auto slash = local.find_last_of('/');
  const std::string file = slash == std::string::npos ? local : local.substr(slash + 1);
  return !file.empty() && file != "." && file != "..";
}

RecordWriter::RecordWriter() : buffer_(std::make_unique<char[]>(kRecordBuffer)) {}
RecordWriter::~RecordWriter() {
  Close();
}

bool RecordWriter::Open(const std::string& name, DiskRoom room) {
  Close();
  room_ = std::move(room);
  failed_ = false;
  // The buffer must be set before open(); libstdc++ ignores it on an open file.
  out_.rdbuf()->pubsetbuf(buffer_.get(), kRecordBuffer);
  out_.open(core::PathForWrite(name), std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

bool RecordWriter::Write(std::string_view bytes) {
  if (!out_.is_open() || failed_ || !room_(bytes.size())) {
    // A failure sticks until the next Open, so no later piece can land after a gap.
    failed_ = true;
    return false;
  }
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) failed_ = true;
  return !failed_;
}

bool RecordWriter::Close() {
  // A second Close returns true even after a failed write, so the first result is the one that
  // counts.
  if (!out_.is_open()) return true;
  out_.close();
  const bool good = !failed_ && !out_.fail();
  out_.clear();
  return good;
}

bool JoinResumedFile(const std::string& local, const std::string& resume, std::int64_t kept,
                     const DiskRoom& room) {
  const auto local_path = core::FindFile(local);
  const auto resume_path = core::FindFile(resume);
  if (!local_path || !resume_path || kept < 0) return false;
  std::error_code ec;
  const auto old_size = fs::file_size(*local_path, ec);
  if (ec || static_cast<std::int64_t>(old_size) < kept) return false;
  const auto resume_size = fs::file_size(*resume_path, ec);
  // A join shorter than the file on disk would lose what a later try can
  // still resume from.
  if (ec || kept + static_cast<std::int64_t>(resume_size) < static_cast<std::int64_t>(old_size))
    return false;

  const fs::path joined = local_path->string() + ".join";
  const int fd = ::open(joined.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool good = CopyInto(fd, *local_path, kept, room) && CopyInto(fd, *resume_path, -1, room);
  // fsync and close stand left of && so they run even after a failed copy.
  good = ::fsync(fd) == 0 && good;
  good = ::close(fd) == 0 && good;
  if (!good) {
    fs::remove(joined, ec);
    return false;
  }

  const std::string file = local_path->filename().string();
  // Cut at the first dot: "a.tar.gz" gives "a.old".
  const fs::path old_copy = local_path->parent_path() / (file.substr(0, file.find('.')) + ".old");
  if (old_copy != *local_path) {  // "name.old" itself is never its own old copy
    fs::remove(old_copy, ec);
    fs::create_hard_link(*local_path, old_copy, ec);
    if (ec) fs::copy_file(*local_path, old_copy, fs::copy_options::overwrite_existing, ec);
  }
  // The joined file lies in the same directory, so the rename replaces the local file in one step.
  fs::rename(joined, *local_path, ec);
  if (ec) {
    fs::remove(joined, ec);
    return false;
  }
  return true;
}

}  // namespace autodownload
