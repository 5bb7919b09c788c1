/*
 * Resolves file names without regard to case in their directory, for reading or writing, and finds
 * shared files in the install folders.
 */
#include "core/file_names.h"

#include <strings.h>

#include <system_error>
#include <vector>

namespace core {
namespace fs = std::filesystem;

std::optional<fs::path> FindFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const fs::path given(name);
  std::error_code ec;
  if (fs::is_regular_file(given, ec)) return given;
  const fs::path dir = given.has_parent_path() ? given.parent_path() : fs::path(".");
  const std::string leaf = given.filename().string();
  if (leaf.empty()) return std::nullopt;
  // Directory order is unspecified, so among names that differ just in case any one may be found.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (strcasecmp(it->path().filename().c_str(), leaf.c_str()) == 0 && it->is_regular_file(ec)) {
      // A bare name comes back bare, without the "./" that the search added.
      return given.has_parent_path() ? it->path() : it->path().filename();
    }
  }
  return std::nullopt;
}

fs::path PathForWrite(const std::string& name) {
  if (auto found = FindFile(name)) return *found;
  return fs::path(name);
}

std::optional<fs::path> FindInstalledFile(const std::string& name) {
  std::error_code ec;
  std::vector<fs::path> folders;
  // Beside the binary first, so an unpacked or relocated tree finds its own.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Two levels up from the binary: /opt/x/bin/prog gives /opt/x/share/skydrift.
  if (!ec) folders.push_back(self.parent_path().parent_path() / "share" / "skydrift");
#ifdef SKYDRIFT_DATADIR
  folders.emplace_back(SKYDRIFT_DATADIR);
#endif
  for (const fs::path& folder : folders) {
    // A directory part in the name is dropped, so the lookup stays directly inside the folder.
    const fs::path file = folder / fs::path(name).filename();
    if (fs::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

}  // namespace core
