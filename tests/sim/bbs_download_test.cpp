// YAPP downloads (YD/YGET) as an FBB BBS serves them.
#include <chrono>
#include <filesystem>

#include "bbs_fixture.h"

namespace bbs_test {
namespace {

// Frames are written as raw byte values. AF and AT carry a trailing 13 outside the two bytes that
// matter, so feeding them also checks that the BBS ignores a CR after a reply.
const std::string kSI = Bytes({5, 1});
const std::string kRR = Bytes({6, 1});
const std::string kRF = Bytes({6, 2});
const std::string kAF = Bytes({6, 3, 13});
const std::string kAT = Bytes({6, 4, 13});
const std::string kEF = Bytes({3, 1});
const std::string kET = Bytes({4, 1});
const std::string kCA = Bytes({6, 5});

// substr cuts the chunk at the end of the data, so a last block announces its real length: of 660
// bytes, the block at 500 has 160 bytes and length byte 160. A full 256 wraps to 0. The sum covers
// the payload alone, not the two leading bytes.
std::string Block(const std::string& data, std::size_t pos, std::size_t n, bool sum = false) {
  std::string chunk = data.substr(pos, n);
  std::string frame = Bytes({2, static_cast<int>(chunk.size() & 0xFF)}) + chunk;
  if (sum) {
    int total = 0;
    for (unsigned char b : chunk) total += b;
    frame += static_cast<char>(total & 0xFF);
  }
  return frame;
}

// Serves one file of 660 bytes, which ends in a short block at each block size used here: 250,
// 250, 160, or 256, 256, 148, or five of 128 and one of 20.
class DownloadTest : public BbsTest {
 protected:
  DownloadTest() {
    data = SampleData(660);
    PutFile("DATA.BIN", data);
    // 2026-12-22 14:30:46 UTC
    const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} +
                      std::chrono::hours{14} + std::chrono::minutes{30} + std::chrono::seconds{46};
    // The time is fixed because the header carries it. Year 46, month 11 and day 22 pack to 5D76;
    // hour 14, minute 30 and 23 (46 / 2) pack to 73D7.
    std::filesystem::last_write_time(
        "files/DATA.BIN", std::chrono::file_clock::from_sys(
                              std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                  std::chrono::sys_time<std::chrono::seconds>(when))));
  }
  // "YD DATA.BIN", RR: returns the header the BBS sent.
  std::string ToHeader() {
    Login();
    Type("YD DATA.BIN");
    // Compares the segments, not the joined text, so the announcement and SI must leave in a
    // single send. It has to come before Take(), which empties the list.
    EXPECT_EQ(link.segments,
              std::vector<std::string>{"Ready to send DATA.BIN with YAPP protocol.\r" + kSI});
    Take();
    Feed(kRR);
    return Take();
  }
  // Expected data frames of `data` from `offset` in blocks of `size`.
  std::string Blocks(std::size_t offset, std::size_t size = 250, bool sum = false) {
    // An offset equal to the file size yields an empty string, which is what a resume at the end
    // expects before EF.
    std::string out;
    for (std::size_t pos = offset; pos < data.size(); pos += size)
      out += Block(data, pos, size, sum);
    return out;
  }
  // The prompt comes `delay` seconds later, and not before.
  void ExpectPromptAfter(double delay) {
    // Brackets the moment to within 0.05 s on either side. Output sent earlier must have been
    // taken already, or the first check sees it.
    Run(delay - 0.05);
    EXPECT_EQ(Take(), "");
    Run(0.1);
    EXPECT_EQ(Take(), kPrompt);
  }

  std::string data;
};

// name, NUL, size as %7ld, NUL, 8 hex digits as configured, the packed time
// (year-1980 | month-1 | day | hour | minute | second/2), NUL.
const std::string kHeader = Bytes({1, 34}) + "DATA.BIN" + Bytes({0}) + "    660" + Bytes({0}) +
                            "8C0F0000" + "5D7673D7" + Bytes({0});

// One RF releases all blocks and EF with no acknowledgement between blocks. ET waits for AF, and
// the prompt follows AT by 3 s.
TEST_F(DownloadTest, WholeFileFrameByFrame) {
  EXPECT_EQ(ToHeader(), kHeader);
  Feed(kRF);
  EXPECT_EQ(Take(), Block(data, 0, 250) + Block(data, 250, 250) + Block(data, 500, 250) + kEF);
  Feed(kAF);
  EXPECT_EQ(Take(), kET);
  Feed(kAT);
  ExpectPromptAfter(3.0);
}

