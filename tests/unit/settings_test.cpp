#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

class SettingsTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  core::Settings s_;
};

const char kDefaultFile[] =
    "001.COM1:\r\n002.9600\r\n003.N\r\n004.8\r\n005.1\r\n006.0\r\n007.8192\r\n008.4096\r\n"
    "009.0\r\n010.1000\r\n011.1000\r\n012.10000\r\n013.NOT\r\n014.NOT\r\n015.180\r\n"
    "016.NOT\r\n017.INI\r\n018.NOT\r\n"
    "019.NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   *NOPWD   "
    "*NOPWD   *\r\n"
    "020.NOT\r\n021.NOT\r\n022.NOT\r\n023.NOT\r\n024.NOT\r\n025.NOT\r\n026.NOT\r\n027.NOT\r\n"
    "028.NOT\r\n029.NOT\r\n030.NOT\r\n";

TEST_F(SettingsTest, FirstStartWritesTheThirtyDefaultLinesAndLoadsThem) {
  core::EnsureSettingsFile(s_);
  EXPECT_EQ(ReadFile("SKYDRIFT.SET"), kDefaultFile);
  EXPECT_EQ(s_[1], "COM1:");
  EXPECT_EQ(s_[19].size(), 90u);
  EXPECT_EQ(s_.YappTimeout, 180);
  // An existing file is kept as it is.
  WriteFile("SKYDRIFT.SET", "002.1200\r\n");
  core::EnsureSettingsFile(s_);
  EXPECT_EQ(ReadFile("SKYDRIFT.SET"), "002.1200\r\n");
}

TEST_F(SettingsTest, ItemsOfTheFile) {
  struct Case {
    const char* file;
    int slot;
    const char* value;
  } cases[] = {
      {"002.1200\r\n", 2, "1200"},
      {"002. 300\r\n", 2, " 300"},           // the blank after the full stop is kept
      {"017.AB,C\r\n", 17, "AB"},            // a comma ends the item; "C" has no full stop
      {"5.2\r\n", 5, "2"},                   // number without leading zeros
      {"   007.2048\r\n", 7, "2048"},        // leading blanks of an item are skipped
      {"\"020.ITA, x\"\r\n", 20, "ITA, x"},  // a quoted item runs to the next quote
      {"020.\r\n", 20, ""},                  // an empty value
      {"099.kept in memory\n", 99, "kept in memory"},
      {"020.LF only\n021.CR only\r022.last", 22, "last"},
  };
  for (const auto& c : cases) {
    core::Settings s;
    s[c.slot] = "before";
    WriteFile("SKYDRIFT.SET", c.file);
    ASSERT_TRUE(core::LoadSettings(s));
    EXPECT_EQ(s[c.slot], c.value) << c.file;
  }
}

TEST_F(SettingsTest, LinesMissingOrNotValidTakeTheirDefaults) {
  WriteFile("SKYDRIFT.SET",
            "002.1200\r\n003.X\r\n004.\r\n007.abc\r\n015.0\r\n016.ita\r\n"
            "017.A/B\r\n019.N0BBS   *\r\n001." +
                std::string(300, 'A') +
                "\r\nno full stop here\r\n101.out of range\r\n-1.neg\r\n099.mem\r\n");
  s_[0] = "zero";
  core::LoadSettings(s_);
  const std::pair<int, const char*> lines[] = {
      {1, "COM1:"}, {2, "1200"}, {3, "N"},    {4, "8"},    {5, "1"},          {7, "8192"},
      {15, "180"},  {16, "NOT"}, {17, "INI"}, {20, "NOT"}, {19, "N0BBS   *"}, {30, "NOT"}};
  for (const auto& [n, value] : lines) EXPECT_EQ(s_[n], value) << "line " << n;
  EXPECT_EQ(s_.YappTimeout, 180);
  // Slots outside the file's 30 lines keep what they held.
  EXPECT_EQ(s_[0], "zero");
  EXPECT_EQ(s_[99], "mem");
  EXPECT_EQ(s_[100], "");
  EXPECT_EQ(core::LineList(s_.replaced, false), "lines 1, 3-18, 20-30");
}

