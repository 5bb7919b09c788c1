/*
 * Checks how the connect list turns the entries of its file into calls through the terminal's
 * port. Open writes the file before showing the list, since the entries are read when the list is
 * loaded, and clears ports_->sent so that later checks see the call alone. A call sends the first
 * hop, stores the remaining path and a pending flag in app_ and closes the list.
 */
#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

class ConnectListTest : public WindowTest {
 protected:
  // The terminal up on a good port, then the list as its "Con" opens it.
  void Open(const std::string& file) {
    testing_support::WriteFile("SKYDRIFT.CON", file);  // the program asks for skydrift.con
    StartTerminal();
    ui_.Show("SkCon");
    ports_->sent.clear();
  }
  std::vector<std::string> Entries() { return Get<ui::ListBox>("SkCon", "ConList").items(); }
};

TEST_F(ConnectListTest, EveryItemOfTheFileIsOneEntryAndTheFirstIsSelected) {
  // Commas and line ends separate items, leading blanks are dropped, quotes protect a comma, and
  // text between a closing quote and the next comma is skipped, which makes five entries out of
  // three lines.
  Open("RELAY-1/N0BBS-1\r\n  N0BBS-1 v RELAY-1, HILL-2/N0BBS-1\r\n\"A,B\" ignored,LAST");
  const std::vector<std::string> expected = {"RELAY-1/N0BBS-1", "N0BBS-1 v RELAY-1",
                                             "HILL-2/N0BBS-1", "A,B", "LAST"};
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Get<ui::ListBox>("SkCon", "ConList").list_index(), 0);
}

TEST_F(ConnectListTest, CallSendsTheFirstHopAndLeavesTheRestToTheTerminal) {
  struct Case {
    std::string entry;
    std::string sent;
    std::string path;
    int pending;
    double seconds;
  };
  const Case cases[] = {
      {"N0BBS-1", "C N0BBS-1\r", "", 0, 0},
      {"N0BBS-1 v RELAY-1   ", "C N0BBS-1 v RELAY-1\r", "", 0, 0},  // trailing blanks dropped
      {"A/B/C", "C A\r", "B/C", 1, 1},
      {"RELAY-1 / N0BBS-1 ", "C RELAY-1 \r", " N0BBS-1", 1, 1},  // blanks around "/" stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Quoted so that blanks belong to the item. "RELAY-1 / N0BBS-1 " loses its last blank and
    // splits at the first "/" into "RELAY-1 " and " N0BBS-1".
    Open("\"" + c.entry + "\"\r\n");
    // Stale values from an earlier chain must be overwritten even by a direct call.
    app_.ConnectReply = "left over";
    app_.ConnectPath = "X/Y";
    const double before = clock_.Now();
    ASSERT_TRUE(driver_.Click("SkCon", "ConCallCMD"));
    EXPECT_EQ(ports_->sent, c.sent);
    EXPECT_EQ(app_.ConnectPath, c.path);
    EXPECT_EQ(app_.ConnectPending, c.pending);
    EXPECT_EQ(app_.ConnectReply, "");
    EXPECT_DOUBLE_EQ(clock_.Now() - before, c.seconds);
    EXPECT_FALSE(ui_.IsLoaded("SkCon"));
  }
}

TEST_F(ConnectListTest, ADoubleClickOrTheKeyboardCallsTheEntryPicked) {
  Open("FIRST\r\nSECOND\r\nTHIRD\r\n");
  ASSERT_TRUE(driver_.Select("SkCon", "ConList", 2));
  ASSERT_TRUE(driver_.DblClick("SkCon", "ConList"));
  EXPECT_EQ(ports_->sent, "C THIRD\r");
  // The new showing selects the first entry again, so the key calls FIRST although THIRD was
  // picked before.
  ui_.Show("SkCon");
  ports_->sent.clear();
  ASSERT_TRUE(driver_.AccessKey("SkCon", 'C'));  // "Call now" from the keyboard
  EXPECT_EQ(ports_->sent, "C FIRST\r");
}

TEST_F(ConnectListTest, NothingIsSentWithoutEntriesOrWithoutAPort) {
  Open("");
  EXPECT_TRUE(Entries().empty());
  ASSERT_TRUE(driver_.Click("SkCon", "ConCallCMD"));
  EXPECT_EQ(ports_->sent, "");
  EXPECT_FALSE(ui_.IsLoaded("SkCon"));  // an empty list still closes

  testing_support::WriteFile("SKYDRIFT.CON", "A/B\r\n");
  // Set by hand after a good start: with the port marked as failed, the list stays open instead of
  // closing.
  app_.tnc.ComOpenFailed = 1;
  app_.ConnectPending = 1;
  ui_.Show("SkCon");
  ASSERT_TRUE(driver_.Click("SkCon", "ConCallCMD"));
  EXPECT_EQ(ports_->sent, "");
  EXPECT_EQ(app_.ConnectPending, 0);  // a chain in progress is given up all the same
  EXPECT_TRUE(driver_.Visible("SkCon"));
}

TEST_F(ConnectListTest, QuitAndEscapeCloseWithoutCallingAndTheNextOpeningReadsTheFileAgain) {
  Open("OLD\r\n");
  ASSERT_TRUE(driver_.Click("SkCon", "ConQuitCMD"));
  EXPECT_FALSE(ui_.IsLoaded("SkCon"));
  testing_support::WriteFile("SKYDRIFT.CON", "NEW\r\n");
  ui_.Show("SkCon");
  EXPECT_EQ(Entries(), std::vector<std::string>{"NEW"});
  ASSERT_TRUE(driver_.Escape("SkCon"));
  EXPECT_FALSE(ui_.IsLoaded("SkCon"));
  EXPECT_EQ(ports_->sent, "");
}

}  // namespace
}  // namespace window_tests
