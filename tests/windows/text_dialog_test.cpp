/*
 * Exercises the dialog that sends either one line of a list or a whole file from disk. Open starts
 * the terminal, loads the dialog and marks how much was already sent, and Sent returns what came
 * after the mark. Choose picks a file through the directory view, which leaves its path in
 * app_.SendTextPath. The send button then hands the file to the terminal, which sends it line by
 * line while SendTextState is 1. Time has to pass for that, so the file tests turn the loop with
 * RunFor or with short waits.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "terminal_fixture.h"
#include "ui/file_lists.h"

namespace window_tests {
namespace {

constexpr const char* kForm = "SkText";

class TextDialogTest : public TerminalTest {
 protected:
  // The terminal up on a working port, then the dialog.
  void Open() {
    // The qualified name is needed: this method hides the one of the base class and would
    // otherwise call itself without end.
    TerminalTest::Open();
    ui_.Reload(kForm);
    sent_before_ = ports_->sent.size();
  }
  // The mark must not lie beyond the end of ports_->sent, or substr throws. This holds as long as
  // the collected output only grows.
  std::string Sent() const { return ports_->sent.substr(sent_before_); }
  // Chooses a file of the current directory through the directory view.
  void Choose(const std::string& name) {
    // A failed ASSERT leaves Choose alone, not the test that called it, which then goes on without
    // a chosen file.
    ASSERT_TRUE(driver_.Click(kForm, "TextDiskCMD"));
    const auto& items = Get<ui::FileList>("Skdir", "DirViewFile").items();
    const auto it = std::find(items.begin(), items.end(), name);
    ASSERT_NE(it, items.end());
    // The row depends on what else lies in the directory, so it comes from the search by name: the
    // third entry gives 2.
    ASSERT_TRUE(driver_.Select("Skdir", "DirViewFile", static_cast<int>(it - items.begin())));
    ASSERT_TRUE(driver_.Click("Skdir", "DirViewCMD"));
  }
  // Lets the loop turn until `seconds` have passed, noting each line the
  // terminal sent with the time it went out.
  struct Line {
    double at;
    std::string bytes;
  };
  std::vector<Line> RunFor(double seconds) {
    std::vector<Line> lines;
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end) {
      const std::size_t before = ports_->sent.size();
      // Taken before the wait, so that a step which lasts longer than asked is still stamped with
      // its beginning.
      const double at = clock_.Now();
      driver_.Wait(0.01);
      // All that goes out in one step makes one entry. Two lines sent together would so show up as
      // a wrong count, not as two lines.
      if (ports_->sent.size() > before) lines.push_back({at, ports_->sent.substr(before)});
    }
    return lines;
  }
  std::size_t sent_before_ = 0;
};

TEST_F(TextDialogTest, TheListHoldsEveryItemOfTheFileCommasSplittingThem) {
  // Three lines give four items: a comma or a line end closes an item, blanks before it are
  // dropped, and quotes keep a comma inside. The file name is in capitals here and in small
  // letters in other tests; both must be found.
  testing_support::WriteFile("SKYDRIFT.TXT",
                             "CQ CQ de IK0XYZ, QRV\r\n   73 to all\r\n\"a, b\"\r\n");
  Open();
  EXPECT_EQ(Get<ui::ListBox>(kForm, "TextList").items(),
            (std::vector<std::string>{"CQ CQ de IK0XYZ", "QRV", "73 to all", "a, b"}));
  EXPECT_EQ(Get<ui::ListBox>(kForm, "TextList").list_index(), 0);
  ASSERT_TRUE(driver_.Select(kForm, "TextList", 2));
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  EXPECT_EQ(Sent(), "73 to all\r");
  EXPECT_FALSE(driver_.Visible(kForm));
  // A double click sends as well.
  ui_.Reload(kForm);
  // No row is selected after the reload, so the double click sends row 0, the one chosen on
  // loading.
  ASSERT_TRUE(driver_.DblClick(kForm, "TextList"));
  EXPECT_EQ(Sent(), "73 to all\rCQ CQ de IK0XYZ\r");
}

TEST_F(TextDialogTest, NothingToSendKeepsTheDialogUpAndSaysSo) {
  Open();  // no skydrift.txt: an empty list
  EXPECT_EQ(Get<ui::ListBox>(kForm, "TextList").list_count(), 0);
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(driver_.Visible(kForm));
  EXPECT_EQ(driver_.Caption(kForm, "TextStatusLab"), "No text selected");
  EXPECT_EQ(ui_.beeps(), 1);
}

TEST_F(TextDialogTest, AFileGoesOutOneLinePerTickEachFollowedByASecond) {
  // Holds a comma, which splits items of the list but must not split a line of a file, an empty
  // line, and a last line that ends in LF alone.
  testing_support::WriteFile("beacon.txt", "first, with comma\r\n\r\nthird\n");
  Open();
  Choose("beacon.txt");
  EXPECT_EQ(driver_.Caption(kForm, "TextDiskCMD"),
            std::filesystem::current_path().string() + "/beacon.txt");
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  EXPECT_FALSE(driver_.Visible(kForm));
  EXPECT_EQ(app_.SendTextState, 1);
  EXPECT_EQ(Get<ui::Timer>("Skterm", "TxTextTimer").interval, 10);
  // Three lines a second apart fit into five seconds, with time left for the end of the file to be
  // noticed and the state cleared.
  const auto lines = RunFor(5);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].bytes, "first, with comma\r");
  EXPECT_EQ(lines[1].bytes, "\r");  // an empty line is a lone CR
  EXPECT_EQ(lines[2].bytes, "third\r");
  // Three lines have two gaps, hence the start at 1. The upper bound leaves 0.1 s for the timer's
  // tick and the 0.01 s steps of RunFor.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_GE(lines[i].at - lines[i - 1].at, 1.0);
    EXPECT_LT(lines[i].at - lines[i - 1].at, 1.1);
  }
  EXPECT_EQ(app_.SendTextState, 0);
  // The path has to go as well as the state: with it left in place, the next send would take the
  // file again instead of the list line.
  EXPECT_EQ(app_.SendTextPath, "");
  EXPECT_FALSE(driver_.Visible("Skterm", "AbortSendText"));
  EXPECT_EQ(Get<ui::Timer>("Skterm", "TxTextTimer").interval, 0);
  // The next Send now sends a list line again.
  testing_support::WriteFile("skydrift.txt", "QRT\r\n");
  ui_.Reload(kForm);
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  // Sent still holds the lines of the file, so just the tail is compared: QRT and its CR make four
  // characters.
  EXPECT_EQ(Sent().substr(Sent().size() - 4), "QRT\r");
}

TEST_F(TextDialogTest, TheTerminalKeepsReceivingBetweenTwoLines) {
  testing_support::WriteFile("beacon.txt", "one\r\ntwo\r\n");
  Open();
  Choose("beacon.txt");
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  while (Sent().empty()) driver_.Wait(0.01);
  // Arrives after the first line and before the second. The loop below ends as soon as more is
  // sent, so the text must have been shown by then and not after the whole file.
  ports_->incoming.append("QSL de IK0XYZ\r\n");
  while (Sent() == "one\r") driver_.Wait(0.01);
  EXPECT_EQ(Sent(), "one\rtwo\r");
  EXPECT_EQ(Row(16), "QSL de IK0XYZ");
}

TEST_F(TextDialogTest, AFilePickedInTheTerminalsDirectoryViewIsSentByTheNextSendNow) {
  testing_support::WriteFile("beacon.txt", "from dir\r\n");
  // The base version leaves the dialog unloaded, because here the file is picked first, from the
  // terminal's own directory view.
  TerminalTest::Open();
  ASSERT_TRUE(driver_.Click("Skterm", "DirLabel"));
  ASSERT_TRUE(driver_.Select("Skdir", "DirViewFile", 0));
  ASSERT_TRUE(driver_.Click("Skdir", "DirViewCMD"));
  ASSERT_TRUE(driver_.Click("Skterm", "SendLabel"));
  // The choice shows where "Send now" is pressed.
  EXPECT_EQ(driver_.Caption(kForm, "TextDiskCMD"),
            std::filesystem::current_path().string() + "/beacon.txt");
  // The base Open sets no mark. Left at 0, Sent would also return what went out at the start.
  sent_before_ = ports_->sent.size();
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  RunFor(2);
  EXPECT_EQ(Sent(), "from dir\r");
  // Sent, it is no longer chosen.
  ui_.Reload(kForm);
  EXPECT_EQ(driver_.Caption(kForm, "TextDiskCMD"), "Select FILE to send from DISK");
}

// "Send now" while a file goes out is refused with the reason: the file goes
// on to its end, and the next file is sent whole.
TEST_F(TextDialogTest, SendNowDuringASendIsRefusedAndTheNextSendWorks) {
  testing_support::WriteFile("skydrift.txt", "CQ\r\n");
  testing_support::WriteFile("one.txt", "a\r\nb\r\nc\r\n");
  testing_support::WriteFile("two.txt", "x\r\ny\r\n");
  Open();
  Choose("one.txt");
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  while (Sent().empty()) driver_.Wait(0.01);
  // The first round presses send with the choice as it stands, the second after OK in the
  // directory view without a pick. Both must be refused alike.
  for (const bool list_line : {false, true}) {
    ui_.Reload(kForm);
    if (list_line) {
      ASSERT_TRUE(driver_.Click(kForm, "TextDiskCMD"));
      ASSERT_TRUE(driver_.Click("Skdir", "DirViewCMD"));  // no file: a list line
    }
    // Counted anew in each round, so that the beep of the first does not add to the second.
    const int beeps = ui_.beeps();
    ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
    EXPECT_TRUE(driver_.Visible(kForm));
    EXPECT_EQ(driver_.Caption(kForm, "TextStatusLab"), "A file is being sent: ABORT it first");
    EXPECT_EQ(ui_.beeps(), beeps + 1);
    ASSERT_TRUE(driver_.Click(kForm, "TextQuitCMD"));
  }
  RunFor(4);
  // Each line once and in order: the refused presses neither restarted the file nor cut it short.
  EXPECT_EQ(Sent(), "a\rb\rc\r");
  EXPECT_EQ(app_.SendTextState, 0);
  ui_.Reload(kForm);
  Choose("two.txt");
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  RunFor(3);
  EXPECT_EQ(Sent(), "a\rb\rc\rx\ry\r");
}

TEST_F(TextDialogTest, AbortAfterTheFirstLineSendsNoMore) {
  testing_support::WriteFile("beacon.txt", "one\r\ntwo\r\nthree\r\n");
  Open();
  Choose("beacon.txt");
  ASSERT_TRUE(driver_.AccessKey(kForm, 'S'));
  while (Sent().empty()) driver_.Wait(0.01);
  EXPECT_EQ(Sent(), "one\r");
  ASSERT_TRUE(driver_.Visible("Skterm", "AbortSendText"));
  EXPECT_EQ(driver_.Caption("Skterm", "AbortSendText"), "ABORT Send Text File");
  ASSERT_TRUE(driver_.Click("Skterm", "AbortSendText"));
  EXPECT_FALSE(driver_.Visible("Skterm", "AbortSendText"));
  EXPECT_EQ(app_.SendTextState, 0);
  EXPECT_EQ(app_.SendTextPath, "");
  EXPECT_FALSE(Enabled("Skterm", "TxTextTimer"));
  // Long enough for the two remaining lines at one a second, so unchanged output means the send
  // has ended and is not just late.
  RunFor(5);
  EXPECT_EQ(Sent(), "one\r");
}

TEST_F(TextDialogTest, AFileThatCannotBeOpenedBringsTheDialogBackWithTheReason) {
  testing_support::WriteFile("gone.txt", "x\r\n");
  Open();
  Choose("gone.txt");
  // Removed after it was chosen, so the choice itself succeeds and the failure comes when the file
  // is to be sent.
  std::filesystem::remove("gone.txt");
  // Copied now, since the failure clears SendTextPath and the expected message still needs it.
  const std::string path = app_.SendTextPath;
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  RunFor(1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(app_.SendTextState, 0);
  EXPECT_EQ(app_.SendTextPath, "");
  EXPECT_FALSE(driver_.Visible("Skterm", "AbortSendText"));
  ASSERT_TRUE(driver_.Visible(kForm));
  EXPECT_EQ(driver_.Caption(kForm, "TextStatusLab"),
            "Cannot open " + path + ": No such file or directory");
  EXPECT_EQ(driver_.Caption(kForm, "TextDiskCMD"), "Select FILE to send from DISK");
  // A directory (the directory view's OK without a file) is no better.
  ASSERT_TRUE(driver_.Click(kForm, "TextDiskCMD"));
  ASSERT_TRUE(driver_.Click("Skdir", "DirViewCMD"));
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  RunFor(1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(app_.SendTextState, 0);
  EXPECT_TRUE(driver_.Caption(kForm, "TextStatusLab").ends_with(": Is a directory"))
      << driver_.Caption(kForm, "TextStatusLab");
}

TEST_F(TextDialogTest, WithThePortInErrorSendNowOnlyCloses) {
  testing_support::WriteFile("skydrift.txt", "CQ\r\n");
  WriteSettings({{1, "COM2:"}});
  StartTerminal();
  ui_.Reload(kForm);
  // Measured around the click, because this test starts without Open and sent_before_ is still 0.
  const std::size_t before = ports_->sent.size();
  ASSERT_TRUE(driver_.Click(kForm, "TextCallCMD"));
  EXPECT_FALSE(driver_.Visible(kForm));
  EXPECT_EQ(ports_->sent.size(), before);
}

TEST_F(TextDialogTest, ItalianCaptions) {
  WriteSettings({{16, "ITA"}});
  Open();
  EXPECT_EQ(driver_.Caption(kForm, "TextCallCMD"), "Invia");
  EXPECT_EQ(driver_.Caption(kForm, "TextDiskCMD"), "Selezione FILE da INVIARE");
  EXPECT_EQ(driver_.Caption(kForm, "TextQuitCMD"), "Esce");
  // The access key follows the Italian caption: E for Esce.
  ASSERT_TRUE(driver_.AccessKey(kForm, 'E'));
  EXPECT_FALSE(driver_.Visible(kForm));
}

}  // namespace
}  // namespace window_tests