TEST_F(SettingsTest, AShortFileIsSavedBackWithTheDefaultsAndOnlyValidValues) {
  const std::string ten_lines(kDefaultFile, std::string(kDefaultFile).find("011."));
  WriteFile("SKYDRIFT.SET", ten_lines);
  core::LoadSettings(s_);
  EXPECT_EQ(core::LineList(s_.replaced, false), "lines 11-30");
  s_[8] = "lots";  // no number: not written
  ASSERT_TRUE(core::SaveSettings(s_));
  EXPECT_EQ(ReadFile("SKYDRIFT.SET"), kDefaultFile);
  EXPECT_EQ(s_[8], "4096");
  EXPECT_TRUE(s_.replaced.empty());
}

TEST_F(SettingsTest, LineListsJoinRuns) {
  EXPECT_EQ(core::LineList({4}, false), "line 4");
  EXPECT_EQ(core::LineList({2, 7, 8, 9}, false), "lines 2, 7-9");
  EXPECT_EQ(core::LineList({2, 3}, true), "linee 2-3");
  EXPECT_EQ(core::LineList({30}, true), "linea 30");
}

TEST_F(SettingsTest, SaveAlwaysWritesThirtyLinesInTheThreeDigitForm) {
  WriteFile("SKYDRIFT.SET", "5.2\r\n060.extra\r\n");
  core::LoadSettings(s_);
  s_[15] = "60";
  ASSERT_TRUE(core::SaveSettings(s_));
  const std::string text = ReadFile("SKYDRIFT.SET");
  int lines = 0;
  for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 30);
  EXPECT_NE(text.find("005.2\r\n"), std::string::npos);
  EXPECT_EQ(text.find("060."), std::string::npos);
  EXPECT_EQ(s_.YappTimeout, 60);  // read back after writing
  EXPECT_EQ(s_[60], "extra");     // memory-only slots stay in memory
}

TEST_F(SettingsTest, SaveFindsTheFileWhateverTheCaseOfItsName) {
  WriteFile("skydrift.set", "002.4800\r\n");
  core::LoadSettings(s_);
  EXPECT_EQ(s_[2], "4800");
  ASSERT_TRUE(core::SaveSettings(s_));
  // The one file, under its old name; no second one beside it.
  const auto entries = std::distance(std::filesystem::directory_iterator("."), {});
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(ReadFile("skydrift.set").substr(0, 16), "001.COM1:\r\n002.4");
}

TEST_F(SettingsTest, AFailingWriteKeepsTheOldFile) {
  WriteFile("SKYDRIFT.SET", kDefaultFile);
  core::LoadSettings(s_);
  s_[2] = "1200";
  {
    testing_support::FileSizeLimit full_disk(100);
    EXPECT_FALSE(core::SaveSettings(s_));
  }
  EXPECT_EQ(ReadFile("SKYDRIFT.SET"), kDefaultFile);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no leftovers
  EXPECT_EQ(s_[2], "1200");  // the change still holds for this run

  // A dialog's save puts the table back as it was and says why.
  const core::SettingTable before = s_.SettingLine;
  s_[15] = "60";
  s_.YappTimeout = 60;
  {
    testing_support::FileSizeLimit full_disk(100);
    EXPECT_EQ(core::SaveSettingsOrUndo(s_, before), "File too large");
  }
  EXPECT_EQ(s_[15], "180");
  EXPECT_EQ(s_.YappTimeout, 180);
  EXPECT_EQ(ReadFile("SKYDRIFT.SET"), kDefaultFile);
}

TEST_F(SettingsTest, DefaultsHoldWhenTheFileCannotBeCreated) {
  std::filesystem::create_directory("SKYDRIFT.SET");  // in the way of the file
  core::EnsureSettingsFile(s_);
  EXPECT_TRUE(std::filesystem::is_directory("SKYDRIFT.SET"));
  EXPECT_EQ(s_[1], "COM1:");
  EXPECT_EQ(s_[19].size(), 90u);
  EXPECT_EQ(s_.YappTimeout, 180);
}

TEST_F(SettingsTest, GarbageAndHugeFilesGiveDefinedResults) {
  std::string garbage;
  for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
  garbage += "\r\n003.E\r\n";
  garbage += "050." + std::string(200000, 'x') + "\r\n";  // one very long line
  garbage += std::string(1000, ',') + "002.2400";
  WriteFile("SKYDRIFT.SET", garbage);
  core::EnsureSettingsFile(s_);
  EXPECT_EQ(s_[3], "E");
  EXPECT_EQ(s_[50].size(), 64u * 1024 - 4);  // an item is cut at 64 KiB
  EXPECT_EQ(s_[2], "2400");
}

}  // namespace
