// The settings table and its file SKYDRIFT.SET: 30 lines "001.value" with
// CR LF, held in memory as text in slots 0 to 100.
#pragma once

#include <array>
#include <string>

namespace core {

inline constexpr const char* kSettingsFileName = "SKYDRIFT.SET";
inline constexpr int kSettingSlots = 101;  // slots 0 to 100
inline constexpr int kSettingFileLines = 30;

struct Settings {
  std::array<std::string, kSettingSlots> SettingLine{};
  double YappTimeout = 0;

  std::string& operator[](int n) { return SettingLine.at(static_cast<std::size_t>(n)); }
  const std::string& operator[](int n) const { return SettingLine.at(static_cast<std::size_t>(n)); }
};

// The value a new settings file gets for line n (1 to 30).
const std::string& DefaultSettingLine(int n);
// The 30 default lines as the file holds them, CR LF included.
std::string DefaultSettingsFileText();

// Reads the file into the table; entries absent from the file keep their
// values. Lines addressing a slot outside 0 to 100 are ignored. False when the
// file cannot be opened (the table is unchanged then).
bool LoadSettings(Settings& s);
// Writes lines 1 to 30 to a new file, puts it in place of the old one and
// reads it back. On any failure the old file stays as it was, the table keeps
// its values and false is returned.
bool SaveSettings(Settings& s);
// Creates the file with the defaults when it cannot be opened, then loads it;
// the table holds the defaults even when the file cannot be created.
void EnsureSettingsFile(Settings& s);

}  // namespace core
