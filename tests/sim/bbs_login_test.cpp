// Banner, password challenges at login and after SYS.
#include <regex>
#include <set>

#include "bbs_fixture.h"
#include "core/md2.h"
#include "core/text.h"
#include "sim/bbs/md5.h"

namespace bbs_test {
namespace {

// Mixed case lets the tests tell whether an answer is compared with regard to case, and it holds
// no "#", which serves as a sure mismatch.
const std::string kPassword = "Secret7password0123456789abcdefghijXYZ";  // 38 characters

// The numbers of a challenge line, in order, up to a "[".
std::vector<int> Positions(const std::string& line) {
  std::vector<int> out;
  // Cutting at the bracket keeps the ten digits of an FBB7 challenge from being read as a
  // position. Without a bracket find gives npos and the whole line is used.
  const std::string numbers = line.substr(0, line.find('['));
  // A number must stand between blanks or line ends, so the digits in "N0BBS-1>" don't count. The
  // blank after it is only looked at, not consumed: it is needed to start the next match, and
  // without that " 3 17 22" would lose the 17. A closing CR counts as a blank too.
  std::regex number(R"((?:^|\s)(\d+)(?=\s|$))");
  for (std::sregex_iterator it(numbers.begin(), numbers.end(), number), end; it != end; ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

// The line must hold a bracketed part, so this is for MD2 and FBB7 challenges, not for plain
// positions.
std::string Bracketed(const std::string& line) {
  const auto open = line.find('[');
  return line.substr(open + 1, line.find(']') - open - 1);
}

// Positions count from 1: 1 gives "S" and 38 gives "Z". With at(), a position outside the password
// throws instead of reading past its end.
std::string CharactersAt(const std::vector<int>& positions) {
  std::string out;
  for (int p : positions) out += kPassword.at(static_cast<std::size_t>(p) - 1);
  return out;
}

class LoginTest : public BbsTest {
 protected:
  LoginTest() { options.password = kPassword; }
  // Connects and returns the challenge line (without CR).
  std::string ConnectForChallenge(sim::ChallengeKind kind) {
    // The kind has to be set before Connect(), which builds the station from the options.
    options.challenge = kind;
    Connect();
    const std::string banner = Take();
    const std::string head = "[FBB-7.0.12-AB1FHMRX$]\rHello AB1CDE, welcome to N0BBS-1 BBS.\r";
    EXPECT_TRUE(banner.starts_with(head)) << banner;
    EXPECT_TRUE(banner.ends_with("\r"));
    // The prompt holds a ">", so finding none after the greeting shows that it was held back. An
    // FBB7 line has one of its own, right after the seven characters of "N0BBS-1".
    EXPECT_EQ(banner.find('>', head.size()), kind == sim::ChallengeKind::kFbb7
                                                 ? head.size() + 7
                                                 : std::string::npos);  // no prompt yet
    // Drops the greeting and the final CR, leaving a line that can be matched whole.
    return banner.substr(head.size(), banner.size() - head.size() - 1);
  }
};

// The fixture has set a password, but that alone brings no challenge: the kind must be chosen as
// well.
TEST_F(LoginTest, WithoutChallengeTheBannerEndsInThePrompt) {
  Connect();
  EXPECT_EQ(Take(), "[FBB-7.0.12-AB1FHMRX$]\rHello AB1CDE, welcome to N0BBS-1 BBS.\r" + kPrompt);
}

TEST_F(LoginTest, ChallengeLinesHaveTheirShape) {
  struct Case {
    sim::ChallengeKind kind;
    const char* pattern;
  } cases[] = {
      {sim::ChallengeKind::kPositions, R"(Password:( \d+){5})"},
      {sim::ChallengeKind::kMd2, R"(Password: \[[A-Za-z0-9]{10}\])"},
      {sim::ChallengeKind::kFbb7, R"(N0BBS-1> ( \d+){5} \[\d{10}\])"},
  };
  for (const auto& c : cases) {
    const std::string line = ConnectForChallenge(c.kind);
    EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
    // An MD2 line has no positions to check. For the others a set of size 5 proves that no
    // position is asked twice.
    if (c.kind != sim::ChallengeKind::kMd2) {
      const auto positions = Positions(line);
      EXPECT_EQ(std::set<int>(positions.begin(), positions.end()).size(), 5u) << line;
      for (int p : positions) EXPECT_TRUE(p >= 1 && p <= int(kPassword.size())) << line;
    }
  }
}

// The answer a station that knows the password gives, and a wrong one.
TEST_F(LoginTest, RightAnswersGetThePromptWrongOnesAreHungUp) {
  using Answer = std::string (*)(const std::string&);
  // The kinds differ in strictness. Positions wants exactly the characters asked for, in either
  // case, and refuses the whole password. FBB7 accepts them with more text after them, and the
  // whole password too. MD2 wants the digest of the bracketed text followed by the password, so a
  // digest of the bracketed text alone fails.
  struct Case {
    const char* what;
    sim::ChallengeKind kind;
    Answer answer;
    bool right;
  } cases[] = {
      {"positions", sim::ChallengeKind::kPositions,
       [](const std::string& l) { return CharactersAt(Positions(l)); }, true},
      {"positions in lower case", sim::ChallengeKind::kPositions,
       [](const std::string& l) {
         // Folding the right characters to lower case must not spoil the answer, though the
         // password has capitals.
         std::string a = CharactersAt(Positions(l));
         for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
         return a;
       },
       true},
      {"positions, one character wrong", sim::ChallengeKind::kPositions,
       [](const std::string& l) { return CharactersAt(Positions(l)).substr(1) + "#"; }, false},
      {"positions, the whole password", sim::ChallengeKind::kPositions,
       [](const std::string&) { return kPassword; }, false},
      {"md2", sim::ChallengeKind::kMd2,
       [](const std::string& l) { return core::Md2HexDigest(Bracketed(l) + kPassword); }, true},
      {"md2 in upper-case hex", sim::ChallengeKind::kMd2,
       [](const std::string& l) {
         // The digest, unlike the characters, is compared with regard to case: the same digits in
         // capitals are refused.
         return core::ToUpper(core::Md2HexDigest(Bracketed(l) + kPassword));
       },
       false},
      {"md2 of the characters alone", sim::ChallengeKind::kMd2,
       [](const std::string& l) { return core::Md2HexDigest(Bracketed(l)); }, false},
      {"fbb7 characters", sim::ChallengeKind::kFbb7,
       [](const std::string& l) { return CharactersAt(Positions(l)); }, true},
      {"fbb7 characters with more after them", sim::ChallengeKind::kFbb7,
       [](const std::string& l) { return CharactersAt(Positions(l)) + "qwerty"; }, true},
      {"fbb7 whole password", sim::ChallengeKind::kFbb7,
       [](const std::string&) { return kPassword; }, true},
      {"fbb7 md5 (refused unless allowed)", sim::ChallengeKind::kFbb7,
       [](const std::string& l) { return sim::Md5HexDigest(Bracketed(l) + kPassword); }, false},
      {"fbb7 md2", sim::ChallengeKind::kFbb7,
       [](const std::string& l) { return core::Md2HexDigest(Bracketed(l) + kPassword); }, false},
      {"fbb7 characters in the wrong order", sim::ChallengeKind::kFbb7,
       [](const std::string& l) {
         // The same five characters with the first two exchanged: the order of the challenge is
         // part of the answer.
         auto p = Positions(l);
         std::swap(p[0], p[1]);
         return CharactersAt(p);
       },
       false},
  };
  for (const auto& c : cases) {
    // Resets the disconnect count, which would otherwise carry over from a refused case to the
    // next.
    link = RecordingLink();
    const std::string line = ConnectForChallenge(c.kind);
    Type(c.answer(line));
    // Gives anything the BBS schedules after the answer, such as hanging up, a second of virtual
    // time to happen before the checks.
    Run(1);
    if (c.right) {
      EXPECT_EQ(Take(), kPrompt) << c.what;
      EXPECT_EQ(link.disconnects, 0) << c.what;
    } else {
      EXPECT_EQ(Take(), "Wrong password.\r") << c.what;
      EXPECT_EQ(link.disconnects, 1) << c.what;
    }
  }
}

// The digest is the one refused in the table above; the option alone makes it valid.
TEST_F(LoginTest, Fbb7TakesMd5WhenAllowed) {
  options.fbb7_accept_md5 = true;
  const std::string line = ConnectForChallenge(sim::ChallengeKind::kFbb7);
  Type(sim::Md5HexDigest(Bracketed(line) + kPassword));
  Run(1);
  EXPECT_EQ(Take(), kPrompt);
  EXPECT_EQ(link.disconnects, 0);
}

TEST_F(LoginTest, StrayReturnsAreNoAnswerAndRoundsFollowEachOther) {
  options.challenge_rounds = 2;
  const std::string first = ConnectForChallenge(sim::ChallengeKind::kPositions);
  // Empty lines must not use up the challenge or count as a wrong answer, or the right answer
  // below would come too late.
  Feed("\r\n\r");
  EXPECT_EQ(Take(), "");
  Type(CharactersAt(Positions(first)));
  // The second round sends a bare challenge line, without the greeting and before any prompt.
  // Take() leaves its CR on, hence the \r in the pattern.
  const std::string second = Take();
  ASSERT_TRUE(std::regex_match(second, std::regex(R"(Password:( \d+){5}\r)"))) << second;
  Type(CharactersAt(Positions(second)));
  EXPECT_EQ(Take(), kPrompt);
}

TEST_F(LoginTest, SysAsksAsFbb7DoesAndOnlyReportsTheOutcome) {
  options.challenge_on = sim::ChallengeOn::kSys;
  options.challenge = sim::ChallengeKind::kFbb7;
  // Login() expects the prompt at once, which holds here because the challenge waits for SYS.
  Login();
  // A wrong answer shows only by the missing "Ok": no "Wrong password." and no hang-up. The right
  // answer goes first, so the second pass also shows that one success doesn't spare the next SYS
  // its challenge.
  for (bool right : {true, false}) {
    Type("sys");
    const std::string line = Take();
    ASSERT_TRUE(std::regex_match(line, std::regex(R"(N0BBS-1> ( \d+){5} \[\d{10}\]\r)"))) << line;
    Type(right ? CharactersAt(Positions(line)) : "WRONG");
    EXPECT_EQ(Take(), right ? "Ok\r" + kPrompt : kPrompt);
  }
  EXPECT_EQ(link.disconnects, 0);
}

TEST_F(LoginTest, EachConnectionGetsItsOwnChallenge) {
  options.challenge = sim::ChallengeKind::kMd2;
  // One factory serves all three sessions, so the challenge must be drawn per session and not once
  // per factory.
  auto factory = sim::MakeBbsFactory(options);
  std::set<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    // Declared before the session, so that it outlives the session it was lent to.
    RecordingLink own;
    auto session = factory();
    session->OnConnected(own, "AB1CDE");
    lines.insert(own.segments.back());
  }
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace bbs_test
