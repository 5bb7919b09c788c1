// The job window: what GO takes from the entries and what it refuses, and
// the window in Italian.
#include <map>

#include "autodownload/job_fixture.h"
#include "core/text.h"

namespace job_test {
namespace {

constexpr const char* kForm = core::kDownloadJobWindow;

struct Refusal {
  const char* name;
  const char* path;
  const char* remote;
  const char* local;
  const char* start;
  const char* field;  // where the focus goes
  const char* tries = "";
  const char* interval = "";
};

class GoRefusalTest : public JobTest, public ::testing::WithParamInterface<Refusal> {};

// A refused entry beeps, puts the focus on its field and starts nothing.
TEST_P(GoRefusalTest, BeepsAndFocusesTheField) {
  const Refusal& r = GetParam();
  OpenForm();
  const int beeps = ui_.beeps();
  Go(r.path, r.remote, r.local, r.tries, r.start, r.interval);
  EXPECT_EQ(ui_.beeps(), beeps + 1);
  EXPECT_EQ(State(), autodownload::state::kIdle);
  ASSERT_NE(ui_.form(kForm).focus(), nullptr);
  EXPECT_EQ(ui_.form(kForm).focus()->name(), r.field);
  EXPECT_TRUE(Form().control("YappGoCMD").enabled());
  // The message names the field, as its heading does.
  const std::map<std::string, std::string> named = {
      {"YappBBS", " Path and BBS to connect: "}, {"YappRem", " Remote files: "},
      {"YappLoc", " No local file for "},        {"YappTent", " Max Tries: "},
      {"YappStart", " Start Time: "},            {"YappInt", " Interval: "}};
  EXPECT_TRUE(driver_.Visible(kForm, "Mlab"));
  EXPECT_TRUE(Message().starts_with(named.at(r.field))) << Message();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, GoRefusalTest,
    ::testing::Values(
        Refusal{"NoPath", "", "A.TXT", "", "", "YappBBS"},
        Refusal{"NoRemoteName", "N0BBS-1", "", "", "", "YappRem"},
        Refusal{"HourOfOneDigit", "N0BBS-1", "A.TXT", "", "7:30", "YappStart"},
        Refusal{"Hour24", "N0BBS-1", "A.TXT", "", "24:00", "YappStart"},
        Refusal{"Minute60", "N0BBS-1", "A.TXT", "", "07:60", "YappStart"},
        Refusal{"RemoteNameEndingInADirectory", "N0BBS-1", "FILES\\", "", "", "YappLoc"},
        Refusal{"LocalNameDotDot", "N0BBS-1", "A.TXT", "..", "", "YappLoc"},
        Refusal{"StartNotANumber", "N0BBS-1", "A.TXT", "", "ab:cd", "YappStart"},
        Refusal{"StartWithMore", "N0BBS-1", "A.TXT", "", "07:30:00", "YappStart"},
        Refusal{"TriesBeyondAnInt", "N0BBS-1", "A.TXT", "", "", "YappTent", "3000000000"},
        Refusal{"TriesNegative", "N0BBS-1", "A.TXT", "", "", "YappTent", "-5"},
        Refusal{"TriesNotANumber", "N0BBS-1", "A.TXT", "", "", "YappTent", "abc"},
        Refusal{"TriesFraction", "N0BBS-1", "A.TXT", "", "", "YappTent", "2.5"},
        Refusal{"IntervalNegative", "N0BBS-1", "A.TXT", "", "", "YappInt", "3", "-1"},
        Refusal{"IntervalNotANumber", "N0BBS-1", "A.TXT", "", "", "YappInt", "3", "10m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobTest, ALocalNameThatNamesNoFileIsRefusedWithAMessage) {
  OpenForm();
  Go("N0BBS-1", "A.TXT\r\nARCHIVE/..", "a.txt");
  EXPECT_EQ(State(), autodownload::state::kIdle);
  EXPECT_EQ(core::TrimRight(Message()),
            " No local file for ARCHIVE/.. / Nessun file locale per ARCHIVE/..");
  EXPECT_EQ(driver_.Text(kForm, "YappLoc"), "a.txt\r\n\r\n");
}

// The window opens the port and sends the start-up file: it is on screen,
// saying so in its title, while the file goes out (seconds on a slow line),
// and the title is back once it has gone.
TEST_F(JobTest, TheTitleSaysWhileTheStartUpFileIsSent) {
  testing_support::WriteFile("SKYDRIFT.INI", "ECHO ON\r\nMYCALL N0SKY\r\n");
  std::vector<std::string> seen;
  clock_.SetPauseHook([this, &seen] {
    const bool shown = driver_.Visible(kForm);
    seen.push_back((shown ? "" : "hidden: ") + driver_.Caption(kForm, "YappLab1"));
  });
  OpenForm(60, true);
  clock_.SetPauseHook({});
  ASSERT_FALSE(seen.empty());
  const std::string blanks(22, ' ');
  for (const auto& s : seen) EXPECT_EQ(s, blanks + "Sending SKYDRIFT.INI to the TNC…");
  EXPECT_EQ(driver_.Caption(kForm, "YappLab1"), blanks + "Automatic YAPP files DOWNLOAD");
  EXPECT_NE(log_->written.find("MYCALL N0SKY\r"), std::string::npos);
}

// The path gives the hops and the BBS; missing local names come from the
// remote ones without their directories; empty counts become their
// defaults; the fields are locked once the job runs.
TEST_F(JobTest, GoSplitsThePathAndTheNames) {
  OpenForm();
  Go("A/B/C", "\\BBS\\DIR\\ONE.TXT\r\nUP/TWO.ZIP\r\nTHREE", "mine.txt", "", "07:30");
  EXPECT_EQ(State(), autodownload::state::kAnnounceTry);
  const auto& job = Job();
  EXPECT_EQ(job.Hops[1], "A");
  EXPECT_EQ(job.Hops[2], "B");
  EXPECT_EQ(job.Hops[3], "");
  EXPECT_EQ(job.TargetBbs, "C");
  EXPECT_EQ(job.FileCount, 3);
  EXPECT_EQ(job.LocalNames[2], "TWO.ZIP");
  EXPECT_EQ(driver_.Text(kForm, "YappLoc"), "mine.txt\r\nTWO.ZIP\r\nTHREE\r\n");
  EXPECT_EQ(driver_.Text(kForm, "YappTent"), " 1");
  EXPECT_EQ(driver_.Text(kForm, "YappInt"), " 0");
  EXPECT_EQ(job.StartHour, 7);
  EXPECT_EQ(job.StartMinute, 30);
  EXPECT_FALSE(Form().control("YappGoCMD").enabled());
  EXPECT_EQ(Status(1).substr(0, 24), " Job start at   08:00:00");

  driver_.Type(kForm, "YappBBS", "X");
  driver_.Replace(kForm, "YappTent", "9");
  driver_.Tick();
  EXPECT_EQ(driver_.Text(kForm, "YappBBS"), "A/B/C");
  EXPECT_EQ(driver_.Text(kForm, "YappTent"), " 1");

  // Opened again, a shorter path calls only its own hops.
  ASSERT_TRUE(driver_.Click(kForm, "YappQuitCMD"));
  OpenForm();
  Go("D/C", "ONE.TXT");
  EXPECT_EQ(Job().Hops[1], "D");
  EXPECT_EQ(Job().Hops[2], "");
}

// Eleven slashes: the first ten separate hops, the rest is the BBS.
TEST_F(JobTest, APathOfMoreThanTenHopsKeepsTheRestAsTheBbs) {
  OpenForm();
  Go("1/2/3/4/5/6/7/8/9/10/11/12", "A.TXT");
  EXPECT_EQ(Job().Hops[10], "10");
  EXPECT_EQ(Job().Hops[11], "");
  EXPECT_EQ(Job().TargetBbs, "11/12");
}

TEST_F(JobTest, TheWindowInItalian) {
  app_.UiLanguage = core::kItalian;
  OpenForm();
  EXPECT_EQ(driver_.Caption(kForm, "YappLab1"),
            std::string(19, ' ') + "SKYDRIFT - DownLoad Automatico di Files");
  EXPECT_EQ(driver_.Caption(kForm, "YappLab3"), " Files sul BBS (percorso\\nome)");
  EXPECT_EQ(driver_.Caption(kForm, "YappLab5"), " Tentativi     Inizio      Intervallo");
  EXPECT_EQ(driver_.Caption(kForm, "YappQuitCMD"), "Esce");
  EXPECT_TRUE(driver_.AccessKey(kForm, 'E'));
  EXPECT_FALSE(ui_.IsLoaded(kForm));
}

// Every field and button is reached with its Alt key.
TEST_F(JobTest, AltKeysReachTheFields) {
  OpenForm();
  const std::pair<char, const char*> keys[] = {
      {'P', "YappBBS"}, {'R', "YappRem"}, {'L', "YappLoc"}, {'M', "YappTent"}};
  for (const auto& [key, field] : keys) {
    ASSERT_TRUE(driver_.AccessKey(kForm, key));
    driver_.Tick();
    EXPECT_EQ(ui_.form(kForm).focus()->name(), field) << key;
  }
  driver_.Replace(kForm, "YappBBS", "N0BBS-1");
  driver_.Replace(kForm, "YappRem", "A.TXT");
  ASSERT_TRUE(driver_.AccessKey(kForm, 'G'));
  driver_.Tick();
  EXPECT_NE(State(), autodownload::state::kIdle);
}

// The transfer panel holds the figures of the file in hand: the block count
// follows the BBS's blocks (250 bytes here, not 256), and the second file's
// shorter numbers stand alone, nothing of the first's beside them.
TEST_F(JobTest, ThePanelShowsTheFiguresOfTheFileInHand) {
  PutBbsFile("LONG.BIN", FileData(3798, 1));
  PutBbsFile("SHORT.BIN", FileData(379, 2));
  OpenForm();
  Go("N0BBS-1", "LONG.BIN\r\nSHORT.BIN");
  const auto left = [this](int row) {
    return core::TrimRight(driver_.PictureRow(kForm, "Stat2", row).substr(0, 19));
  };
  const auto right = [this](int row) {
    return core::TrimRight(driver_.PictureRow(kForm, "Stat2", row).substr(19));
  };
  ASSERT_TRUE(RunUntil([&] { return Job().FileIndex == 2; }, 600)) << Message();
  EXPECT_EQ(left(2), "Blocks  16");
  EXPECT_EQ(right(2), "Blocks Rx  16");
  RunJob(600);
  EXPECT_EQ(left(0), "File  SHORT.BIN");
  EXPECT_EQ(left(1), "Bytes   379");
  EXPECT_EQ(left(2), "Blocks  2");
  EXPECT_EQ(left(3), "Resume  0");
  EXPECT_EQ(right(0), "Bytes Rx   379");
  EXPECT_EQ(right(2), "Blocks Rx  2");
}

}  // namespace
}  // namespace job_test
