#include "core/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>

#include "core/file_names.h"
#include "core/file_write.h"
#include "core/item_reader.h"
#include "core/text.h"

namespace core {
namespace {

// Built once, at the first call. Entry 0 is a filler so that the index equals the line number.
// Each default must itself pass ValidSettingLine, because loading and saving put it in without
// checking it again.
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

// A CR or LF inside a value would split its line in the file. Bytes from 128 up pass.
bool Printable(const std::string& value) {
  for (unsigned char c : value)
    if (c < 32 || c == 127) return false;
  return true;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> choices) {
  for (const char* c : choices)
    if (value == c) return true;
  return false;
}

// A number after optional leading blanks whose whole part is from `low` to
// `high`; what follows the number is not read, as everywhere it is used.
bool NumberIn(const std::string& value, double low, double high) {
  const auto first = value.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  std::size_t digit = first;
  // A digit must follow the optional sign and point, so "-" or "." alone is refused before the
  // number is evaluated.
  if (value[digit] == '-' || value[digit] == '+') ++digit;
  if (digit < value.size() && value[digit] == '.') ++digit;
  if (digit >= value.size() || value[digit] < '0' || value[digit] > '9') return false;
  // Only the whole part is compared: 32767.9 counts as 32767 and passes a limit of 32767.
  const double n = std::floor(NumericValue(value));
  return n >= low && n <= high;
}

// A command-file suffix: up to three characters of a file name.
bool Suffix(const std::string& value) {
  return value.size() <= 3 && value.find_first_of(R"(/\,")") == std::string::npos;
}

// The password file names, each followed by "*": ten at most.
bool PasswordNames(const std::string& value) {
  // With ten stars nothing may follow the last one, since that would be an eleventh name. With
  // fewer, a last name without its star is accepted.
  const auto stars = std::count(value.begin(), value.end(), '*');
  return stars < 10 || (stars == 10 && value.back() == '*');
}

std::string FileText(const std::array<std::string, kSettingSlots>& lines) {
  std::string text;
  // Slot 0 and slots 31 to 100 live in memory only and are not written.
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

bool ValidSettingLine(int n, const std::string& value) {
  if (!Printable(value)) return false;
  switch (n) {
    case 1:  // a device path or host:port
      return !value.empty() && value.size() <= 255;
    case 2:
      return NumberIn(value, 50, 4000000);
    case 3:
      return OneOf(value, {"N", "E", "O", "S", "M", "PE"});
    case 4:
      return OneOf(value, {"5", "6", "7", "8"});
    case 5:
      return OneOf(value, {"1", "2"});
    case 7:
    case 8:
      return NumberIn(value, 0, 32767);
    case 9:
    case 10:
    case 11:
    case 12:
      return NumberIn(value, 0, 65534);
    case 15:
      return NumberIn(value, 1, 99999);
    case 16:
      return OneOf(value, {"", "   ", "NOT", "ENG", "ITA"});
    case 17:
    case 18:
      return Suffix(value);
    case 19:
      return PasswordNames(value);
    default:  // lines 6, 13, 14 and the reserved 20 to 30 take any text
      return value.size() <= 255;
  }
}

std::string LineList(const std::vector<int>& lines, bool italian) {
  std::string text =
      lines.size() == 1 ? (italian ? "linea " : "line ") : (italian ? "linee " : "lines ");
  for (std::size_t i = 0; i < lines.size();) {
    // i and j are the ends of one run of consecutive numbers. For {2, 7, 8, 9} the second pass has
    // i at 7 and j at 9, giving "7-9". The list must be ascending, as LoadSettings builds it.
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (i > 0) text += ", ";
    text += std::to_string(lines[i]);
    if (j > i) text += "-" + std::to_string(lines[j]);
    i = j + 1;
  }
  return text;
}

bool LoadSettings(Settings& s) {
  std::array<bool, kSettingFileLines + 1> present{};
  // Starting from the current table lets slots the file does not mention keep their values, and a
  // failed read leaves the table itself untouched.
  SettingTable read_in = s.SettingLine;
  const bool read = ReadItems(kSettingsFileName, [&](const std::string& item) {
    const auto stop = item.find('.');
    if (stop == std::string::npos) return;
    const double slot = std::floor(NumericValue(std::string_view(item).substr(0, stop)));
    if (slot < 0 || slot >= kSettingSlots) return;  // no such slot: ignored
    const auto n = static_cast<std::size_t>(slot);
    // The value starts after the first point and may contain more of them. When a line number
    // comes twice, the later one wins.
    read_in[n] = item.substr(stop + 1);
    if (n >= 1 && n <= kSettingFileLines) present[n] = true;
  });
  if (!read) {
    s.YappTimeout = NumericValue(s[15]);
    return false;
  }
  s.SettingLine = read_in;
  s.replaced.clear();
  for (int n = 1; n <= kSettingFileLines; ++n) {
    // A line missing from the file still holds its earlier value here, which may well be valid, so
    // `present` has to be asked too.
    if (present[static_cast<std::size_t>(n)] && ValidSettingLine(n, s[n])) continue;
    s[n] = DefaultSettingLine(n);
    s.replaced.push_back(n);
  }
  s.YappTimeout = NumericValue(s[15]);
  return true;
}

bool SaveSettings(Settings& s, std::string* error) {
  // The correction is made in the table itself, so it remains even when the write below fails.
  for (int n = 1; n <= kSettingFileLines; ++n)
    if (!ValidSettingLine(n, s[n])) s[n] = DefaultSettingLine(n);
  // When the file cannot be replaced the table keeps the new values.
  if (const auto failed = ReplaceFile(kSettingsFileName, FileText(s.SettingLine))) {
    if (error) *error = *failed;
    return false;
  }
  // Refreshes YappTimeout and `replaced` from what the file now holds.
  LoadSettings(s);
  return true;
}

std::optional<std::string> SaveSettingsOrUndo(Settings& s, const SettingTable& before) {
  std::string error;
  if (SaveSettings(s, &error)) return std::nullopt;
  // `before` must be a copy taken before the dialog changed anything. Restoring it also undoes the
  // defaults SaveSettings may have put in.
  s.SettingLine = before;
  s.YappTimeout = NumericValue(s[15]);
  return error;
}

void EnsureSettingsFile(Settings& s) {
  const auto path = FindFile(kSettingsFileName);
  bool readable = false;
  if (path) {
    // A file that is found may still refuse to open, so it is tried.
    std::ifstream probe(*path, std::ios::binary);
    readable = static_cast<bool>(probe);
  }
  if (!readable) {
    // Set only when no file was found; one that exists but cannot be opened gets the defaults
    // without this flag.
    if (!path) s.made_here = true;
    // The defaults hold even where the file cannot be written.
    for (int n = 1; n <= kSettingFileLines; ++n) s[n] = DefaultSettingLine(n);
    // The result is not needed: if nothing could be written, the load below fails and leaves the
    // defaults in the table.
    ReplaceFile(kSettingsFileName, DefaultSettingsFileText());
  }
  LoadSettings(s);
}

}  // namespace core
