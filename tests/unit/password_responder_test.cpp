// The password responder: loading the files of settings line 19 and answering
// challenges by position, by digest and by FBB 7's positions in brackets.
#include "core/password_responder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/md2.h"
#include "support/temp_dir.h"
#include "ui/application.h"

namespace {

using testing_support::WriteFile;

class Wire final : public core::ByteChannel {
 public:
  explicit Wire(std::string& sent) : sent_(sent) {}
  bool Write(std::string_view bytes) override {
    sent_.append(bytes);
    return true;
  }
  long Read(char*, std::size_t) override { return 0; }
  void Close() override {}

 private:
  std::string& sent_;
};

std::string Field(const std::string& name) {
  return (name + "        ").substr(0, 8) + "*";
}

// Line 19 from up to ten names; the rest are NOPWD.
std::string Line19(std::vector<std::string> names) {
  names.resize(10, "NOPWD");
  std::string line;
  for (const auto& n : names) line += Field(n);
  return line;
}

class ResponderTest : public ::testing::Test {
 protected:
  ResponderTest()
      : app_(ui_, clock_, [this](const core::PortSettings&, std::string&) {
          return std::make_unique<Wire>(sent_);
        }) {
    for (int n = 1; n <= core::kSettingFileLines; ++n)
      app_.settings[n] = core::DefaultSettingLine(n);
    app_.tnc.OpenTncPort();
    app_.LinkState = core::kLinkUp;
    sent_.clear();
  }

  void Load(std::vector<std::string> names) {
    app_.settings[19] = Line19(std::move(names));
    core::LoadPasswordFiles(app_);
  }
  // What the responder sends for one received row.
  std::string Answer(const std::string& row) {
    sent_.clear();
    refusal_.clear();
    core::AnswerPasswordRequest(app_, row, &refusal_);
    return sent_;
  }
  // The link goes down and up again: the next connection, whose BBS begins
  // with its prompt.
  void Reconnect() {
    app_.LinkState = core::kLinkDown;
    Answer("*** DISCONNECTED");
    app_.LinkState = core::kLinkUp;
    app_.PwdReplyCount = 0;
  }

