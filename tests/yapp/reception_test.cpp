// The pieces the manual receiver and the download job share: the answer to a
// header, the figures of a stored block, and the join of a resumed file,
// which must never lose the local file.
#include "yapp/reception.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "fake_link.h"
#include "receiver_fixture.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace yapp_test {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;
using yapp::HeaderAnswer;

TEST(HeaderAnswerTest, OfferedSizeAgainstTheLocalFile) {
  struct Case {
    std::int64_t offered, local;
    bool resume_allowed;
    HeaderAnswer answer;
    std::int64_t offset;
  };
  const std::int64_t big = INT64_C(20) * 1024 * 1024 * 1024;  // 20 GB
  const Case cases[] = {
      {3000, 0, true, HeaderAnswer::kWholeFile, 0},
      {3000, 1000, false, HeaderAnswer::kWholeFile, 0},  // plain YAPP overwrites
      {3000, 3000, true, HeaderAnswer::kAlreadyReceived, 0},
      {3000, 3001, true, HeaderAnswer::kLargerOnDisk, 0},
      {3000, 1000, true, HeaderAnswer::kResume, 512},
      {3000, 200, true, HeaderAnswer::kResume, 0},
      {3000, 511, true, HeaderAnswer::kResume, 0},
      {3000, 512, true, HeaderAnswer::kResume, 256},
      {big, big - 1, true, HeaderAnswer::kResume, big - 512},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yapp::ChooseHeaderAnswer(c.offered, c.local, c.resume_allowed), c.answer) << c.local;
    if (c.answer == HeaderAnswer::kResume) {
      EXPECT_EQ(yapp::ResumeOffsetFor(c.local), c.offset) << c.local;
    }
  }
}

TEST(HeaderAnswerTest, LocalNamesFromRemoteNamesStayInTheWorkingDirectory) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"FILE.TXT", "FILE.TXT"},
      {"C:\\FBB\\FILES\\PROG.ZIP", "PROG.ZIP"},
      {"../../etc/passwd", "passwd"},
      {"/tmp/x", "x"},
      {"dir/..", std::nullopt},
      {"a\\.", std::nullopt},
      {"", std::nullopt},
      {"dir/", std::nullopt},
  };
  for (const auto& [remote, local] : cases) EXPECT_EQ(yapp::LocalNameFromRemote(remote), local);
}

TEST(HeaderAnswerTest, TheBarIsOneMoreThanTheShareDone) {
  EXPECT_EQ(yapp::BarWidth(0, 1000, 50), 1);
  EXPECT_EQ(yapp::BarWidth(256, 1000, 40), 11);  // the job's bar: 25.6 % of 40
  EXPECT_EQ(yapp::BarWidth(999, 1000, 50), 50);
  EXPECT_EQ(yapp::BarWidth(1000, 1000, 50), 50);
  EXPECT_EQ(yapp::BarWidth(INT64_C(1) << 62, INT64_C(1) << 62, 50), 50);  // no overflow
  EXPECT_EQ(yapp::BarWidth(0, 0, 50), std::nullopt);
}

class JoinTest : public ::testing::Test {
 protected:
  // A resumed transfer of `received` into resume.tmp after `local` was kept.
  void Resumed(const std::string& name, const std::string& local, const std::string& received) {
    WriteFile(name, local);
    WriteFile("resume.tmp", received);
    x_.ResumeAllowed = "Y";
    x_.Resuming = 1;
  }
  // Every name in the directory, so a stray temporary file shows.
  static std::vector<std::string> Names(const fs::path& dir = ".") {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempDir dir_;
  core::TransferFigures x_;
};

TEST_F(JoinTest, KeptPartThenReceivedBytesWithTheOldCopyBeside) {
  const std::string local = Pattern(1000, 1), received = Pattern(2488, 2);
  Resumed("data.bin", local, received);
  ASSERT_TRUE(yapp::JoinResumedFile(x_, "data.bin"));
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local.substr(0, 512) + received));
  EXPECT_TRUE(SameBytes(ReadFile("data.old"), local));
  EXPECT_EQ(x_.Resuming, 0);
  // The received part is in the join now; only the old copy stays beside.
  EXPECT_EQ(Names(), (std::vector<std::string>{"data.bin", "data.old"}));
}

TEST_F(JoinTest, OldCopyNames) {
  EXPECT_EQ(yapp::OldCopyName("DATA.BIN"), "DATA.old");
  EXPECT_EQ(yapp::OldCopyName("archive.tar.gz"), "archive.old");
  EXPECT_EQ(yapp::OldCopyName("README"), "README.old");
  EXPECT_EQ(yapp::OldCopyName("x.old"), "x.old.old");  // never the local file itself
  EXPECT_EQ(yapp::OldCopyName("my.dir/file.txt"), "my.dir/file.old");
}

