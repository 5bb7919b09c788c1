// The --transcript file holds what the password responder sent, so it is
// readable by the user alone, whatever the umask and whatever an old file of
// that name allowed; a device named as the transcript is written, not changed.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "sim/tool/transcript.h"
#include "support/temp_dir.h"

namespace {

mode_t Mode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

TEST(TranscriptFileTest, IsTheUsersAloneAndStartsEmpty) {
  testing_support::TempDir dir;
  const mode_t umask_before = ::umask(0);  // nothing masked: the open alone decides
  struct Case {
    const char* what;
    const char* old_text;  // null: no file yet
    mode_t old_mode;
  };
  for (const Case& c : {Case{"a new file", nullptr, 0}, Case{"an old file open to all", "old", 0666},
                        Case{"an old private file", "old", 0600}}) {
    SCOPED_TRACE(c.what);
    const std::string name = "line.log";
    std::remove(name.c_str());
    if (c.old_text) {
      testing_support::WriteFile(name, c.old_text);
      ASSERT_EQ(::chmod(name.c_str(), c.old_mode), 0);
    }
    std::string error;
    std::FILE* f = sim::OpenTranscript(name, error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_EQ(Mode(name), 0600u);
    std::fputs("12:00:00.000 > 123\\r\n", f);
    std::fclose(f);
    EXPECT_EQ(testing_support::ReadFile(name), "12:00:00.000 > 123\\r\n");
  }
  ::umask(umask_before);
}

TEST(TranscriptFileTest, ADeviceIsWrittenAsItIsAndAMissingFolderIsTheReason) {
  testing_support::TempDir dir;
  const mode_t null_mode = Mode("/dev/null");
  std::string error;
  std::FILE* f = sim::OpenTranscript("/dev/null", error);
  ASSERT_NE(f, nullptr) << error;
  std::fclose(f);
  EXPECT_EQ(Mode("/dev/null"), null_mode);

  EXPECT_EQ(sim::OpenTranscript("no/such/folder/line.log", error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