// The header's length byte follows its fields: 8 + 1 + 3 + 1 = 13 with a bare size, and 17 once
// the size is padded to seven places.
TEST_F(DownloadTest, HeaderAndBlockVariants) {
  struct Case {
    int block_size;
    bool padded;
    bool date;
    std::string header;
  } cases[] = {
      {256, false, false, Bytes({1, 13}) + "DATA.BIN" + Bytes({0}) + "660" + Bytes({0})},
      {128, true, false, Bytes({1, 17}) + "DATA.BIN" + Bytes({0}) + "    660" + Bytes({0})},
  };
  for (const auto& c : cases) {
    // The options must be set before ToHeader(), since Connect() builds the station from them. The
    // new link drops the segments and agenda of the previous case.
    options.block_size = c.block_size;
    options.header_size_padded = c.padded;
    options.header_date = c.date;
    link = RecordingLink();
    EXPECT_EQ(ToHeader(), c.header);
    Feed(kRF);
    // A block of 256 is announced with length byte 0.
    EXPECT_EQ(Take(), Blocks(0, static_cast<std::size_t>(c.block_size)) + kEF) << c.block_size;
  }
}

// A resume request takes the place of RF. Blocks are counted from the offset, not from the start
// of the file: 100 gives 250, 250 and 60 bytes. An offset of 999 is held to 660, so EF comes
// alone. The extra C field turns on the checksums.
TEST_F(DownloadTest, ResumeSendsTheRestAtOnce) {
  struct Case {
    const char* what;
    std::string resume;
    std::size_t offset;
    bool sum;
  } cases[] = {
      {"offset with a blank", Bytes({21, 7}) + "R" + Bytes({0}) + " 500" + Bytes({0}), 500, false},
      {"offset without a blank", Bytes({21, 6}) + "R" + Bytes({0}) + "500" + Bytes({0}), 500,
       false},
      {"with checksums", Bytes({21, 9}) + "R" + Bytes({0}) + " 100" + Bytes({0}) + "C" + Bytes({0}),
       100, true},
      {"offset at the end", Bytes({21, 7}) + "R" + Bytes({0}) + " 660" + Bytes({0}), 660, false},
      {"offset past the end", Bytes({21, 7}) + "R" + Bytes({0}) + " 999" + Bytes({0}), 660, false},
  };
  for (const auto& c : cases) {
    link = RecordingLink();
    EXPECT_EQ(ToHeader(), kHeader);
    Feed(c.resume);
    EXPECT_EQ(Take(), Blocks(c.offset, 250, c.sum) + kEF) << c.what;
    Feed(kAF);
    EXPECT_EQ(Take(), kET) << c.what;
  }
}

// The reply 6, 6 starts the data as RF does, but each block is then followed by its sum.
TEST_F(DownloadTest, ChecksummedBlocksAfterRfSix) {
  EXPECT_EQ(ToHeader(), kHeader);
  Feed(Bytes({6, 6}));
  EXPECT_EQ(Take(), Blocks(0, 250, true) + kEF);
}

// The length byte 16 covers "Already Received" and not the CR after it. The refusal may come while
// the BBS waits for RR or after its header; both get CA, and a later RF must not restart the file.
TEST_F(DownloadTest, RefusalIsAnsweredWithCaAndAPromptLater) {
  const std::string refusal = Bytes({24, 16}) + "Already Received" + "\r";
  for (bool after_header : {false, true}) {
    link = RecordingLink();
    if (after_header) {
      ToHeader();
    } else {
      Login();
      Type("YD DATA.BIN");
      Take();
    }
    Feed(refusal);
    EXPECT_EQ(Take(), kCA);
    ExpectPromptAfter(3.4);
    Feed(kRF);  // nothing more of that file
    Run(30);
    EXPECT_EQ(Take(), "");
  }
}

TEST_F(DownloadTest, MissingFileGetsAnErrorAndNoSi) {
  Login();
  Type("YD NOPE.TXT");
  EXPECT_EQ(Take(), "*** Error : Filename NOPE.TXT does not exist.\r" + kPrompt);
  // A minute is longer than the 20 s between repeats of SI, so a transfer started by mistake would
  // show here.
  Run(60);
  EXPECT_EQ(Take(), "");
}

TEST_F(DownloadTest, SiIsRepeatedWithoutRrThenGivenUp) {
  Login();
  Type("YD DATA.BIN");
  Take();
  // The first SI was taken above, so five repeats make six in all. The cancel comes 20 s after the
  // last one, 120 s after the first.
  for (int repeat = 1; repeat < 6; ++repeat) {
    Run(19.9);
    EXPECT_EQ(Take(), "") << repeat;
    Run(0.1);
    EXPECT_EQ(Take(), kSI) << repeat;
  }
  Run(20);
  EXPECT_EQ(Take(), Bytes({24, 21}) + "Retry count excessive");
  ExpectPromptAfter(3.0);
}

