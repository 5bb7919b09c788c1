/*
 * Checks callers' file names, finds, reads and writes whole files in the BBS's folders, and packs
 * modification times for a download's header. FindInFolder makes the name check itself;
 * WriteNewFile does not, so its name must have been checked before.
 */
#include "sim/bbs/bbs_files.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "core/file_names.h"

namespace sim {
namespace fs = std::filesystem;

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  // unsigned char matters: as signed chars, bytes from 128 up would be negative and refused as
  // control characters.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::optional<fs::path> FindInFolder(const std::string& folder, const std::string& name) {
  if (!IsSafeFileName(name)) return std::nullopt;
  return core::FindFile((fs::path(folder) / name).string());
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteNewFile(const std::string& folder, const std::string& name, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream out(fs::path(folder) / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so a disk that fills up only now still shows in
  // good().
  out.close();
  return out.good();
}

std::string HeaderDateField(const fs::path& path, const std::string& high) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  std::time_t t = 0;
  if (!ec) {
    const auto sys = std::chrono::file_clock::to_sys(written);
    t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  }
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_year 124, tm_mon 2, tm_mday 15 and 12:30:40 give year field 44 and second field 20, packed
  // as 584F63D4. Years before 1980 count as 0.
  const int years = tm.tm_year + 1900 - 1980;
  const unsigned packed =
      (static_cast<unsigned>(years < 0 ? 0 : years & 127) << 25) |
      (static_cast<unsigned>(tm.tm_mon) << 21) | (static_cast<unsigned>(tm.tm_mday) << 16) |
      (static_cast<unsigned>(tm.tm_hour) << 11) | (static_cast<unsigned>(tm.tm_min) << 5) |
      static_cast<unsigned>(tm.tm_sec / 2);
  char low[9];
  std::snprintf(low, sizeof low, "%08X", packed);
  return high + low;
}

}  // namespace sim
