/*
 * Checks what core::ReplaceFile leaves on disk: the new content, the access bits and no stray
 * files. Success is std::nullopt and failure is a text saying why. Each test makes a TempDir first
 * and then uses relative names, so counting the entries of "." reveals a leftover.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/file_write.h"
#include "support/temp_dir.h"

namespace {

// The mask drops the file type and keeps the nine access bits.
mode_t Bits(const char* name) {
  struct stat st {};
  EXPECT_EQ(::stat(name, &st), 0) << name;
  return st.st_mode & 0777;
}

TEST(ReplaceFileTest, AccessBitsAreTheGivenOnesOrTheOldFilesOnes) {
  testing_support::TempDir dir;
  testing_support::WriteFile("wide.pwd", "old\r\n");
  ::chmod("wide.pwd", 0644);
  EXPECT_EQ(core::ReplaceFile("wide.pwd", "new\r\n", 0600), std::nullopt);
  EXPECT_EQ(Bits("wide.pwd"), 0600u);
  EXPECT_EQ(testing_support::ReadFile("wide.pwd"), "new\r\n");
  EXPECT_EQ(core::ReplaceFile("fresh.pwd", "x", 0600), std::nullopt);
  EXPECT_EQ(Bits("fresh.pwd"), 0600u);

  testing_support::WriteFile("shared.txt", "a");
  ::chmod("shared.txt", 0664);
  // With no mode given, the old file's bits carry over. 0664 is a telling value, because a common
  // umask of 022 would cut a newly created file to 0644.
  EXPECT_EQ(core::ReplaceFile("shared.txt", "b"), std::nullopt);
  EXPECT_EQ(Bits("shared.txt"), 0664u);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3);
}

TEST(ReplaceFileTest, AFileThatCannotBeWrittenKeepsTheOldOneAndSaysWhy) {
  testing_support::TempDir dir;
  const auto why = core::ReplaceFile("no-such-dir/file.txt", "text");
  ASSERT_TRUE(why.has_value());
  EXPECT_FALSE(why->empty());
  // A directory in the way of the rename: the old entry stays, no leftover.
  std::filesystem::create_directory("taken");
  EXPECT_TRUE(core::ReplaceFile("taken", "text").has_value());
  EXPECT_TRUE(std::filesystem::is_directory("taken"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

}  // namespace
