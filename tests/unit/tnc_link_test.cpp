// The TNC link over a recording channel in virtual time: what goes out, and when.
#include "core/tnc_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing_support::WriteFile;

// FakeChannel stores the clock's own time in `at`; Since() turns it into seconds from a chosen
// start.
struct Written {
  double at;
  std::string bytes;
};

// What the fake channel did, kept by the test beyond the channel's life.
struct Record {
  std::vector<Written> writes;
  std::string inbound;  // bytes the "TNC" has sent, not yet read
  // The room offered by each Read call, which shows whether the link asks for more than its buffer
  // can hold.
  std::vector<std::size_t> read_sizes;
  bool fail_writes = false;
  // Takes effect only once `inbound` is empty, so bytes that came before the failure are still
  // delivered.
  bool fail_reads = false;
  int closes = 0;
  std::vector<std::string> descriptions;  // of each open
};

// Holds references to the record and the clock, so both must outlive the channel.
class FakeChannel final : public core::ByteChannel {
 public:
  FakeChannel(Record& r, core::Clock& clock) : r_(r), clock_(clock) {}
  bool Write(std::string_view bytes) override {
    // A failed write leaves no entry, so `writes` holds only what was accepted.
    if (r_.fail_writes) return false;
    r_.writes.push_back({clock_.Now(), std::string(bytes)});
    return true;
  }
  long Read(char* out, std::size_t max) override {
    r_.read_sizes.push_back(max);
    // -1 reports a failed channel, while 0 means that nothing is waiting at the moment.
    if (r_.inbound.empty() && r_.fail_reads) return -1;
    const std::size_t n = std::min(max, r_.inbound.size());
    r_.inbound.copy(out, n);
    r_.inbound.erase(0, n);
    return static_cast<long>(n);
  }
  void Close() override { ++r_.closes; }

 private:
  Record& r_;
  core::Clock& clock_;
};

class TncLinkTest : public ::testing::Test {
 protected:
  TncLinkTest() {
    // Setting lines are numbered from 1, as in the tests below.
    for (int n = 1; n <= core::kSettingFileLines; ++n) settings_[n] = core::DefaultSettingLine(n);
  }

  // The lambda looks at `refuse_` on each open, so a test can switch between refusal and success
  // on the same link. The description is recorded before that check, so refused opens are listed
  // too.
  core::ChannelFactory Factory() {
    return [this](const core::PortSettings& port,
                  std::string& error) -> std::unique_ptr<core::ByteChannel> {
      rec_.descriptions.push_back(port.Description());
      if (refuse_) {
        error = "refused";
        return nullptr;
      }
      return std::make_unique<FakeChannel>(rec_, clock_);
    };
  }

  // Writes since `t0`, with times relative to it.
  std::vector<Written> Since(double t0) const {
    std::vector<Written> out;
    for (const Written& w : rec_.writes) out.push_back({w.at - t0, w.bytes});
    return out;
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  core::Settings settings_;
  Record rec_;
  bool refuse_ = false;
  // Declared last, so it is built after the members it uses and destroyed before them, while a
  // channel it still owns can reach `rec_` and `clock_`. Tests change `settings_` after this point
  // and the link sees the new values.
  core::TncLink link_{settings_, clock_, Factory()};
};

// Times compared to a microsecond.
void ExpectTimes(const std::vector<Written>& got, const std::vector<Written>& want) {
  // Stops here on a size mismatch, since the loop indexes both lists.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].at, want[i].at, 1e-6) << i;
    EXPECT_EQ(got[i].bytes, want[i].bytes) << i;
  }
}

TEST_F(TncLinkTest, StartupFileLinesGoOutTwoTenthsApartThenOneSecond) {
  settings_[13] = "INI";
  WriteFile("skydrift.ini", "MYCALL N0CALL\r\n  MONITOR ON\r\nconv\r\n");  // found in any case
  const double t0 = clock_.Now();
  link_.OpenTncPort();
  EXPECT_EQ(link_.ComOpenFailed, 0);
  EXPECT_EQ(rec_.descriptions.at(0), "COM1:9600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000");
  // The blanks before MONITOR are gone from what is sent.
  ExpectTimes(Since(t0), {{0.0, "MYCALL N0CALL\r"}, {0.2, "MONITOR ON\r"}, {0.4, "conv\r"}});
  // Each of the three lines is followed by 0.2 s, the last one too, and the file by 1 s more.
  EXPECT_NEAR(clock_.Now() - t0, 0.6 + 1.0, 1e-6);
}

TEST_F(TncLinkTest, CommaSplitsACommandAndLine17NamesTheFile) {
  settings_[13] = "INI";
  settings_[17] = "TNC";
  WriteFile("SKYDRIFT.INI", "not this one\r\n");
  WriteFile("SKYDRIFT.TNC", "BTEXT hello, world\r\n");
  const double t0 = clock_.Now();
  link_.OpenTncPort();
  // The comma makes two commands of one line, each with its own carriage return and 0.2 s pause,
  // and the blank after it is dropped. The total is thus 2 * 0.2 + 1.0 = 1.4 s.
  ExpectTimes(Since(t0), {{0.0, "BTEXT hello\r"}, {0.2, "world\r"}});
  EXPECT_NEAR(clock_.Now() - t0, 1.4, 1e-6);
}

