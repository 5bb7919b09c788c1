// The settings table and its file SKYDRIFT.SET: 30 lines "001.value" with
// CR LF, held in memory as text in slots 0 to 100.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kSettingsFileName = "SKYDRIFT.SET";
inline constexpr int kSettingSlots = 101;  // slots 0 to 100
inline constexpr int kSettingFileLines = 30;

using SettingTable = std::array<std::string, kSettingSlots>;

struct Settings {
  SettingTable SettingLine{};
  double YappTimeout = 0;
  // The lines 1 to 30 that the last load found missing or not valid and gave
  // their defaults, and the list last told to the user (so it is told once).
  std::vector<int> replaced;
  std::vector<int> replaced_told;
  // The folder had no settings file: this run made it with the defaults, and
  // the first start offers the choice of port (once).
  bool made_here = false;
  bool made_here_told = false;

  std::string& operator[](int n) { return SettingLine.at(static_cast<std::size_t>(n)); }
  const std::string& operator[](int n) const { return SettingLine.at(static_cast<std::size_t>(n)); }
};

// The value a new settings file gets for line n (1 to 30).
const std::string& DefaultSettingLine(int n);
// The 30 default lines as the file holds them, CR LF included.
std::string DefaultSettingsFileText();

// Whether `value` can stand on line n (1 to 30) of the file.
bool ValidSettingLine(int n, const std::string& value);

// Reads the file into the table. Lines 1 to 30 that the file lacks, or whose
// value is not valid, get their defaults and are listed in `replaced`; other
// slots the file lacks keep their values. Lines addressing a slot outside 0 to
// 100 are ignored. False when the file cannot be opened (the table is
// unchanged then).
bool LoadSettings(Settings& s);
// Writes lines 1 to 30 to a new file, puts it in place of the old one and
// reads it back; a line that is not valid is written (and held) as its
// default. On any failure the old file stays as it was, the table keeps its
// values and false is returned, the reason in `error` when asked for.
bool SaveSettings(Settings& s, std::string* error = nullptr);
// A dialog's save: when the file cannot be written the table goes back to
// `before`, so nothing of the change is in force; the reason, or nothing
// when it was saved.
std::optional<std::string> SaveSettingsOrUndo(Settings& s, const SettingTable& before);
// "lines 11-30" for {11, ..., 30}, "line 4" for {4}, "lines 2, 7-9"; in
// Italian "linee", "linea".
std::string LineList(const std::vector<int>& lines, bool italian);
// Creates the file with the defaults when it cannot be opened, then loads it;
// the table holds the defaults even when the file cannot be created.
void EnsureSettingsFile(Settings& s);

}  // namespace core
