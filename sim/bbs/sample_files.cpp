/*
 * Generates three small files in memory and writes them into a folder that does not exist yet.
 * They are written in binary mode, so the CR LF line ends and the byte pattern reach the disk
 * unchanged on every platform.
 */
#include "sim/bbs/sample_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sim {
namespace {

std::string Welcome() {
  const char* lines[] = {
      "Welcome to the N0BBS-1 file area.",
      "",
      "This BBS lives inside the SKYDRIFT simulated station. Its files:",
      "  welcome.txt   this text",
      "  bulletin.txt  a longer text, to watch a download run",
      "  sample.bin    every byte value from 0 to 255, many times over",
      "",
      "Fetch them with YD name, or as text with D name.",
      "Upload with YU name; uploads go to the upload folder.",
      "",
      "73 and good luck!",
  };
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

std::string Bulletin() {
  std::string out;
  for (int i = 1; i <= 60; ++i)
    out +=
        "Bulletin line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\r\n";
  return out;
}

std::string Binary() {
  std::string out;
  // 37 is odd, so any 256 steps with the same i / 256 give every byte value once. The i / 256 term
  // shifts each run by one: i = 0 gives 0, i = 256 gives 1.
  for (int i = 0; i < 3000; ++i) out += static_cast<char>((i * 37 + i / 256) & 0xFF);
  return out;
}

}  // namespace

bool WriteSampleFiles(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An existing folder is left as it is, even an empty one, so deleted samples do not come back.
  if (fs::exists(folder, ec)) return true;
  if (!fs::create_directories(folder, ec)) {
    error = "cannot create " + folder;
    return false;
  }
  const std::pair<const char*, std::string> files[] = {
      {"welcome.txt", Welcome()}, {"bulletin.txt", Bulletin()}, {"sample.bin", Binary()}};
  for (const auto& [name, bytes] : files) {
    std::ofstream out(fs::path(folder) / name, std::ios::binary);
    out << bytes;
    // This catches a failed open too, since a stream that did not open is already in a failed
    // state.
    if (!out) {
      error = "cannot write " + (fs::path(folder) / name).string();
      return false;
    }
  }
  return true;
}

}  // namespace sim