TEST_F(TncLinkTest, NoStartupFileUnlessLine13IsExactlyIni) {
  WriteFile("SKYDRIFT.INI", "MYCALL N0CALL\r\n");
  // Lower case or a trailing blank is enough to turn the file off. The clock is compared exactly
  // because no pause at all may happen.
  for (const char* value : {"NOT", "ini", "INI "}) {
    settings_[13] = value;
    const double t0 = clock_.Now();
    link_.OpenTncPort();
    EXPECT_EQ(link_.ComOpenFailed, 0);
    EXPECT_TRUE(rec_.writes.empty()) << value;
    EXPECT_EQ(clock_.Now(), t0) << value;
  }
  // A missing file is skipped without a pause.
  settings_[13] = "INI";
  settings_[17] = "XYZ";
  const double t0 = clock_.Now();
  link_.OpenTncPort();
  EXPECT_TRUE(rec_.writes.empty());
  EXPECT_EQ(clock_.Now(), t0);
}

TEST_F(TncLinkTest, ClosingFileIsAlwaysSkydriftEnd) {
  WriteFile("SKYDRIFT.END", "D\r\nMONITOR OFF\r\n");
  WriteFile("SKYDRIFT.BYE", "not this one\r\n");
  link_.OpenTncPort();
  settings_[18] = "BYE";  // shown by the suffix dialog only
  link_.SendClosingFile();
  EXPECT_TRUE(rec_.writes.empty());  // line 14 is "NOT"
  settings_[14] = "END";
  const double t0 = clock_.Now();
  link_.SendClosingFile();
  ExpectTimes(Since(t0), {{0.0, "D\r"}, {0.2, "MONITOR OFF\r"}});
  EXPECT_NEAR(clock_.Now() - t0, 1.4, 1e-6);
}

TEST_F(TncLinkTest, ReturnToConverseSequenceAndTiming) {
  link_.OpenTncPort();
  link_.TransparentOn = 1;
  const double t0 = clock_.Now();
  link_.ReturnToConverse();
  // Two seconds of silence come first, then three 0x03 bytes a quarter second apart, then two more
  // seconds counted from the last of them: 2.5 + 2.0 = 4.5. The call returns right after "conv",
  // with no pause behind it.
  ExpectTimes(Since(t0), {{2.0, "\x03"}, {2.25, "\x03"}, {2.5, "\x03"}, {4.5, "conv\r"}});
  EXPECT_NEAR(clock_.Now() - t0, 4.5, 1e-6);
  EXPECT_EQ(link_.TransparentOn, 0);
}

// The rest of a transfer left in the middle is dropped up to the BBS's
// answer CA (dropped too), up to its prompt or a "***" report (both kept,
// without the data before them on their line), or up to a quiet spell.
TEST_F(TncLinkTest, TheRestOfATransferIsDroppedUpToTheBbsText) {
  const std::string data = std::string("\x02\x00\xff\x0d\x0a a>\r\x01", 10);
  struct Case {
    std::string arrives;
    std::string kept;
  };
  const Case cases[] = {
      {data + "\x06\x05" + "after", "after"},
      {data + "\r(1) N0BBS-1 BBS (H for help) >\r\n", "(1) N0BBS-1 BBS (H for help) >\r\n"},
      {data + "\xfe*** DISCONNECTED\r\n", "*** DISCONNECTED\r\n"},
      {data + std::string(1000, '\x80') + "*** DISCONNECTED\r", "*** DISCONNECTED\r"},
      // A long printable run ending in ">" is no prompt once its start is gone.
      {data + std::string(400, 'x') + ">\r" + "\x06\x05", ""},
  };
  link_.OpenTncPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    link_.DropTransferRest();
    rec_.inbound = c.arrives;
    std::string got;
    while (link_.RxPending()) got += link_.ReadChar();
    EXPECT_EQ(got, c.kept);
    EXPECT_FALSE(link_.dropping());
  }

  // Nothing to end it: the data goes until the line has been quiet 5 s.
  link_.DropTransferRest();
  for (int i = 0; i < 10; ++i) {
    rec_.inbound = data;
    clock_.Advance(1);
    EXPECT_FALSE(link_.RxPending());
  }
  clock_.Advance(core::TncLink::kDropQuietSeconds);
  rec_.inbound = "text";
  std::string got;
  while (link_.RxPending()) got += link_.ReadChar();
  EXPECT_EQ(got, "text");
  EXPECT_FALSE(link_.dropping());

  // A line typed meanwhile does not end it; a new transfer does.
  link_.DropTransferRest();
  link_.SendLine("H");
  rec_.inbound = data;
  EXPECT_FALSE(link_.RxPending());
  link_.StopDropping();
  rec_.inbound = "Ready";
  EXPECT_EQ(link_.ReadChar(), "R");
}

