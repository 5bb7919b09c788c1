// Text transfers with the BBS commands D, GET, U and PUT: the TNC stays in
// converse mode, echoes what the program sends and adds LF after each CR.
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kDRow = 0;    // "D" / "U"
constexpr int kGetRow = 1;  // "GET" / "PUT"

std::string Text(std::size_t size) {
  std::string text;
  for (int line = 1; text.size() < size; ++line) text += "line " + std::to_string(line) + "\r\n";
  text.resize(size);
  return text;
}

using TextTransferTest = TransferTest;

// The BBS's answer comes within the second after the command, in the same
// tick as the TNC's echo; none of it is lost.
TEST_F(TextTransferTest, DownloadWritesWhatFollowsTheEchoUpToCtrlZ) {
  testing_support::WriteFile("bbs/files/NOTES.TXT", "one\r\ntwo\r\nthree");
  Connect();
  for (const int row : {kDRow, kGetRow}) {
    const std::string local = row == kDRow ? "d.txt" : "get.txt";
    Open(false, row);
    Names("NOTES.TXT", local);
    const std::size_t from = tap_->written.size();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(tap_->written.substr(from),
              (row == kDRow ? "D" : "GET") + std::string(" NOTES.TXT\r"));
    EXPECT_EQ(testing_support::ReadFile(local), "one\r\ntwo\r\nthree");
    EXPECT_EQ(Shown("D2BytesShow", 0).substr(0, 13), std::string(11, ' ') + "15");
    EXPECT_EQ(core::TrimRight(Shown("D2BytesShow", 3)), "");  // no rate from a burst
    EXPECT_TRUE(driver_.Visible(core::kTransferWindow));      // WAIT, and something came
    EXPECT_TRUE(TermTimerOn());
    driver_.Wait(5);  // the BBS's prompt, on the terminal
  }
}

// Files beside `local` other than itself: what a download may have left.
std::vector<std::string> Beside(const std::string& local) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (const std::string name = entry.path().filename().string();
        name != local && name.find(local) != std::string::npos)
      names.push_back(name);
  return names;
}

// The BBS answers a name it lacks with an empty text (Ctrl-Z CR), then its
// error line and the prompt. The line ends the download and stays in view;
// the local file is kept as it was (or not made at all); the prompt is the
// terminal's.
TEST_F(TextTransferTest, ADownloadTheBbsRefusesKeepsTheLocalFile) {
  testing_support::WriteFile("keep.txt", "mine\r\n");
  Connect();
  for (const std::string local : {"keep.txt", "new.txt"}) {
    SCOPED_TRACE(local);
    Open(false, kDRow);
    Names("NOSUCH.TXT", local);
    const int beeps = ui_.beeps();
    const double start = clock_.Now();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
    ASSERT_TRUE(RunToEnd(30));
    EXPECT_EQ(testing_support::ReadFile("keep.txt"), "mine\r\n");
    EXPECT_LT(clock_.Now() - start, 5);
    EXPECT_EQ(Status(), "*** Error : Filename NOSUCH.TXT does not exist.");
    EXPECT_EQ(ui_.beeps(), beeps + 1);
    EXPECT_TRUE(driver_.Visible(core::kTransferWindow));  // Exit, yet the words stay
    EXPECT_TRUE(TermTimerOn());
    driver_.Wait(2);
    EXPECT_NE(Screen().find(kBbsPrompt), std::string::npos) << Screen();
    EXPECT_EQ(std::filesystem::exists(local), local == "keep.txt");
    EXPECT_EQ(Beside(local), std::vector<std::string>{});
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  }
}

// An empty text followed by the prompt is an empty file, put in place.
TEST_F(TextTransferTest, AnEmptyTextIsAFileWhenThePromptFollows) {
  testing_support::WriteFile("bbs/files/EMPTY.TXT", "");
  testing_support::WriteFile("keep.txt", "mine\r\n");
  Connect();
  Open(false, kDRow);
  Names("EMPTY.TXT", "keep.txt");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  ASSERT_TRUE(RunToEnd(30));
  EXPECT_EQ(testing_support::ReadFile("keep.txt"), "");
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  driver_.Wait(2);
  EXPECT_NE(Screen().find(kBbsPrompt), std::string::npos) << Screen();
}

// Until the Ctrl-Z has come the local file is the old one; then the new text
// takes its place whole.
TEST_F(TextTransferTest, TheOldFileStaysUntilTheTextHasComeWhole) {
  const std::string text = Text(12000);  // three seconds of the radio
  testing_support::WriteFile("bbs/files/LONG.TXT", text);
  testing_support::WriteFile("keep.txt", "mine\r\n");
  Connect();
  Open(false, kDRow);
  Names("LONG.TXT", "keep.txt");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(2.5);
  ASSERT_TRUE(TransferRunning());
  EXPECT_EQ(testing_support::ReadFile("keep.txt"), "mine\r\n");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_EQ(testing_support::ReadFile("keep.txt"), "mine\r\n");
  EXPECT_EQ(Beside("keep.txt"), std::vector<std::string>{});

  driver_.Wait(10);  // the rest of the text and the prompt, on the terminal
  Open(false, kDRow);
  Names("LONG.TXT", "keep.txt");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(testing_support::ReadFile("keep.txt"), text);
  EXPECT_EQ(Beside("keep.txt"), std::vector<std::string>{});
}

