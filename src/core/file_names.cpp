#include "core/file_names.h"

#include <strings.h>

#include <system_error>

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
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (strcasecmp(it->path().filename().c_str(), leaf.c_str()) == 0 && it->is_regular_file(ec)) {
      return given.has_parent_path() ? it->path() : it->path().filename();
    }
  }
  return std::nullopt;
}

fs::path PathForWrite(const std::string& name) {
  if (auto found = FindFile(name)) return *found;
  return fs::path(name);
}

}  // namespace core
