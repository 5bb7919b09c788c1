/*
 * Builds the complete new content in a uniquely named file in the target's own directory, then
 * renames that over the target. WriteFileSafely resolves the name, asks WhyNotReplaceable about an
 * existing target, copies the old content first when appending, and removes the temporary file if
 * a later step fails. ReplaceFile is a wrapper that turns its result into an optional reason.
 * Errors travel through errno, so it has to be saved before any cleanup call can change it.
 */
#include "core/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/file_names.h"

namespace core {
namespace fs = std::filesystem;
namespace {

// write may take fewer bytes than offered, so the loop moves on by what was taken until nothing is
// left. On false, errno still tells the caller why.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CopyInto(int to, const fs::path& from) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!WriteAll(to, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // close may set errno itself; the caller needs the value from the read or write that failed.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// The umask can only be read by setting it, so it is set to 0 and put straight back. A mask of 022
// gives 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WriteFileSafely(const std::string& name, std::string_view bytes, WriteMode mode,
                     std::string& error, std::optional<mode_t> access) {
  error.clear();
  if (name.empty()) {
    error = "no file name";
    return false;
  }
  fs::path target = PathForWrite(name);
  std::error_code ec;
  // A rename replaces a link itself, not the file it names, so the link is resolved first.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
  }
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (const auto why = WhyNotReplaceable(target)) {
      error = *why;
      return false;
    }
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A hidden name beside the target, for mkstemp to make unique. (Appended
  // piece by piece: GCC 12 warns falsely about "." + string at -O3.)
  std::string leaf = ".";
  leaf += target.filename().string();
  // mkstemp fills in the six X's in place, so afterwards `temp` holds the real name for the rename
  // and the unlink.
  leaf += ".XXXXXX";
  std::string temp = (dir / leaf).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // mkstemp creates the file for its owner alone, and fchmod ignores the umask, which is why
  // NewFileMode applies it. The 07777 drops the file type bits from st_mode.
  const mode_t bits = access ? *access : exists ? (old.st_mode & 07777) : NewFileMode();
  bool ok = ::fchmod(fd, bits) == 0;
  if (ok && exists && mode == WriteMode::kAppend) ok = CopyInto(fd, target);
  if (ok) ok = WriteAll(fd, bytes.data(), bytes.size());
  // The data must be on disk before the rename, or a crash could leave the new name on incomplete
  // content.
  if (ok) ok = ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = std::strerror(saved);
    return false;
  }
  // The new name on the disk too, so a crash now keeps the new file.
  if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

std::optional<std::string> WhyNotReplaceable(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a plain file";
  // A file the user may not write is refused, as an open for writing would
  // refuse it.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> ReplaceFile(const std::string& name, std::string_view bytes,
                                       std::optional<mode_t> access) {
  std::string error;
  if (WriteFileSafely(name, bytes, WriteMode::kReplace, error, access)) return std::nullopt;
  return error;
}

std::string NotSavedText(bool italian, const std::string& name, const std::string& reason) {
  return (italian ? "Non salvato: " : "Not saved: ") + name + " (" + reason + ")";
}

}  // namespace core