TEST_F(TextTransferTest, ATextThatCannotBePutInPlaceSaysWhyAndStays) {
  testing_support::WriteFile("bbs/files/NOTES.TXT", "one\r\n");
  std::filesystem::create_directory("adir");
  Connect();
  Open(false, kDRow);
  Names("NOTES.TXT", "adir");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Status(),
            " ERROR writing the received data / ERRORE di scrittura dei dati ricevuti (not a "
            "plain file)");
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(std::filesystem::is_directory("adir"));
}

TEST_F(TextTransferTest, UploadGoesInChunksPacedByTheEcho) {
  const std::string text = Text(500);
  testing_support::WriteFile("note.txt", text);
  Connect();
  Open(true, kDRow);
  Names("NOTE.TXT", "note.txt");
  const std::size_t from = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd());
  // The command, the empty answer to the BBS's question, the file, Ctrl-Z.
  EXPECT_EQ(tap_->written.substr(from), "U NOTE.TXT\r\r" + text + "\x1A\r");
  driver_.Wait(5);
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/NOTE.TXT"), text);
  EXPECT_EQ(driver_.Caption(core::kTransferWindow, "D2WorkLa3"), yapp::kProgressScale);
  EXPECT_EQ(Shown("D2BytesShow", 0).substr(0, 13), std::string(10, ' ') + "500");
  EXPECT_EQ(Shown("D2BytesShow", 2).substr(0, 13), std::string(10, ' ') + "500");
}

// Stumble: WAIT pressed twice within a second (the start's pause holds the
// second press back) sent "U name" twice, and the BBS took the second as the
// description. A start button pressed again while its transfer starts does
// nothing, in every mode.
TEST_F(TextTransferTest, AStartButtonPressedAgainWhileTheTransferStartsDoesNothing) {
  const std::string text = Text(300);
  testing_support::WriteFile("note.txt", text);
  testing_support::WriteFile("bbs/files/NOTES.TXT", text);
  constexpr int kYRow = 3;  // YD / YU
  struct Case {
    bool send;
    int row;
    std::string remote, local, command;
  } cases[] = {
      {true, kDRow, "U1.TXT", "note.txt", "U U1.TXT\r"},
      {true, kGetRow, "U2.TXT", "note.txt", "PUT U2.TXT\r"},
      {true, kYRow, "U3.TXT", "note.txt", "YU U3.TXT\r"},
      {false, kDRow, "NOTES.TXT", "d.txt", "D NOTES.TXT\r"},
      {false, kYRow, "NOTES.TXT", "yd.txt", "YD NOTES.TXT\r"},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Open(c.send, c.row);
    Names(c.remote, c.local);
    const std::size_t from = tap_->written.size();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
    ASSERT_TRUE(RunToEnd());
    const std::string written = tap_->written.substr(from);
    EXPECT_EQ(written.find(c.command), written.rfind(c.command)) << written.substr(0, 80);
    EXPECT_NE(written.find(c.command), std::string::npos);
    driver_.Wait(5);
    EXPECT_EQ(testing_support::ReadFile(c.send ? "bbs/upload/" + c.remote : c.local), text);
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  }
}

class RefusedUploadTest : public TransferTest {
 protected:
  RefusedUploadTest() : TransferTest("text_upload_refusal *** Error : Uploads are closed.\n") {}
};

TEST_F(RefusedUploadTest, ARefusalEndsItBeforeAnyByteOfTheFile) {
  testing_support::WriteFile("note.txt", Text(300));
  Connect();
  Open(true, kGetRow);
  Names("NOTE.TXT", "note.txt");
  const std::size_t from = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd(30));
  EXPECT_EQ(tap_->written.substr(from), "PUT NOTE.TXT\r");
  // Nothing was sent, so even WAIT does not keep the window.
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
}

// A station that never asks its question: the wait ends after YappTimeout.
TEST_F(TextTransferTest, AnUnansweredUploadTimesOut) {
  testing_support::WriteFile("note.txt", Text(300));
  Connect("N0ECHO", "B ends the contact.");
  Open(true, kDRow);
  Names("NOTE.TXT", "note.txt");
  const double start = clock_.Now();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd(400));
  EXPECT_NEAR(clock_.Now() - start, 181, 2);
  EXPECT_EQ(Status(), " TimeOut: no answer from the BBS / TimeOut: nessuna risposta dal BBS");
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
}

}  // namespace
}  // namespace transfer_test
