#include "core/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/file_names.h"

namespace core {
namespace {

// A run without a line end (binary on the line) goes out in pieces this big.
constexpr std::size_t kMaxHeldBack = 4096;

int OpenForAppend(const std::string& path, bool empty_first) {
  return ::open(path.c_str(),
                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty_first ? O_TRUNC : 0), 0666);
}

}  // namespace

bool CaptureFile::Open(const std::string& name, bool append, std::string& error) {
  Close();
  error.clear();
  path_ = PathForWrite(name).string();
  fd_ = OpenForAppend(path_, !append);
  if (fd_ >= 0) return true;
  error = std::strerror(errno);
  return false;
}

void CaptureFile::Close() {
  if (fd_ < 0) return;
  std::string ignored;
  Flush(ignored);
  ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

bool CaptureFile::Write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = "capture file not open";
    return false;
  }
  pending_.append(bytes);
  if (bytes.find_first_of("\r\n") == std::string_view::npos && pending_.size() < kMaxHeldBack)
    return true;
  return Flush(error);
}

// A save onto the capture file replaces it by a new file of the same name
// (written beside it and renamed): the capture follows the name, so what
// arrives next is not written into the old, unlinked file.
bool CaptureFile::FollowName(std::string& error) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd_, &open_file) == 0 && ::stat(path_.c_str(), &named) == 0 &&
      open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino)
    return true;
  const int fd = OpenForAppend(path_, false);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(fd_);
  fd_ = fd;
  return true;
}

bool CaptureFile::Flush(std::string& error) {
  if (pending_.empty()) return true;
  if (!FollowName(error)) {
    pending_.clear();
    return false;
  }
  const char* data = pending_.data();
  std::size_t size = pending_.size();
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "nothing written";
      pending_.clear();
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  pending_.clear();
  return true;
}

}  // namespace core