TEST_F(DownloadTest, ARepeatedSiIsStillAnsweredByTheHeader) {
  Login();
  Type("YD DATA.BIN");
  // Lets one repeat go out, so two SIs precede the single RR, which must still get exactly one
  // header.
  Run(20);
  Take();
  Feed(kRR);
  EXPECT_EQ(Take(), kHeader);
}

// Frames split anywhere and mixed with bytes that start none.
TEST_F(DownloadTest, FramesInPiecesAndGarbageBetweenThem) {
  Login();
  Type("YD DATA.BIN");
  Take();
  FeedByteByByte("\r\nxy" + Bytes({6, 9, 0, 255}) + kRR);
  EXPECT_EQ(Take(), kHeader);
  // The closing 6 and the 2 after it form RF, behind a stray CR and LF.
  FeedByteByByte(Bytes({13, 10, 6}) + Bytes({2}));
  EXPECT_EQ(Take(), Blocks(0) + kEF);
  FeedByteByByte("zz" + kAF + "\n");
  EXPECT_EQ(Take(), kET);
  // Were 1, 2 taken as a header of two bytes, it would swallow the 3 and the 6 of AT, and the
  // prompt would not come.
  FeedByteByByte(Bytes({1, 2, 3}) + kAT);
  ExpectPromptAfter(3.0);
}

TEST_F(DownloadTest, CommandsTypedBeforeThePromptAreReadAfterIt) {
  EXPECT_EQ(ToHeader(), kHeader);
  Feed(kRF);
  Feed(kAF);
  Take();
  // The command arrives in the same data as AT, while the prompt is still 3 s away. It must be
  // held, not dropped or answered early.
  Feed(kAT + "YD NOPE.TXT\r");
  Run(2.95);
  EXPECT_EQ(Take(), "");
  Run(0.1);
  EXPECT_EQ(Take(), kPrompt + "*** Error : Filename NOPE.TXT does not exist.\r" + kPrompt);
}

TEST_F(DownloadTest, YgetWorksAsYd) {
  Login();
  // Command and file name match without regard to case, yet the name is echoed as typed.
  Type("yget data.bin");
  EXPECT_EQ(Take(), "Ready to send data.bin with YAPP protocol.\r" + kSI);
}

TEST_F(DownloadTest, FaultCancelAfterEndOfFile) {
  options.fault_cancel_after_ef = true;
  ToHeader();
  Feed(kRF);
  // The cancel follows EF without waiting for AF. Its length byte 6 includes the CR of "Abort".
  EXPECT_EQ(Take(), Blocks(0) + kEF + Bytes({24, 6}) + "Abort\r");
  ExpectPromptAfter(3.0);
}

TEST_F(DownloadTest, FaultStopsSendingPartWay) {
  options.fault_stop_after = 300;
  ToHeader();
  Feed(kRF);
  // The limit counts file bytes, not frame bytes: 250 in the first block leave 50 for the second,
  // which still announces 250.
  EXPECT_EQ(Take(), Block(data, 0, 250) + Bytes({2, 250}) + data.substr(250, 50));
  // After the stop neither replies, a typed command nor 300 s of waiting bring anything out.
  Feed(kAF + kAT + "B\r");
  Run(300);
  EXPECT_EQ(Take(), "");
}

TEST_F(DownloadTest, FaultNoPromptAfterTransfer) {
  options.fault_no_prompt = sim::NoPromptFault::kAfterTransfer;
  ToHeader();
  Feed(kRF + kAF);
  Take();
  Feed(kAT);
  Run(60);
  EXPECT_EQ(Take(), "");
  // The session itself is alive: the fault withholds the prompt after the transfer, not the one
  // after a command.
  Type("YD NOPE.TXT");  // commands are still read
  EXPECT_EQ(Take(), "*** Error : Filename NOPE.TXT does not exist.\r" + kPrompt);
}

TEST_F(DownloadTest, SilentReceiverIsAbortedAfterTheTimeout) {
  ToHeader();
  Run(118);
  EXPECT_EQ(Take(), "");
  Run(2);
  // The time-out is 120 s after the header, and here the prompt comes with the cancel rather than
  // 3 s later.
  EXPECT_EQ(Take(), Bytes({24, 6}) + "Abort\r" + kPrompt);
}

}  // namespace
}  // namespace bbs_test