  testing_support::TempDir dir_;
  ui::Application ui_;
  core::VirtualClock clock_;
  std::string sent_;
  std::string refusal_;
  core::App app_;
};

TEST_F(ResponderTest, DefaultListLoadsNothingAndAnswersNothing) {
  WriteFile("NOPWD.PWD", "Password:\r\nsecret\r\n1\r\n0\r\n");
  app_.settings[19] = core::DefaultSettingLine(19);
  core::LoadPasswordFiles(app_);
  EXPECT_EQ(app_.PasswordFilesLoaded, 1);
  EXPECT_EQ(app_.PwdFileName[0], "PWD File");
  EXPECT_EQ(app_.PwdFileName[1], "NOPWD   ");
  EXPECT_EQ(app_.PwdFileName[10], "NOPWD   ");
  for (const auto& r : app_.PwdRecord) EXPECT_TRUE(r.empty());
  EXPECT_EQ(Answer("Password: 1 2"), "");
}

TEST_F(ResponderTest, NothingIsAnsweredBeforeTheFilesAreLoaded) {
  app_.PwdRecord[1] = {"Password", "secret", "1", "0"};
  EXPECT_EQ(Answer("Password: 1 2"), "");
}

TEST_F(ResponderTest, NumericChallengeIsAnsweredByPositions) {
  WriteFile("bbs.pwd", "Password\r\nABCDEFGHIJ\r\n1\r\n0\r\n");  // found in any case
  Load({"BBS"});
  EXPECT_EQ(Answer("Password: 1 3 8"), "ACH\r");
  EXPECT_EQ(app_.PwdReplyCount, 1);
  EXPECT_EQ(app_.ActivePwd, (std::vector<std::string>{"Password", "ABCDEFGHIJ", "1", "0"}));
}

TEST_F(ResponderTest, DigestChallengeIsAnsweredWithMd2OfChallengeAndPassword) {
  WriteFile("BBS.PWD", "Password\r\nsecret\r\n1\r\n3\r\n");
  Load({"BBS"});
  app_.PwdReplyCount = 5;
  EXPECT_EQ(Answer("Password [1234567890] please"),
            core::Md2HexDigest("1234567890secret") + "\r");  // no extra RETURNs
  EXPECT_EQ(app_.PwdReplyCount, 0);
  // A challenge cut short is digested as far as it goes.
  EXPECT_EQ(Answer("Password [12"), core::Md2HexDigest("12secret") + "\r");
}

// Replies are counted between prompts; the last one asked for carries the
// extra RETURNs, and the caller's reset at a prompt opens the count again.
TEST_F(ResponderTest, RepliesAreCountedAndTheLastCarriesTheExtraReturns) {
  WriteFile("ONE.PWD", "Pw\r\nxyz\r\n1\r\n2\r\n");
  WriteFile("TWO.PWD", "Code\r\nxyz\r\n2\r\n1\r\n");
  Load({"ONE", "TWO"});
  EXPECT_EQ(Answer("Pw: 3"), "z\r\r\r");
  Reconnect();
  app_.PwdReplyCount = 1;
  EXPECT_EQ(Answer("Pw: 3"), "");
  EXPECT_EQ(refusal_, "");  // beyond the count: silently
  app_.PwdReplyCount = 0;   // a line ending in ">"
  EXPECT_EQ(Answer("Pw: 1"), "x\r\r\r");

  Reconnect();
  app_.PwdReplyCount = 1;  // the second request of the record
  EXPECT_EQ(Answer("Code: 1"), "x\r\r");
}

// The leak: a challenge for the whole password, a challenge with no
// connection and a second challenge on one connection get nothing, and the
// terminal is told why; each new connection answers one real challenge.
TEST_F(ResponderTest, APositionsChallengeIsAnsweredOncePerConnectionForFivePositions) {
  WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  Load({"N0BBS"});
  app_.LinkState = core::kLinkDown;
  EXPECT_EQ(Answer("N0BBS-1 password 3 1 4 1 5"), "");
  EXPECT_EQ(refusal_, "*** Password challenge not answered: no connection is up");

  app_.LinkState = core::kLinkUp;
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("N0BBS-1 password 1 2 3 4 5 6 7 8 9 10 11"), "");
  EXPECT_EQ(refusal_, "*** Password challenge not answered: 11 positions asked for, at most 5");
  app_.PwdReplyCount = 0;
  // Repeated positions count once, positions beyond the password not at all.
  EXPECT_EQ(Answer("N0BBS-1 password 1 1 2 2 3 4 5 0 12 99"), "LLIIGHT\r");
  EXPECT_EQ(refusal_, "");
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("N0BBS-1 password 6 7 8 9 10"), "");
  EXPECT_EQ(refusal_,
            "*** Password challenge not answered: one was answered on this connection already");

  Reconnect();
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("N0BBS-1 password 6 7 8 9 10"), "HOUSE\r");
  // A digest gives nothing of the password away: it is answered as before.
  EXPECT_EQ(Answer("N0BBS-1 password [0123456789]"),
            core::Md2HexDigest("0123456789LIGHTHOUSE7") + "\r");

  app_.UiLanguage = core::kItalian;
  Reconnect();
  app_.LinkState = core::kLinkDown;
  EXPECT_EQ(Answer("N0BBS-1 password 1"), "");
  EXPECT_EQ(refusal_, "*** Richiesta password senza risposta: nessuna connessione attiva");
}

