// The job's files: local names from remote ones, and the join of a resumed
// file, which must never leave the local file lost or shorter.
#include <gtest/gtest.h>

#include <filesystem>

#include "autodownload/job_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using autodownload::JoinResumedFile;
using testing_support::ReadFile;
using testing_support::WriteFile;

const autodownload::DiskRoom kRoom = [](std::size_t) { return true; };

TEST(LocalNameTest, ARemoteNameLosesItsDirectories) {
  const std::pair<const char*, const char*> cases[] = {
      {"A.TXT", "A.TXT"},     {"\\BBS\\DIR\\A.TXT", "A.TXT"}, {"up/B.ZIP", "B.ZIP"},
      {"a\\b/c.bin", "c.bin"}, {"a/b\\c.bin", "c.bin"},       {"DIR\\", ""}};
  for (const auto& [remote, local] : cases)
    EXPECT_EQ(autodownload::LocalNameFromRemote(remote), local) << remote;
  for (const char* bad : {"", ".", "..", "dir/", "dir/..", "a/."})
    EXPECT_FALSE(autodownload::NamesAFile(bad)) << bad;
  for (const char* good : {"a", "dir/a.txt", "../a", ".hidden"})
    EXPECT_TRUE(autodownload::NamesAFile(good)) << good;
}

class JoinTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
};

// The kept beginning and the new part make the file; the old one stays as
// the base name of its file part plus ".old", in its own directory.
TEST_F(JoinTest, TheJoinReplacesTheFileAndKeepsTheOldCopy) {
  fs::create_directory("dl");
  WriteFile("dl/a.b.c", std::string(1000, 'o'));
  WriteFile("resume.tmp", std::string(700, 'n'));
  ASSERT_TRUE(JoinResumedFile("dl/a.b.c", "resume.tmp", 512, kRoom));
  EXPECT_EQ(ReadFile("dl/a.b.c"), std::string(512, 'o') + std::string(700, 'n'));
  EXPECT_EQ(ReadFile("dl/a.old"), std::string(1000, 'o'));
  EXPECT_EQ(ReadFile("resume.tmp"), std::string(700, 'n'));
  EXPECT_FALSE(fs::exists("dl/a.b.c.join"));
}

// Whatever goes wrong, the local file stays as it was and no part-made file
// is left behind.
TEST_F(JoinTest, AJoinThatCannotBeMadeLeavesTheFileAsItWas) {
  WriteFile("f.bin", std::string(1000, 'o'));
  WriteFile("resume.tmp", std::string(700, 'n'));
  const autodownload::DiskRoom full = [](std::size_t) { return false; };
  EXPECT_FALSE(JoinResumedFile("f.bin", "resume.tmp", 512, full));
  // Shorter than the file it would replace.
  WriteFile("resume.tmp", std::string(100, 'n'));
  EXPECT_FALSE(JoinResumedFile("f.bin", "resume.tmp", 512, kRoom));
  fs::remove("resume.tmp");
  EXPECT_FALSE(JoinResumedFile("f.bin", "resume.tmp", 512, kRoom));
  EXPECT_EQ(ReadFile("f.bin"), std::string(1000, 'o'));
  EXPECT_FALSE(fs::exists("f.bin.join"));
  EXPECT_FALSE(fs::exists("f.old"));
}

// "x.old" would be its own old copy: it is joined and no copy is made.
TEST_F(JoinTest, AFileNamedLikeItsOldCopyIsStillJoined) {
  WriteFile("x.old", std::string(600, 'o'));
  WriteFile("resume.tmp", std::string(400, 'n'));
  ASSERT_TRUE(JoinResumedFile("x.old", "resume.tmp", 256, kRoom));
  EXPECT_EQ(ReadFile("x.old"), std::string(256, 'o') + std::string(400, 'n'));
}

}  // namespace
