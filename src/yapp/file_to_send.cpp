/*
 * Finds a file to upload, opens it in binary and measures it; every failure gives false and leaves
 * `length` as it was.
 */
#include "yapp/file_to_send.h"

#include <filesystem>

#include "core/file_names.h"

namespace yapp {

bool OpenFileToSend(const std::string& name, std::ifstream& file, std::int64_t& length) {
  // Opening fails on a stream that still holds a file.
  file.close();
  if (name.empty()) return false;
  const auto path = core::FindFile(name);
  if (!path) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return false;
  file.open(*path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const auto end = file.tellg();
  file.seekg(0);
  if (end < 0) {
    file.close();
    return false;
  }
  length = static_cast<std::int64_t>(end);
  return true;
}

}  // namespace yapp