// A slot answers as many challenges by positions a connection as its line 3
// says (each for five positions at most), and each slot counts its own: an
// FBB sysop's SYS challenge, from its own file, is answered after a login by
// positions from another.
TEST_F(ResponderTest, EachSlotAnswersAsManyChallengesAConnectionAsItsLine3Says) {
  WriteFile("LOGIN.PWD", "Password:\r\nLIGHTHOUSE7\r\n2\r\n0\r\n");
  WriteFile("FBB.PWD", "N0BBS-1>\r\nSYSOPWORD\r\n1\r\n0\r\npos\r\n");
  Load({"LOGIN", "FBB"});
  EXPECT_EQ(Answer("Password: 1 2 3 4 5"), "LIGHT\r");
  app_.PwdReplyCount = 0;  // the BBS's prompt
  EXPECT_EQ(Answer("N0BBS-1>  9 1 8 2 7 [4721938405]"), "DSRYO\r");
  EXPECT_EQ(refusal_, "");
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("N0BBS-1>  1 2 3 4 5 [4721938405]"), "");
  EXPECT_EQ(refusal_,
            "*** Password challenge not answered: one was answered on this connection already");
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("Password: 6 7 8 9 10"), "HOUSE\r");
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("Password: 11 1 2 3 4"), "");
  EXPECT_EQ(refusal_,
            "*** Password challenge not answered: 2 were answered on this connection already");
  app_.UiLanguage = core::kItalian;
  EXPECT_EQ(Answer("Password: 11"), "");
  EXPECT_EQ(refusal_,
            "*** Richiesta password senza risposta: gia' date 2 risposte su questa connessione");

  Reconnect();
  EXPECT_EQ(Answer("Password: 11"), "7\r");
  app_.PwdReplyCount = 0;
  EXPECT_EQ(Answer("N0BBS-1>  1 [4721938405]"), "S\r");
}

// FBB 7's sysop challenge: positions, then a bracketed number.
TEST_F(ResponderTest, PosLineAnswersBracketedChallengesByPosition) {
  const std::string row = "N0BBS-1>  2 3 5 1 4 [4721938405]";
  WriteFile("FBB.PWD", "N0BBS-1>\r\nabcdef\r\n1\r\n0\r\npos\r\n");
  WriteFile("OLD.PWD", "N0BBS-1>\r\nabcdef\r\n1\r\n0\r\n");
  Load({"FBB"});
  EXPECT_EQ(Answer(row), "bcead\r");
  Load({"OLD"});
  EXPECT_EQ(Answer(row), core::Md2HexDigest("4721938405abcdef") + "\r");
}

TEST(BuildPasswordReplyTest, PositionsTable) {
  core::PasswordRecord r{"Pass", "ABCDE", 1, 0, false};
  struct Case {
    const char* line;
    const char* reply;  // nullptr: no reply
  } cases[] = {
      {"Pass: 1 2", "AB"},
      {"Pass:   5    1  ", "EA"},  // several blanks add nothing
      {"Pass: 0 6 99 2", "B"},     // 0 and beyond the password add nothing
      {"Pass#3 4", "CD"},          // the separator may be any character
      {"Pass", ""},
      {"Pass: 2abc 1", "BA"},  // leading digits count
      {"pass: 1", nullptr},    // case matters
      {"> Pass: 1", nullptr},  // the request text must begin the line
      {"Pass: 1 2 3 4 5 1", "ABCDEA"},
      {"Pass: 1 2 3 4 5 6", "ABCDE"},  // 6 is beyond the password: five positions
  };
  for (const auto& c : cases) {
    const auto reply = core::BuildPasswordReply(r, c.line, 1);
    if (!c.reply) {
      EXPECT_FALSE(reply) << c.line;
      continue;
    }
    ASSERT_TRUE(reply) << c.line;
    EXPECT_FALSE(reply->digest);
    EXPECT_EQ(reply->text, c.reply) << c.line;
  }
  r.positions_only = true;
  EXPECT_EQ(core::BuildPasswordReply(r, "Pass> 1 2 [3 4]", 1)->text, "AB");
  EXPECT_FALSE(core::BuildPasswordReply(r, "Pass: 1", 2));  // beyond the count
  r.password = "ABCDEF";
  EXPECT_FALSE(core::BuildPasswordReply(r, "Pass: 1 2 3 4 5 6", 1));  // six positions
  EXPECT_FALSE(core::BuildPasswordReply({"", "ABC", 1, 0, false}, "Pass: 1", 1));
}

TEST(SendPasswordReplyTest, WritesInOrderAndStopsAtAFailedWrite) {
  std::vector<std::string> writes;
  int fail_at = -1;  // the write, counted from 0, that fails
  auto send = [&](const char* how) {
    return [&, how](std::string_view bytes) {
      writes.push_back(how + std::string(bytes));
      return static_cast<int>(writes.size()) - 1 != fail_at;
    };
  };
  EXPECT_TRUE(core::SendPasswordReply({false, "ab", 2}, send("line:"), send("text:")));
  EXPECT_EQ(writes, (std::vector<std::string>{"text:ab\r", "text:\r", "text:\r"}));
  writes.clear();
  EXPECT_TRUE(core::SendPasswordReply({true, "0f", 0}, send("line:"), send("text:")));
  EXPECT_EQ(writes, std::vector<std::string>{"line:0f"});
  writes.clear();
  fail_at = 1;
  EXPECT_FALSE(core::SendPasswordReply({false, "ab", 3}, send("line:"), send("text:")));
  EXPECT_EQ(writes.size(), 2u);
}

