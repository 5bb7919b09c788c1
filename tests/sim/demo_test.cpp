// The demo files under sim/demo fit the built-in world: the terminal's
// settings pick the SIM: device and the start-up file, the start-up commands
// are all known to the TNC, every connect path reaches its last station, and
// the password file answers the BBS.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/md2.h"
#include "sim_client.h"
#include "support/temp_dir.h"

namespace sim_test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(__FILE__).parent_path().parent_path().parent_path() / "sim/demo";

// The lines of a demo file, each checked to end with CR LF.
std::vector<std::string> Lines(const std::string& name) {
  const std::string text = testing_support::ReadFile((kDemo / name).string());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << name << " has a line without CR LF at the end";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (const std::string& line : lines)
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << name << ": " << line;
  return lines;
}

TEST(Demo, SettingsSelectTheSimDeviceTheStartupFileAndThePasswordFile) {
  const auto lines = Lines("SKYDRIFT.SET");
  ASSERT_EQ(lines.size(), 30u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    EXPECT_TRUE(lines[i].starts_with(std::string(3 - number.size(), '0') + number + "."))
        << lines[i];
  }
  EXPECT_EQ(lines[0], "001.SIM:");
  EXPECT_EQ(lines[12], "013.INI");
  EXPECT_EQ(lines[16], "017.INI");
  EXPECT_EQ(lines[18].size(), 94u);
  const std::string first = lines[18].substr(4, 8);
  EXPECT_EQ(lines[18][12], '*');
  EXPECT_EQ(first, "N0BBS   ");
  EXPECT_TRUE(fs::exists(kDemo / "N0BBS.PWD"));
}

TEST(Demo, StartupCommandsAreAcceptedByTheTnc) {
  testing_support::TempDir dir;
  SimClient client({}, sim::BuiltinWorldText());
  for (const std::string& line : Lines("SKYDRIFT.INI")) {
    EXPECT_EQ(line.find(','), std::string::npos) << "a comma would split " << line;
    client.Type(line);
    client.Run(0.2);
  }
  client.Run(1);
  const std::string answers = client.Take();
  EXPECT_EQ(answers.find('?'), std::string::npos) << answers;
  client.Type("newmode");
  client.Type("8bitconv");
  client.Type("echo");
  client.Type("autolf");
  client.Run(1);
  EXPECT_EQ(client.Take(),
            "newmode\r\nNEWMODE ON\r\ncmd:8bitconv\r\n8BITCONV ON\r\ncmd:echo\r\nECHO ON\r\n"
            "cmd:autolf\r\nAUTOLF ON\r\ncmd:");
}

// Each path as the terminal calls it: "C" and the first hop, and each further
// hop once "CONNECTED TO" has come.
TEST(Demo, EveryConnectPathReachesItsLastStation) {
  testing_support::TempDir dir;
  for (const std::string& path : Lines("skydrift.con")) {
    SimClient client({}, sim::BuiltinWorldText());
    std::stringstream hops(path);
    std::string hop;
    std::string last;
    while (std::getline(hops, hop, '/')) {
      client.Take();
      client.Type("C " + hop);
      last = hop.substr(0, hop.find(' '));
      // "*** CONNECTED to CALL" from the TNC, "Connected to CALL" from a node.
      const bool reached = client.RunUntil(" to " + last + "\r", 30);
      const bool busy_or_gone = last == "N0BUSY" || last == "N0GONE";
      EXPECT_EQ(reached, !busy_or_gone) << path << ": " << client.received;
    }
  }
}

TEST(Demo, PasswordFileAnswersTheBbsChallenge) {
  testing_support::TempDir dir;
  const auto pwd = Lines("N0BBS.PWD");
  ASSERT_EQ(pwd.size(), 4u);
  EXPECT_EQ(pwd[2], "1");
  SimClient client({}, sim::BuiltinWorldText());
  client.Type("C N0BBS-1");
  ASSERT_TRUE(client.RunUntil(pwd[0] + " [", 20)) << client.received;
  client.Run(2);
  const std::string text = client.Take();
  // The challenge row starts with the request text, as the responder needs.
  const auto row = text.find("\r\n" + pwd[0]);
  ASSERT_NE(row, std::string::npos) << text;
  const std::string challenge = text.substr(text.find('[', row) + 1, 10);
  client.Type(core::Md2HexDigest(challenge + pwd[1]));
  EXPECT_TRUE(client.RunUntil("BBS (H for help) >\r\n", 20)) << client.received;
}

TEST(Demo, HelpAndPreparedTextsAreDosTextFiles) {
  const auto help = Lines("skydrift.hlp");
  EXPECT_GT(help.size(), 50u);
  // The help window at 80x25 shows 73 columns of a line; a longer line is cut off.
  for (const std::string& line : help) EXPECT_LE(line.size(), 73u) << line;
  for (const std::string& line : Lines("skydrift.txt"))
    EXPECT_EQ(line.find(','), std::string::npos) << "a comma would split " << line;
}

}  // namespace
}  // namespace sim_test
