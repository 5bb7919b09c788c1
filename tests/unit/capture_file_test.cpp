// The capture file: what it holds when a save replaces it under the capture,
// and when the disk is full.
#include "core/capture_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_write.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFile;

TEST(CaptureFileTest, ASaveOntoTheCaptureFileLeavesTheCaptureWritingIntoIt) {
  testing_support::TempDir dir;
  struct Case {
    core::WriteMode mode;
    const char* after;
  };
  // The second case finds the first one's file still there; the replacing save drops it together
  // with "one".
  const Case cases[] = {{core::WriteMode::kAppend, "one\r\nsaved\r\ntwo\r\n"},
                        {core::WriteMode::kReplace, "saved\r\ntwo\r\n"}};
  for (const Case& c : cases) {
    core::CaptureFile capture;
    std::string error;
    ASSERT_TRUE(capture.Open("SKYDRIFT.CAP", false, error));
    ASSERT_TRUE(capture.Write("one\r\n", error));
    // The name differs from the open capture's only in case, and the save must still land in that
    // same file.
    ASSERT_TRUE(core::WriteFileSafely("skydrift.cap", "saved\r\n", c.mode, error));
    // A line end split over two writes must come out as one CR LF.
    ASSERT_TRUE(capture.Write("two\r", error));
    ASSERT_TRUE(capture.Write("\n", error));
    EXPECT_EQ(ReadFile("SKYDRIFT.CAP"), c.after);
  }
}

TEST(CaptureFileTest, AWriteThatDoesNotFitFailsWithTheReason) {
  testing_support::TempDir dir;
  core::CaptureFile capture;
  std::string error;
  ASSERT_TRUE(capture.Open("SKYDRIFT.CAP", true, error));
  {
    // Six letters and CR LF make 8 bytes against a limit of 4, so the write at the line end fails
    // and "abcd" stays in the file. The block lifts the limit before the next checks.
    testing_support::FileSizeLimit full_disk(4);
    EXPECT_TRUE(capture.Write("abcdef", error));  // held back until its line ends
    EXPECT_FALSE(capture.Write("\r\n", error));
    EXPECT_EQ(error, "File too large");
  }
  EXPECT_EQ(ReadFile("SKYDRIFT.CAP"), "abcd");
  EXPECT_FALSE(capture.Open("no/such/dir.cap", true, error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
