// The capture file: every received character while capture is on. Each line
// end reaches the disk at once, so a crash or a pulled plug loses at most the
// line still being received.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace core {

class CaptureFile {
 public:
  CaptureFile() = default;
  ~CaptureFile() { Close(); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Opens `name` (found without regard to case) for appending, or empties it
  // first. False when it cannot be opened; an open file is closed first.
  bool Open(const std::string& name, bool append);
  void Close();
  bool is_open() const { return file_ != nullptr; }

  // Writes the bytes; a CR or LF among them pushes everything to the disk.
  // False when the file is not open or the write failed.
  bool Write(std::string_view bytes);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace core
