#include "core/settings.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/file_names.h"
#include "core/file_write.h"
#include "core/item_reader.h"
#include "core/text.h"

namespace core {
namespace {

const std::array<std::string, kSettingFileLines + 1>& Defaults() {
  static const std::array<std::string, kSettingFileLines + 1> defaults = [] {
    std::array<std::string, kSettingFileLines + 1> d;
    const char* first[] = {"",     "COM1:", "9600", "N",    "8",    "1",     "0",
                           "8192", "4096",  "0",    "1000", "1000", "10000", "NOT",
                           "NOT",  "180",   "NOT",  "INI",  "NOT"};
    for (int n = 0; n <= 18; ++n) d[static_cast<std::size_t>(n)] = first[n];
    for (int k = 0; k < 10; ++k) d[19] += "NOPWD   *";
    for (int n = 20; n <= kSettingFileLines; ++n) d[static_cast<std::size_t>(n)] = "NOT";
    return d;
  }();
  return defaults;
}

std::string FileText(const std::array<std::string, kSettingSlots>& lines) {
  std::string text;
  for (int n = 1; n <= kSettingFileLines; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d.", n);
    text += number;
    text += lines[static_cast<std::size_t>(n)];
    text += "\r\n";
  }
  return text;
}

}  // namespace

const std::string& DefaultSettingLine(int n) {
  return Defaults().at(static_cast<std::size_t>(n));
}

std::string DefaultSettingsFileText() {
  std::array<std::string, kSettingSlots> lines{};
  for (int n = 1; n <= kSettingFileLines; ++n)
    lines[static_cast<std::size_t>(n)] = DefaultSettingLine(n);
  return FileText(lines);
}

bool LoadSettings(Settings& s) {
  const bool read = ReadItems(kSettingsFileName, [&s](const std::string& item) {
    const auto stop = item.find('.');
    if (stop == std::string::npos) return;
    const double slot = std::floor(NumericValue(std::string_view(item).substr(0, stop)));
    if (slot < 0 || slot >= kSettingSlots) return;  // no such slot: ignored
    s[static_cast<int>(slot)] = item.substr(stop + 1);
  });
  s.YappTimeout = NumericValue(s[15]);
  return read;
}

bool SaveSettings(Settings& s) {
  // When the file cannot be replaced the table keeps the new values, so the
  // change holds for this run.
  if (ReplaceFile(kSettingsFileName, FileText(s.SettingLine)).has_value())
    return false;
  LoadSettings(s);
  return true;
}

void EnsureSettingsFile(Settings& s) {
  const auto path = FindFile(kSettingsFileName);
  bool readable = false;
  if (path) {
    std::ifstream probe(*path, std::ios::binary);
    readable = static_cast<bool>(probe);
  }
  if (!readable) {
    // The defaults hold even where the file cannot be written.
    for (int n = 1; n <= kSettingFileLines; ++n) s[n] = DefaultSettingLine(n);
    ReplaceFile(kSettingsFileName, DefaultSettingsFileText());
  }
  LoadSettings(s);
}

}  // namespace core
