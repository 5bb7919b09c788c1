#include "core/capture_file.h"

#include "core/file_names.h"

namespace core {

bool CaptureFile::Open(const std::string& name, bool append) {
  Close();
  file_ = std::fopen(PathForWrite(name).c_str(), append ? "ab" : "wb");
  return file_ != nullptr;
}

void CaptureFile::Close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

bool CaptureFile::Write(std::string_view bytes) {
  if (!file_) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  if (bytes.find_first_of("\r\n") != std::string_view::npos) return std::fflush(file_) == 0;
  return true;
}

}  // namespace core