TEST_F(JoinTest, ANameWithADirectoryPartIsJoinedInItsDirectory) {
  fs::create_directory("my.dir");
  const std::string local = Pattern(800, 1), received = Pattern(900, 2);
  Resumed("my.dir/file.txt", local, received);
  ASSERT_TRUE(yapp::JoinResumedFile(x_, "my.dir/file.txt"));
  EXPECT_TRUE(SameBytes(ReadFile("my.dir/file.txt"), local.substr(0, 512) + received));
  EXPECT_TRUE(SameBytes(ReadFile("my.dir/file.old"), local));
  EXPECT_EQ(Names("my.dir"), (std::vector<std::string>{"file.old", "file.txt"}));
}

TEST_F(JoinTest, NamesAreFoundInAnyCase) {
  const std::string local = Pattern(600, 1), received = Pattern(400, 2);
  Resumed("DATA.BIN", local, received);
  fs::rename("resume.tmp", "RESUME.TMP");
  WriteFile("Data.Old", "an older copy");
  ASSERT_TRUE(yapp::JoinResumedFile(x_, "data.bin"));
  EXPECT_TRUE(SameBytes(ReadFile("DATA.BIN"), local.substr(0, 256) + received));
  EXPECT_TRUE(SameBytes(ReadFile("Data.Old"), local));
  EXPECT_EQ(Names(), (std::vector<std::string>{"DATA.BIN", "Data.Old"}));
}

TEST_F(JoinTest, AFullDiskLeavesTheLocalFileAsItWas) {
  const std::string local = Pattern(4000, 1), received = Pattern(6000, 2);
  Resumed("data.bin", local, received);
  // Files may not grow past 5000 bytes: the join's writes fail as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 5000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool joined = yapp::JoinResumedFile(x_, "data.bin");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(joined);
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local));
  EXPECT_TRUE(SameBytes(ReadFile("resume.tmp"), received));
  EXPECT_EQ(x_.Resuming, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"data.bin", "resume.tmp"}));
}

TEST_F(JoinTest, WithoutAReadableReceivedPartTheLocalFileStaysAsItWas) {
  const std::string local = Pattern(1000, 1);
  WriteFile("data.bin", local);
  fs::create_directory("resume.tmp");  // cannot be read as a file
  x_.ResumeAllowed = "Y";
  x_.Resuming = 1;
  EXPECT_FALSE(yapp::JoinResumedFile(x_, "data.bin"));
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local));
  EXPECT_EQ(Names(), (std::vector<std::string>{"data.bin", "resume.tmp"}));
}

// A join that would be shorter than the file on disk (a transfer that failed
// before much had come) is refused: a later resume can go on from further.
TEST_F(JoinTest, AJoinShorterThanTheLocalFileIsRefused) {
  struct Case {
    std::size_t local, received;
    bool joined;
  };
  for (const Case c : {Case{1000, 300, false}, Case{1000, 487, false}, Case{1000, 488, true},
                       Case{200, 0, false}, Case{3000, 439, false}}) {
    SCOPED_TRACE(testing::Message() << c.local << " + " << c.received);
    const std::string local = Pattern(c.local, 1), received = Pattern(c.received, 2);
    Resumed("data.bin", local, received);
    fs::remove("data.old");
    EXPECT_EQ(yapp::JoinResumedFile(x_, "data.bin"), c.joined);
    const std::string kept = local.substr(0, static_cast<std::size_t>(yapp::ResumeOffsetFor(
                                                 static_cast<std::int64_t>(c.local))));
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"), c.joined ? kept + received : local));
    EXPECT_EQ(fs::exists("resume.tmp"), !c.joined);
    EXPECT_EQ(fs::exists("data.old"), c.joined);
  }
}

// Stumble: a resumed YD into a file at 0444 renamed the join over it. As the
// other saves do, the join refuses a file the user may not write.
TEST_F(JoinTest, ALocalFileTheUserMayNotWriteIsRefusedWithTheReason) {
  fs::permissions(dir_.path(), fs::perms::all);  // only the file's bits stand in the way
  const std::string local = Pattern(1000, 1), received = Pattern(2488, 2);
  Resumed("ro.txt", local, received);
  fs::permissions("ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const int result = testing_support::AsOrdinaryUser([this] {
    std::string why;
    if (yapp::JoinResumedFile(x_, "ro.txt", &why)) return 1;
    return why == "Permission denied" ? 0 : 2;
  });
  EXPECT_EQ(result, 0);  // 1: joined anyway, 2: another reason
  EXPECT_TRUE(SameBytes(ReadFile("ro.txt"), local));
  EXPECT_EQ(Names(), (std::vector<std::string>{"resume.tmp", "ro.txt"}));
}

