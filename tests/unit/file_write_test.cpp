/*
 * Runs core::WriteFileSafely against real files and checks both its result and what is left on
 * disk. The fixture supplies a temporary directory and one error string, and the tests use
 * relative names, so they rely on that directory being the current one. After a write, successful
 * or refused, they compare content, and several also count directory entries to catch stray files.
 */
#include "core/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/file_size_limit.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::WriteMode;
using testing_support::AsOrdinaryUser;
using testing_support::ReadFile;
using testing_support::WriteFile;

class FileWriteTest : public ::testing::Test {
 protected:
  // Counts direct children only, so a folder is one entry whatever it holds.
  static long Entries() { return std::distance(fs::directory_iterator("."), {}); }
  bool Write(const std::string& name, const std::string& bytes, WriteMode mode) {
    return core::WriteFileSafely(name, bytes, mode, error_);
  }

  testing_support::TempDir dir_;
  std::string error_;
};

TEST_F(FileWriteTest, AppendAndReplaceFindTheFileInAnyCaseAndKeepItsPermissions) {
  ASSERT_TRUE(Write("NEW.BUF", "one\r\n", WriteMode::kAppend));  // a missing file is created
  EXPECT_EQ(ReadFile("NEW.BUF"), "one\r\n");
  WriteFile("old.buf", "old\r\n");
  chmod("old.buf", 0640);
  ASSERT_TRUE(Write("OLD.BUF", "two\r\n", WriteMode::kAppend));
  EXPECT_EQ(ReadFile("old.buf"), "old\r\ntwo\r\n");
  ASSERT_TRUE(Write("Old.Buf", "three\r\n", WriteMode::kReplace));
  EXPECT_EQ(ReadFile("old.buf"), "three\r\n");
  struct stat st {};
  ASSERT_EQ(stat("old.buf", &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving just the permissions to
  // compare.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 2);  // no second file beside either, no temporary left
}

TEST_F(FileWriteTest, AFullDiskLeavesTheOldFileWholeAndSaysWhy) {
  const std::string old(300, 'x');
  WriteFile("keep.buf", old);
  for (WriteMode mode : {WriteMode::kAppend, WriteMode::kReplace}) {
    {
      // Room for the old content but not for what comes after it.
      testing_support::FileSizeLimit full_disk(mode == WriteMode::kAppend ? 310 : 10);
      // Appending needs 300 + 100 = 400 bytes against a limit of 310; replacing needs 100 against
      // 10. The limit ends with this block, before the checks below.
      EXPECT_FALSE(Write("keep.buf", std::string(100, 'y'), mode));
    }
    EXPECT_EQ(error_, "File too large");
    EXPECT_EQ(ReadFile("keep.buf"), old);
    EXPECT_EQ(Entries(), 1);
  }
}

TEST_F(FileWriteTest, NamesThatCannotBeWrittenFailWithAReason) {
  fs::create_directory("folder");
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {{"", "no file name"},
                        {"folder", "not a plain file"},
                        {"missing/x.buf", "No such file or directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Write(c.name, "data", WriteMode::kReplace));
    EXPECT_EQ(error_, c.error);
  }
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_empty("folder"));
}

TEST_F(FileWriteTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
  // The directory lets anyone make and rename files, so only the file's own
  // bits stand in the way.
  fs::permissions(dir_.path(), fs::perms::all);
  WriteFile("locked.txt", "old\r\n");
  chmod("locked.txt", 0444);
  for (WriteMode mode : {WriteMode::kAppend, WriteMode::kReplace}) {
    // Root passes over permission bits, so 0444 refuses nothing unless the write runs as an
    // ordinary user.
    const int result = AsOrdinaryUser([&] {
      std::string error;
      // The upper-case name must resolve to locked.txt; otherwise the open directory would let a
      // second file be created, giving 1.
      if (core::WriteFileSafely("LOCKED.TXT", "new\r\n", mode, error)) return 1;
      return error == "Permission denied" ? 0 : 2;
    });
    EXPECT_EQ(result, 0);  // 1: written anyway, 2: another reason
    EXPECT_EQ(ReadFile("locked.txt"), "old\r\n");
    EXPECT_EQ(Entries(), 1);
  }
}

TEST_F(FileWriteTest, ALinkKeepsPointingAtTheFileItNames) {
  fs::create_directory("real");
  WriteFile("real/target.txt", "a");
  fs::create_symlink("real/target.txt", "link.txt");
  ASSERT_TRUE(Write("link.txt", "b", WriteMode::kAppend));
  // Renaming a new file over the link would leave a plain file here and the target still at "a".
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(ReadFile("real/target.txt"), "ab");
}

}  // namespace
