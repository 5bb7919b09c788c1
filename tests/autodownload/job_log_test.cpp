// What the job leaves to read after an unattended night: a line a try in
// SKYDRIFT.LOG, and the text of its calls and logins in the review ring.
#include <regex>

#include "autodownload/job_fixture.h"
#include "autodownload/job_log.h"
#include "core/file_names.h"

namespace job_test {
namespace {

// The log's lines with the date as D and each time of day as T.
std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  const auto path = core::FindFile(autodownload::kJobLogName);
  const std::string text = path ? testing_support::ReadFile(path->string()) : "";
  std::size_t from = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
    std::string line = text.substr(from, end - from);
    line = std::regex_replace(line, std::regex(R"(^\d\d-\d\d-\d{4} )"), "D ");
    lines.push_back(std::regex_replace(line, std::regex(R"(\d\d:\d\d:\d\d)"), "T"));
    from = end + 2;
  }
  if (from < text.size()) lines.push_back("(unended) " + text.substr(from));
  return lines;
}

// A try that fails in the middle of a file, and the next that resumes it:
// each try's line names how it ended and every file it dealt with, appended
// to what the log held.
TEST_F(JobTest, EachTryLeavesALineWithItsFiles) {
  world_ = World("fault_corrupt_block 8\n");
  const std::string data = FileData(3000, 9);
  PutBbsFile("BIG.BIN", data);
  PutBbsFile("DONE.TXT", FileData(700, 2));
  testing_support::WriteFile("done.txt", FileData(700, 2));
  testing_support::WriteFile("skydrift.log", "an earlier night\r\n");
  OpenForm(180);
  Go("RELAY-1/N0BBS-1", "DONE.TXT\r\nGONE.ZIP\r\nBIG.BIN", "done.txt\r\ngone.zip\r\nbig-copy.bin", "3",
     "", "1");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 300)) << Message();
  world_ = World();  // the damage was the line's, once
  RunJob(900);
  ASSERT_TRUE(Holds("big-copy.bin", data));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "an earlier night",
                "D T try 1 of 3 RELAY-1/N0BBS-1 to T: FAILED: CHECKSUM ERROR in a data block [CN];"
                " DONE.TXT 700 bytes, already received: not fetched; GONE.ZIP not on the BBS;"
                " BIG.BIN as big-copy.bin 1750 bytes here, interrupted",
                "D T try 2 of 3 RELAY-1/N0BBS-1 to T: all files done;"
                " BIG.BIN as big-copy.bin 3000 bytes, received"}));
}

// A try that never reaches the BBS says why; Quit ends the try under way.
TEST_F(JobTest, AFailedCallAndAQuitAreLoggedToo) {
  world_ = World() + "[node N0DEAF]\nanswer no\n";
  OpenForm(30);
  Go("N0DEAF/N0BBS-1", "X.TXT", "", "2", "", "1");
  ASSERT_TRUE(RunUntil([&] { return Job().TryNumber == 2; }, 120)) << Message();
  ASSERT_TRUE(RunUntil([&] { return State() == autodownload::state::kAwaitHop; }, 120));
  ASSERT_TRUE(driver_.Click(core::kDownloadJobWindow, "YappQuitCMD"));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "D T try 1 of 2 N0DEAF/N0BBS-1 to T: FAILED: No answer from N0DEAF",
                "D T try 2 of 2 N0DEAF/N0BBS-1 to T: stopped by Quit"}));
}

// What the TNC, the nodes and the BBS said while the job called and logged in
// is in the review ring as the terminal would have put it; the files' binary
// is not.
TEST_F(JobTest, TheCallsAndTheLoginAreInTheReview) {
  const std::string data = FileData(2000, 4);
  PutBbsFile("A.BIN", data);
  app_.LineBuffer.fill(" ");
  app_.LineBufferPos = 18;
  OpenForm(60);
  Go("RELAY-1/N0BBS-1", "A.BIN");
  RunJob(600);
  ASSERT_TRUE(Holds("A.BIN", data));
  std::vector<std::string> ring;
  for (int i = 0; i < core::App::kLineBufferLast; ++i) {
    const auto slot = static_cast<std::size_t>((app_.LineBufferPos + i) % app_.LineBufferLast + 1);
    if (app_.LineBuffer[slot] != " ") ring.push_back(app_.LineBuffer[slot]);
  }
  std::string joined;
  for (const auto& row : ring) {
    EXPECT_LE(row.size(), 80u) << row;
    joined += row + "\n";
  }
  for (const char* said : {"*** CONNECTED to RELAY-1", "N0BBS-1 password [", "(H for help) >"})
    EXPECT_NE(joined.find(said), std::string::npos) << said << " not in\n" << joined;
  EXPECT_EQ(joined.find(data.substr(500, 16)), std::string::npos) << joined;
}

}  // namespace
}  // namespace job_test
