// What the fuzz targets share: a check that stops the run so libFuzzer keeps
// the input, a port that swallows what is sent, and a directory of their own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/byte_channel.h"

namespace fuzz_support {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A TNC port that takes every byte and counts it; nothing ever arrives.
class CountingWire final : public core::ByteChannel {
 public:
  bool Write(std::string_view bytes) override {
    sent += bytes.size();
    return true;
  }
  long Read(char*, std::size_t) override { return 0; }
  void Close() override {}
  std::size_t sent = 0;
};

// Runs the target in a fresh temporary directory, removed at exit with all
// the runs left in it.
inline void EnterScratchDirectory() {
  static std::string dir;
  dir = (std::filesystem::temp_directory_path() / "skydrift-fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) abort();
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
}

}  // namespace fuzz_support