TEST_F(TncLinkTest, SendLineAddsOnlyACarriageReturn) {
  link_.OpenTncPort();
  EXPECT_TRUE(link_.SendLine("c N0CALL"));
  // The explicit length of 4 keeps the NUL and the byte after it; without it the string would end
  // after "\r\n".
  EXPECT_TRUE(link_.SendText(std::string("\r\n\0\xff", 4)));
  ASSERT_EQ(rec_.writes.size(), 2u);
  EXPECT_EQ(rec_.writes[0].bytes, "c N0CALL\r");
  EXPECT_EQ(rec_.writes[1].bytes, std::string("\r\n\0\xff", 4));
}

TEST_F(TncLinkTest, TransmitBufferSizeLimitsEachWrite) {
  settings_[8] = "4";
  link_.OpenTncPort();
  EXPECT_TRUE(link_.SendText("0123456789"));
  // Ten bytes in pieces of at most 4 make writes of 4, 4 and 2, in order and without a gap.
  ASSERT_EQ(rec_.writes.size(), 3u);
  EXPECT_EQ(rec_.writes[0].bytes, "0123");
  EXPECT_EQ(rec_.writes[1].bytes, "4567");
  EXPECT_EQ(rec_.writes[2].bytes, "89");
}

TEST_F(TncLinkTest, ReceiveBufferTakesOnlyWhatFitsAndLosesNothing) {
  settings_[7] = "16";
  link_.OpenTncPort();
  std::string sent;
  for (int i = 0; i < 100; ++i) sent += static_cast<char>(i);
  rec_.inbound = sent;
  // RxPending itself fetches from the channel: it fills the 16-byte buffer, which leaves 84 bytes
  // unread.
  ASSERT_TRUE(link_.RxPending());
  EXPECT_EQ(rec_.inbound.size(), 100u - 16u);  // the rest waits with the "system"
  // Emptying the buffer makes room for the next fetch, so the loop brings over all 100 bytes in
  // order, the NUL at the start included.
  std::string got;
  while (link_.RxPending()) got += link_.ReadChar();
  EXPECT_EQ(got, sent);
  for (std::size_t max : rec_.read_sizes) EXPECT_LE(max, 16u);
  // With nothing waiting, ReadChar returns an empty string at once and does not block.
  EXPECT_EQ(link_.ReadChar(), "");
}

TEST_F(TncLinkTest, AFailedChannelClosesAfterItsLastBytes) {
  link_.OpenTncPort();
  rec_.inbound = "ab";
  rec_.fail_reads = true;
  EXPECT_EQ(link_.ReadChar(), "a");
  EXPECT_EQ(link_.ReadChar(), "b");
  // The failure shows only when the buffer is empty and the link reads again; that read closes it,
  // and later sends return false.
  EXPECT_FALSE(link_.RxPending());
  EXPECT_FALSE(link_.is_open());
  EXPECT_FALSE(link_.SendLine("x"));
}

TEST_F(TncLinkTest, FailedWritesAreReported) {
  settings_[14] = "END";
  WriteFile("SKYDRIFT.END", "D\r\nE\r\n");
  link_.OpenTncPort();
  rec_.fail_writes = true;
  EXPECT_FALSE(link_.SendLine("x"));
  EXPECT_FALSE(link_.SendText("x"));
  const double t0 = clock_.Now();
  link_.SendClosingFile();  // the first failed line ends the file
  // Neither the pause after a line nor the closing second is spent once a line has failed.
  EXPECT_EQ(clock_.Now(), t0);
}

TEST_F(TncLinkTest, OpenFailureSetsComOpenFailedUntilAGoodOpen) {
  settings_[13] = "INI";
  WriteFile("SKYDRIFT.INI", "MYCALL N0CALL\r\n");
  refuse_ = true;
  link_.OpenTncPort();
  EXPECT_EQ(link_.ComOpenFailed, 1);
  EXPECT_EQ(link_.open_error(), "refused");
  EXPECT_FALSE(link_.is_open());
  EXPECT_FALSE(link_.SendLine("x"));
  link_.SendClosingFile();
  // With no open channel, neither the start-up file, the single line nor the closing file reaches
  // the record.
  EXPECT_TRUE(rec_.writes.empty());

  refuse_ = false;
  link_.OpenTncPort();
  EXPECT_EQ(link_.ComOpenFailed, 0);
  EXPECT_EQ(link_.open_error(), "");
  EXPECT_TRUE(link_.is_open());
  EXPECT_EQ(rec_.writes.size(), 1u);  // the start-up file after the good open

  // A reopen closes the channel first and sends the start-up file again.
  link_.OpenTncPort();
  // Only the channel of the good open was there to close; the refused open never made one.
  EXPECT_EQ(rec_.closes, 1);
  EXPECT_EQ(rec_.writes.size(), 2u);
}

}  // namespace
