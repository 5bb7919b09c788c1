// The download job's files: the record file a transfer writes, the length of
// a local file, the names the job may write, and the join of a resumed file
// with its kept beginning.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace autodownload {

inline constexpr const char* kResumeFileName = "resume.tmp";

// Asked before each write with its size; false means the disk is full.
using DiskRoom = std::function<bool(std::size_t)>;

// The length of the file of that name (found without regard to case); 0 when
// it cannot be opened.
long LocalFileLength(const std::string& name);

// A remote name as a local one: everything up to its last "\" and its last
// "/" goes, so the file lands in the working directory.
std::string LocalNameFromRemote(const std::string& remote);
// False for a name whose file part (after its last "/") is empty, "." or "..".
bool NamesAFile(const std::string& local);

// The record file: created anew, written through an 8192-byte buffer.
class RecordWriter {
 public:
  RecordWriter();
  ~RecordWriter();
  bool Open(const std::string& name, DiskRoom room);
  // False when the disk refused or the write failed; nothing is written then.
  bool Write(std::string_view bytes);
  // False when what was buffered could not all be written.
  bool Close();
  bool is_open() const { return out_.is_open(); }

 private:
  std::ofstream out_;
  DiskRoom room_;
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
};

// Joins the first `kept` bytes of `local` with all of `resume` into a new
// file and puts it in place of `local` only once it is complete and on disk
// and at least as long as `local`; the local file as it was stays as the old
// copy (its base name, up to the first full stop of its file part, plus
// ".old"). On any failure `local` stays as it was. True when joined.
bool JoinResumedFile(const std::string& local, const std::string& resume, std::int64_t kept,
                     const DiskRoom& room);

}  // namespace autodownload