TEST_F(JoinTest, AMissingLocalFileIsNotJoined) {
  WriteFile("resume.tmp", "abc");
  x_.ResumeAllowed = "Y";
  x_.Resuming = 1;
  EXPECT_FALSE(yapp::JoinResumedFile(x_, "gone.bin"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"resume.tmp"}));
}

TEST_F(JoinTest, AShellNameIsJustAName) {
  // Nothing is run: a name that means something to a command interpreter is
  // a file name like any other.
  const std::string name = "a b;touch pwned&.txt";
  const std::string local = Pattern(700, 1), received = Pattern(500, 2);
  Resumed(name, local, received);
  ASSERT_TRUE(yapp::JoinResumedFile(x_, name));
  EXPECT_TRUE(SameBytes(ReadFile(name), local.substr(0, 256) + received));
  EXPECT_TRUE(SameBytes(ReadFile("a b;touch pwned&.old"), local));
  EXPECT_FALSE(fs::exists("pwned"));
}

// A rate comes from the time with its fraction, and not before a second.
TEST(RateTest, RatesFromFractionalTimesOnlyAfterASecond) {
  struct Case {
    std::int64_t bytes;
    double seconds;
    std::int64_t rate;
  } cases[] = {{379, 0, 0},      {379, 0.1, 0}, {379, 0.999, 0}, {379, 1, 379},
               {1000, 2.5, 400}, {7, 1.5, 4},   {0, 3, 0},       {100, -1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(yapp::RateOf(c.bytes, c.seconds), c.rate) << c.bytes << " in " << c.seconds;
  EXPECT_EQ(yapp::RateText(0), "");
  EXPECT_EQ(yapp::RateText(1796), "1796");

  core::TransferFigures x;
  x.FileSize = 379;
  yapp::BeginDataPhase(x, 100.9);
  testing_support::TempDir dir;
  yapp::RecordFile file;
  ASSERT_TRUE(file.Open("out.bin"));
  yapp::RxBuffer rx;
  rx.Append(std::string(379, 'a'));
  x.BlockLength = 379;
  yapp::StoreBlock(rx, x, file, 101.2);  // a new whole second, 0.3 s on
  EXPECT_EQ(x.Elapsed, 1);
  EXPECT_EQ(x.BytesPerSec, 0);
  EXPECT_TRUE(file.Close());
}

TEST(RecordFileTest, StoreBlockCountsAndReestimatesTheBlocks) {
  testing_support::TempDir dir;
  core::TransferFigures x;
  x.FileSize = 1000;
  x.BlockCount = 4;
  yapp::BeginDataPhase(x, 100);
  yapp::RecordFile file;
  ASSERT_TRUE(file.Open("out.bin"));
  yapp::RxBuffer rx;
  rx.Append(std::string(128, 'a') + "rest");
  x.BlockLength = 128;
  const auto stored = yapp::StoreBlock(rx, x, file, 104.5);
  EXPECT_TRUE(stored.more_to_come && stored.written);
  EXPECT_EQ(x.BlockCount, 8);  // 1000 in blocks of 128
  EXPECT_EQ(x.BytesDone, 128);
  EXPECT_EQ(x.BytesLeft, 872);
  EXPECT_EQ(x.Elapsed, 4);
  EXPECT_EQ(x.BytesPerSec, 28);  // 128 / 4.5
  // The other 872 bytes at that rate take 30.66 s more: the end is at 136,
  // 36 s after the start, 32 s from now.
  EXPECT_EQ(x.TotalTime, 36);
  EXPECT_EQ(x.TimeToEnd, 32);
  EXPECT_EQ(std::string(rx.view()), "rest");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile("out.bin"), std::string(128, 'a'));
}

}  // namespace
}  // namespace yapp_test

namespace yapp_test {
namespace {

TEST(RecordFileTest, ASizeNearTheLimitKeepsTheEstimatesInRange) {
  // Found by the fuzz target: the time to the end overflowed.
  testing_support::TempDir dir;
  core::TransferFigures x;
  x.FileSize = INT64_C(4444444444444444440);
  yapp::BeginDataPhase(x, 0);
  yapp::RecordFile file;
  ASSERT_TRUE(file.Open("out.bin"));
  yapp::RxBuffer rx;
  rx.Append("abcd");
  x.BlockLength = 4;
  yapp::StoreBlock(rx, x, file, 1);
  EXPECT_EQ(x.BlockCount, INT64_C(1111111111111111110));
  EXPECT_EQ(x.TimeToEnd, 1000000000);  // far off, and in range
  EXPECT_EQ(x.TotalTime, x.Elapsed + x.TimeToEnd);
}

}  // namespace
}  // namespace yapp_test
