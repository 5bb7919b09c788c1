// Text transfers (D/GET, U/PUT), the other commands, and the names a caller
// may use.
#include "bbs_fixture.h"

namespace bbs_test {
namespace {

// The tests type command lines at a station the fixture builds and check the text that comes back.
// Take() empties the record as it returns it, so each check covers only what came since the last
// one, and an answer left untaken would spill into the next. Options are set before Login() or
// Connect(), because the station is made there.
const std::string kFilePrompt = "(1) N0BBS-1 FBBDOS >\r";

// As the real FBB: the text, Ctrl-Z CR, the prompt; a name it lacks gets the
// empty text first, then its error line.
TEST_F(BbsTest, TextDownloadEndsWithCtrlZThenThePrompt) {
  // With cr_line_ends, LF and CR LF both go out as one CR and the text stops at a Ctrl-Z inside
  // the file; without it, this file's bytes go out unchanged.
  struct Case {
    bool cr_line_ends;
    std::string file;
    std::string sent;
  } cases[] = {
      {true, "one\ntwo\r\nthree", "one\rtwo\rthree"},
      {true,
       "\nA\x1A"
       "after the DOS end",
       "\rA"},
      {false, "one\ntwo\r\n", "one\ntwo\r\n"},
  };
  for (const auto& c : cases) {
    options.text_cr_line_ends = c.cr_line_ends;
    PutFile("NOTES.TXT", c.file);
    // Starts each case with no segments and an empty agenda; Login() then makes a new station,
    // which picks up the changed option.
    link = RecordingLink();
    Login();
    // The lower-case name must find NOTES.TXT.
    Type("D notes.txt");
    EXPECT_EQ(Take(), c.sent + "\x1A\r" + kPrompt);
  }
  // Still the last case's session and file, so the line ends stay as stored.
  Type("GET NOTES.TXT");
  EXPECT_EQ(Take(), "one\ntwo\r\n\x1A\r" + kPrompt);
  Type("D NONE.TXT");
  EXPECT_EQ(Take(), "\x1A\r*** Error : Filename NONE.TXT does not exist.\r" + kPrompt);
  Type("YD NONE.TXT");  // YAPP has no text to end
  EXPECT_EQ(Take(), "*** Error : Filename NONE.TXT does not exist.\r" + kPrompt);
}

TEST_F(BbsTest, TextUploadIsStoredUpToCtrlZ) {
  Login();
  Type("U NOTE.TXT");
  EXPECT_EQ(Take(), "Describe the file, max 40 characters :");
  Type("");
  EXPECT_EQ(Take(), "Send the text, end with Ctrl-Z.\r");
  FeedByteByByte("Hello\r\nWorld\r");
  // Stored are 7 + 6 + 8 = 21 bytes: the Ctrl-Z ends the text, and neither it nor the CR behind it
  // is kept.
  Feed(std::string("bytes \x01\xFF") + "\x1A\r");
  EXPECT_EQ(Take(), "File NOTE.TXT is saved (21 bytes).\r" + kPrompt);
  EXPECT_EQ(testing_support::ReadFile("upload/NOTE.TXT"), "Hello\r\nWorld\rbytes \x01\xFF");
}

TEST_F(BbsTest, TextUploadRefusals) {
  options.text_upload_refusal = "*** Error : Uploads are closed.";
  Login();
  Type("PUT NOTE.TXT");
  EXPECT_EQ(Take(), "*** Error : Uploads are closed.\r" + kPrompt);
  EXPECT_FALSE(std::filesystem::exists("upload"));
  Type("YU NOTE.TXT");  // the refusal is for text only
  EXPECT_EQ(Take(), "Describe the file, max 40 characters :");
}

// Whatever the command, a name with a directory part never leaves the folder.
TEST_F(BbsTest, NamesThatWouldLeaveTheFoldersAreRefused) {
  // This file and sub/x really exist, so a refusal can't be mistaken for a file not found.
  testing_support::WriteFile("secret", "do not serve");
  std::filesystem::create_directory("files/sub");
  testing_support::WriteFile("files/sub/x", "nested");
  Login();
  for (const char* command : {"YD", "YGET", "D", "GET", "YU", "YPUT", "U", "PUT"}) {
    for (const char* name :
         {"../secret", "/etc/passwd", "sub/x", "..", "sub\\x", "C:X", ".hidden", "a..b", ""}) {
      Type(std::string(command) + " " + name);
      EXPECT_EQ(Take(), "*** Error : Invalid filename " + std::string(name) + ".\r" + kPrompt)
          << command << " " << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("upload"));
}

TEST_F(BbsTest, UnknownAndEmptyCommands) {
  Login();
  Type("XYZ 1 2");
  EXPECT_EQ(Take(), "*** Error : Invalid command XYZ.\r" + kPrompt);
  // Blank lines get no answer, not even a new prompt.
  Type("   ");
  Feed("\n\r");
  EXPECT_EQ(Take(), "");
  Type("h");
  EXPECT_EQ(Take(), options.help + "\r" + kPrompt);
}

TEST_F(BbsTest, StrictModeWantsFileModeForYgetYputGetPut) {
  options.strict = true;
  PutFile("A.TXT", "a");
  Login();
  for (const char* command : {"YGET A.TXT", "YPUT B.TXT", "GET A.TXT", "PUT B.TXT"}) {
    Type(command);
    EXPECT_TRUE(Take().starts_with("*** Error : Invalid command")) << command;
  }
  Type("D A.TXT");
  EXPECT_EQ(Take(), "a\x1A\r" + kPrompt);
  // F changes the mode for the session: later answers end in the file prompt, and GET and YGET now
  // work.
  Type("F");
  EXPECT_EQ(Take(), kFilePrompt);
  Type("GET A.TXT");
  EXPECT_EQ(Take(), "a\x1A\r" + kFilePrompt);
  Type("YGET A.TXT");
  EXPECT_TRUE(Take().starts_with("Ready to send A.TXT"));
}

TEST_F(BbsTest, TextsFillTheirPlaceholdersAndBreakLinesAtBars) {
  options.welcome = "Hi {user}|this is {bbs}";
  // Here {command}, {bytes} and {rate} come out empty, while the unknown {other} stays as written.
  options.error_no_file = "*** {name}? {user}, {command}{bytes}{rate}{other}";
  Connect();
  EXPECT_EQ(Take(), "[FBB-7.0.12-AB1FHMRX$]\rHi AB1CDE\rthis is N0BBS-1\r" + kPrompt);
  Type("YD X.BIN");
  EXPECT_EQ(Take(), "*** X.BIN? AB1CDE, {other}\r" + kPrompt);
}

TEST_F(BbsTest, DirListsTheFiles) {
  // Created out of order to show that the listing is sorted by name.
  PutFile("B.TXT", "bb");
  PutFile("A.TXT", "a");
  Login();
  Type("DIR");
  EXPECT_EQ(Take(), "A.TXT 1\rB.TXT 2\r" + kPrompt);
}

TEST_F(BbsTest, ByeSaysGoodbyeAndHangsUp) {
  Login();
  Type("B");
  EXPECT_EQ(Take(), "73 de N0BBS-1, good-bye.\r");
  EXPECT_EQ(link.disconnects, 0);  // once the text is out
  // The hang-up waits on the agenda, so virtual time must pass before it happens.
  Run(0.1);
  EXPECT_EQ(link.disconnects, 1);
  Type("DIR");
  EXPECT_EQ(Take(), "");
}

TEST_F(BbsTest, NothingIsSentAfterTheCallerHungUp) {
  PutFile("A.TXT", "a");
  Login();
  Type("YD A.TXT");
  Take();
  station->OnDisconnected();
  // Gives timers left by the unfinished YD time to fire; none may send.
  Run(200);
  EXPECT_TRUE(link.segments.empty());
}

}  // namespace
}  // namespace bbs_test
