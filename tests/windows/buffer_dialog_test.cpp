/*
 * Drives the buffer dialog, which clears, prints or saves the terminal's ring of received lines,
 * and checks the exact bytes that reach a fake printer or a disk file. Tests call Open first,
 * because it resets the ring and fixes the version and clock that Header expects, then Receive to
 * fill slots, then Choose or Save to act. Print jobs collect in the log behind printer_, while a
 * clock hook copies the printer status caption into shown_ during pauses. Both outlive a single
 * table case, so the loops clear the jobs before counting them.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_printer.h"
#include "support/file_size_limit.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

constexpr char kBanner[] = "*** SKYDRIFT [by the SKYDRIFT team] - V9.9\r\n";

class BufferDialogTest : public WindowTest {
 protected:
  BufferDialogTest() {
    // The factory and the fixture share one log through printer_. Its member initializer runs
    // before this body, so it is already set here.
    app_.printer.SetFactory(testing_support::FakePrinter(printer_));
    // What the printer status window shows while the program pauses.
    clock_.SetPauseHook([this] {
      if (ui_.IsLoaded("Skprt") && ui_.form("Skprt").visible())
        shown_.push_back(driver_.Caption("Skprt", "PrtStatus"));
    });
  }

  // The terminal up, its ring as its start leaves it, the clock at 09:05:07
  // and the buffer dialog opened as "Buf" opens it.
  void Open() {
    StartTerminal();
    app_.VersionText = "V9.9";
    app_.LineBuffer.fill(" ");
    // With 18 as the newest slot, the first received line lands in slot 19; the orders expected in
    // the tests are worked out from that start.
    app_.LineBufferPos = 18;
    clock_.AdvanceTo(9 * 3600 + 5 * 60 + 7);
    ui_.Reload("Skbuff");
  }
  // Completed lines as the terminal stores them: each in the slot after the
  // newest, from 180 back to 1.
  void Receive(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (++app_.LineBufferPos > app_.LineBufferLast) app_.LineBufferPos = 1;
      app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)] = line;
    }
  }
  void Choose(int action) { ASSERT_TRUE(driver_.Click("Skbuff", "BufOption", action)); }
  // The banner's version and the time here must agree with what Open sets, or the comparisons of
  // saved and printed text fail.
  static std::string Header(const char* title) {
    return std::string(kBanner) + title + "12-22-2026 - 09:05:07\r\n\r\n";
  }
  static std::string CrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
  std::string Printed() {
    // A non-fatal check, since ASSERT macros need a void function; the test for an empty log then
    // keeps back() from being called on nothing.
    EXPECT_EQ(printer_->printed().size(), 1u);
    return printer_->printed().empty() ? "" : printer_->printed().back();
  }
  // Disk Save through the file-name dialog, with `name` typed when given.
  void Save(int mode, const char* name = nullptr) {
    Choose(2);
    ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
    ASSERT_TRUE(driver_.Visible("Skfile"));
    // Without a name the dialog's current text stands: the default at first, but a previously
    // typed name later, as the dialog stays loaded.
    if (name) {
      ASSERT_TRUE(driver_.Replace("Skfile", "FileNameText", name));
    }
    // Mode 0 appends to an existing file and mode 1 replaces it.
    ASSERT_TRUE(driver_.Click("Skfile", "FileNAmeOPT", mode));
    ASSERT_TRUE(driver_.Click("Skfile", "FileNameOKCMD"));
  }

  std::shared_ptr<testing_support::PrinterLog> printer_ =
      std::make_shared<testing_support::PrinterLog>();
  std::vector<std::string> shown_;
};

std::vector<std::string> Range(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BufferDialogTest, PrintGivesTheHeaderTheLinesOldestFirstAndAFormFeed) {
  struct Case {
    const char* what;
    std::vector<std::string> received;
    const char* slot0;  // the terminal never writes slot 0
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"five lines since the start", Range(1, 5), " ", Range(1, 5)},
      // Lines 1 to 20 went into slots 19 to 38 and were overwritten by 181 to 200.
      {"a wrapped ring", Range(1, 200), " ", Range(21, 200)},
      {"an empty line is a line, one blank a free slot",
       {"a", "", " ", "  ", "b"},
       " ",
       {"a", "", "  ", "b"}},
      // The newest line in slot 8: slots 19 to 180, slot 0, slots 1 to 8.
      {"slot 0 after the last slot", Range(1, 170), "zero",
       Join(Join(Range(1, 162), {"zero"}), Range(163, 170))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_->jobs.clear();
    Open();
    Receive(c.received);
    app_.LineBuffer[0] = c.slot0;
    Choose(1);
    ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
    // The count constructor is needed for the leading NUL, because a "\0" literal would convert to
    // an empty string.
    EXPECT_EQ(Printed(), std::string(1, '\0') + Header("*** Print Buffer Utility - ") +
                             CrLf(c.printed) + "\f\r\n");
    EXPECT_TRUE(driver_.Visible("Skbuff"));         // open until Quit
    EXPECT_EQ(shown_, std::vector<std::string>{});  // no message held the screen
    EXPECT_EQ(driver_.Caption("Skprt", "PrtStatus"), "Printing ..");
    EXPECT_FALSE(driver_.Visible("Skprt"));
    EXPECT_EQ(app_.PrinterFree, 1);
  }
}

TEST_F(BufferDialogTest, ClearFreesEverySlotSoAPrintHoldsOnlyTheHeader) {
  Open();
  Receive(Range(1, 30));
  app_.LineBuffer[0] = "zero";
  ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));  // Clear is selected at load
  for (const auto& slot : app_.LineBuffer) EXPECT_EQ(slot, " ");
  ASSERT_TRUE(driver_.AccessKey("Skbuff", 'P'));
  ASSERT_TRUE(driver_.AccessKey("Skbuff", 'O'));
  EXPECT_EQ(Printed(), std::string(1, '\0') + Header("*** Print Buffer Utility - ") + "\f\r\n");
}

TEST_F(BufferDialogTest, ABusyOrFailingPrinterShowsItsMessageForASecondAndPrintsNothing) {
  struct Case {
    const char* what;
    int printer_free;  // 0: the terminal's echo has the printer
    bool working;
    bool refuses_job;
    std::vector<std::string> shown;
    std::size_t jobs;
  };
  const Case cases[] = {
      {"echo on", 0, true, false, {"Printer BUSY "}, 0},
      {"no printer", 1, false, false, {"Printer ERROR"}, 0},
      // The job reached the printer but was not taken: not shown as printed.
      {"job refused", 1, true, true, {"Printer ERROR"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    Receive({"text"});
    printer_->jobs.clear();
    printer_->working = c.working;
    printer_->refuse_at_finish = c.refuses_job;
    app_.PrinterFree = c.printer_free;
    shown_.clear();
    Choose(1);
    const double before = clock_.Now();
    ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
    // One entry means a single pause with the status window visible; the clock check below shows
    // that it lasted one second.
    EXPECT_EQ(shown_, c.shown);
    EXPECT_DOUBLE_EQ(clock_.Now() - before, 1.0);
    EXPECT_FALSE(driver_.Visible("Skprt"));
    EXPECT_TRUE(printer_->printed().empty());
    EXPECT_EQ(printer_->jobs.size(), c.jobs);
    // In the busy case the flag must stay 0, because the dialog never obtained the printer and has
    // nothing to give back.
    EXPECT_EQ(app_.PrinterFree, c.printer_free);
  }
}

TEST_F(BufferDialogTest, DiskSaveAppendsOrReplacesTheFileFoundInAnyCase) {
  const std::string saved = Header("*** Save Buffer Utility - ") + "one\r\ntwo\r\n";
  Open();
  Receive({"one", "two"});
  Save(0);  // SKYDRIFT.BUF, a new file
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.BUF"), saved);
  EXPECT_TRUE(driver_.Visible("Skbuff"));
  EXPECT_FALSE(driver_.Visible("Skfile"));

  // Leaves just the lower-case file, so the next save has to match SKYDRIFT.BUF without regard to
  // case; on a case-sensitive file system a second file would otherwise appear.
  std::filesystem::rename("SKYDRIFT.BUF", "skydrift.buf");
  testing_support::WriteFile("skydrift.buf", "old\r\n");
  Save(0);
  EXPECT_EQ(testing_support::ReadFile("skydrift.buf"), "old\r\n" + saved);
  Save(1);
  EXPECT_EQ(testing_support::ReadFile("skydrift.buf"), saved);
  EXPECT_FALSE(std::filesystem::exists("SKYDRIFT.BUF"));
}

TEST_F(BufferDialogTest, TheFileNameDialogKeepsItsNameAndChoiceWhileLoaded) {
  Open();
  Receive({"x"});
  Save(1, "other.buf");
  // Reloads the buffer dialog alone; the file-name dialog is merely hidden, so its text and option
  // survive.
  ui_.Reload("Skbuff");
  Choose(2);
  ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
  EXPECT_EQ(driver_.Text("Skfile", "FileNameText"), "other.buf");
  EXPECT_TRUE(ui_.form("Skfile").get<ui::OptionButton>("FileNAmeOPT", 1).value());
  EXPECT_EQ(app_.BufferFileMode, 1);
  ASSERT_TRUE(driver_.Click("Skfile", "FileNameOKCMD"));
  EXPECT_EQ(testing_support::ReadFile("other.buf"),
            Header("*** Save Buffer Utility - ") + "x\r\n");  // replaced, not appended
}

TEST_F(BufferDialogTest, QuitOrEscapeInTheFileNameDialogSavesNothingAndStartsTheBufferAgain) {
  Open();
  Receive({"x"});
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Quit");
    Choose(2);
    ASSERT_TRUE(driver_.Click("Skbuff", "BufOKCMD"));
    // Read while the file-name dialog is open, so a different number afterwards proves that the
    // buffer form was loaded anew.
    const auto serial = ui_.form("Skbuff").serial();
    ASSERT_TRUE(escape ? driver_.Escape("Skfile") : driver_.Click("Skfile", "FileNameQuitCMD"));
    EXPECT_FALSE(driver_.Visible("Skfile"));
    EXPECT_TRUE(driver_.Visible("Skbuff"));
    EXPECT_NE(ui_.form("Skbuff").serial(), serial);  // reloaded
    EXPECT_TRUE(ui_.form("Skbuff").get<ui::OptionButton>("BufOption", 0).value());
    EXPECT_EQ(app_.BufferAction, 0);
    EXPECT_EQ(app_.BufferFileName, "");
  }
  EXPECT_FALSE(std::filesystem::exists("SKYDRIFT.BUF"));
}

TEST_F(BufferDialogTest, AFailedSaveIsShownAndTheOldFileStays) {
  Open();
  Receive({"new text"});
  testing_support::WriteFile("SKYDRIFT.BUF", "old\r\n");
  const int beeps = ui_.beeps();
  {
    // The header alone exceeds 20 bytes, so the write cannot complete; the closing brace lifts the
    // limit before the later saves.
    testing_support::FileSizeLimit full_disk(20);
    Save(0);
  }
  EXPECT_EQ(testing_support::ReadFile("SKYDRIFT.BUF"), "old\r\n");
  EXPECT_EQ(ui_.beeps(), beeps + 1);
  EXPECT_TRUE(driver_.Visible("Skbuff", "BufMsgLAB"));
  EXPECT_EQ(driver_.Caption("Skbuff", "BufMsgLAB"), "Not saved: SKYDRIFT.BUF (File too large)");
  Save(0, "missing/x.buf");
  EXPECT_EQ(driver_.Caption("Skbuff", "BufMsgLAB"),
            "Not saved: missing/x.buf (No such file or directory)");
  Save(0, "SKYDRIFT.BUF");  // a good save takes the message away
  EXPECT_FALSE(driver_.Visible("Skbuff", "BufMsgLAB"));
  // The count shows that the failed saves leave no temporary or partial file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // and SKYDRIFT.SET
}

}  // namespace
}  // namespace window_tests
