// The capture file: every received character while capture is on. Each line
// end reaches the disk at once, so a crash or a pulled plug loses at most the
// line still being received. The capture writes into the file that carries
// its name: when a save puts a new file in its place, the capture goes on at
// that file's end.
#pragma once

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
  // first. False and the reason in `error` when it cannot be opened; an open
  // file is closed first.
  bool Open(const std::string& name, bool append, std::string& error);
  // Writes what is still held back, then closes.
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // Takes the bytes; a CR or LF among them (or a long run without one)
  // writes everything to the disk. False and the reason in `error` when the
  // file is not open or a write failed; what could not be written is dropped.
  bool Write(std::string_view bytes, std::string& error);

 private:
  bool Flush(std::string& error);
  bool FollowName(std::string& error);

  int fd_ = -1;
  std::string path_;
  std::string pending_;
};

}  // namespace core
