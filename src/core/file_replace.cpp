#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {
namespace fs = std::filesystem;

std::optional<std::string> ReplaceFile(const fs::path& target, const std::string& text,
                                       std::optional<mode_t> mode) {
  fs::path temp = target;
  temp += ".new";
  mode_t bits = 0666;
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (mode)
    bits = *mode;
  else if (replacing)
    bits = old.st_mode & 07777;
  ::unlink(temp.c_str());  // a leftover of an earlier try would keep its own bits
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, bits);
  if (fd < 0) return std::string(std::strerror(errno));
  int error = 0;
  // The umask may have taken bits a replaced file had, or an explicit mode asks for.
  if ((mode || replacing) && ::fchmod(fd, bits) != 0) error = errno;
  std::size_t done = 0;
  while (error == 0 && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return std::string(std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace core