// Reloading gives each slot what its file holds now: a slot set to NOPWD
// or whose file is gone answers nothing, and the slots after it still load.
TEST_F(ResponderTest, ReloadingEmptiesNopwdSlotsAndSlotsWhoseFileIsGone) {
  WriteFile("A.PWD", "RA\r\npa\r\n1\r\n0\r\n");
  WriteFile("B.PWD", "RB\r\npb\r\n1\r\n0\r\n");
  WriteFile("C.PWD", "RC\r\npc\r\n1\r\n0\r\n");
  Load({"A", "B", "NOPWD", "C"});
  EXPECT_EQ(app_.PwdRecord[4][0], "RC");
  EXPECT_EQ(Answer("RC: 1"), "p\r");

  std::remove("A.PWD");
  WriteFile("B.PWD", "RB2\r\npb\r\n1\r\n0\r\n");
  Load({"A", "B", "NOPWD", "NOPWD"});
  EXPECT_EQ(app_.PwdFileName[1], "A       ");
  EXPECT_TRUE(app_.PwdRecord[1].empty());
  EXPECT_EQ(app_.PwdRecord[2][0], "RB2");
  EXPECT_TRUE(app_.PwdRecord[4].empty());
  for (const char* row : {"RA: 1", "RC: 1"}) {
    Reconnect();
    EXPECT_EQ(Answer(row), "") << row;
  }
  Reconnect();
  EXPECT_EQ(Answer("RB2: 2"), "b\r");
}

TEST_F(ResponderTest, ShortLine19LeavesTheMissingSlotsEmpty) {
  WriteFile("A.PWD", "RA\r\npa\r\n1\r\n0\r\n");
  app_.settings[19] = "A";
  core::LoadPasswordFiles(app_);
  EXPECT_EQ(app_.PwdFileName[1], "A");
  EXPECT_EQ(app_.PwdFileName[2], "");
  EXPECT_EQ(Answer("RA: 2"), "a\r");
}

TEST_F(ResponderTest, BadFilesGiveDefinedRecords) {
  const std::string huge(100000, 'x');
  WriteFile("SHORT.PWD", "Short\r\nabc");                       // no counts: no numeric answer
  WriteFile("EMPTY.PWD", "");                                   // no request text: never matches
  WriteFile("WORDS.PWD", "Words\nabc\nmany\nsome\n");           // non-numeric counts are 0
  WriteFile("CR.PWD", "Cr\rabc\r1\r1e9\r");                     // CR line ends, RETURNs capped
  WriteFile("HUGE.PWD", "Huge\r\n" + huge + "\r\n1\r\n0\r\n");  // a huge line is cut
  Load({"SHORT", "EMPTY", "WORDS", "CR", "HUGE"});

  EXPECT_EQ(app_.PwdRecord[1], (std::vector<std::string>{"Short", "abc"}));
  EXPECT_EQ(Answer("Short: 1"), "");
  EXPECT_EQ(Answer("Short [0123456789]"), core::Md2HexDigest("0123456789abc") + "\r");
  EXPECT_TRUE(app_.PwdRecord[2].empty());
  EXPECT_EQ(Answer(""), "");
  EXPECT_EQ(Answer("Words: 1"), "");
  app_.PwdReplyCount = 0;  // the count is one for all records
  EXPECT_EQ(Answer("Cr: 2"), "b\r" + std::string(core::kMaxExtraReturns, '\r'));
  EXPECT_EQ(app_.PwdRecord[5][1].size(), core::kMaxPasswordLine);
  EXPECT_EQ(app_.PwdRecord[5][2], "1");
  app_.PwdReplyCount = 0;
  Reconnect();
  EXPECT_EQ(Answer("Huge: 4096 4097"), "x\r");
}

}  // namespace
