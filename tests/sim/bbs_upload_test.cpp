// YAPP uploads (YU/YPUT) as an FBB BBS receives them.
#include "bbs_fixture.h"

namespace bbs_test {
namespace {

// Plays the sending side of a YAPP transfer and checks each reply of the BBS and the file left in
// the upload folder. ToRR logs in, names the file and sends SI; the transfer tests then go on with
// a header, the data blocks, kEF and kET, in that order. Replies that start with 6 acknowledge a
// step: 1 answers SI, 2 or 6 the header, 3 kEF, 4 kET and 5 a cancel. Run moves the time on where
// a timeout or a delayed message is awaited.
const std::string kSI = Bytes({5, 1, 13});
const std::string kEF = Bytes({3, 1});
const std::string kET = Bytes({4, 1});
const std::string kAbort = Bytes({24, 6}) + "Abort\r";

// DT frames of `data` in blocks of 256, with a checksum byte when asked.
std::string Blocks(const std::string& data, bool sum = false) {
  std::string out;
  for (std::size_t pos = 0; pos < data.size(); pos += 256) {
    const std::string chunk = data.substr(pos, 256);
    // A full block has length byte 0, as 256 does not fit in a byte: 780 bytes give the lengths 0,
    // 0, 0 and 12.
    out += Bytes({2, static_cast<int>(chunk.size() & 0xFF)}) + chunk;
    // The checksum covers the data bytes alone, not the type and length bytes, and only its low
    // eight bits are sent.
    int total = 0;
    for (unsigned char b : chunk) total += b;
    if (sum) out += static_cast<char>(total & 0xFF);
  }
  return out;
}

// 1, length, name, 0, size, 0 [, extra]: `length` as given.
std::string Header(int length, const std::string& size, const std::string& extra = "") {
  // For size "780" the plain fields take 6 + 1 + 3 + 1 = 11 bytes. A larger length announces bytes
  // that `extra` has to supply.
  return Bytes({1, length}) + "UP.BIN" + Bytes({0}) + size + Bytes({0}) + extra;
}

class UploadTest : public BbsTest {
 protected:
  UploadTest() { data = SampleData(780); }
  // "YU UP.BIN", the description, SI: up to the BBS's RR.
  void ToRR() {
    Login();
    Type("YU UP.BIN");
    EXPECT_EQ(Take(), "Describe the file, max 40 characters :");
    Type("a test file");
    EXPECT_EQ(Take(), "Ready to receive UP.BIN with YAPP protocol.\r");
    Feed(kSI);
    EXPECT_EQ(Take(), Bytes({6, 1}));
  }
  std::string Stored() { return testing_support::ReadFile("upload/UP.BIN"); }
  bool StoredExists() { return std::filesystem::exists("upload/UP.BIN"); }

  std::string data;
};

TEST_F(UploadTest, WholeUploadFrameByFrame) {
  ToRR();
  Feed(Header(11, "780"));
  EXPECT_EQ(Take(), Bytes({6, 2}));
  Feed(Blocks(data));
  EXPECT_EQ(Take(), "");
  // These two seconds are the transfer time in the final message: 780 bytes / 2 s = 390 bytes/sec.
  // The wait after kET does not count.
  Run(2);
  Feed(kEF);
  EXPECT_EQ(Take(), Bytes({6, 3}));
  EXPECT_EQ(Stored(), data);
  Feed(kET);
  EXPECT_EQ(Take(), Bytes({6, 4}));
  // The saved message follows about 3 s after kET: not yet at 2.95 s, but there at 3.05 s.
  Run(2.95);
  EXPECT_EQ(Take(), "");
  Run(0.1);
  EXPECT_EQ(Take(), "File UP.BIN is saved (780 bytes, 390 bytes/sec).\r" + kPrompt);
}

// The header is read to exactly the length its length byte gives; CRs after
// a complete header are ignored.
TEST_F(UploadTest, HeaderLengthDecidesWhenItIsComplete) {
  // CRs count as header bytes while the announced length is not reached: 11 + 2 = 13 completes the
  // third case, and the fourth stays one byte short.
  struct Case {
    const char* what;
    std::string header;
    bool answered;
  } cases[] = {
      {"standard, no CR", Header(11, "780"), true},
      {"standard, one CR", Header(11, "780", "\r"), true},
      {"two more, two CRs", Header(13, "780", "\r\r"), true},
      {"two more, one CR", Header(13, "780", "\r"), false},
  };
  for (const auto& c : cases) {
    link = RecordingLink();
    ToRR();
    Feed(c.header);
    if (!c.answered) {
      // An incomplete header gets no answer for 118 s and is aborted by 120 s.
      Run(118);
      EXPECT_EQ(Take(), "") << c.what;
      Run(2);
      EXPECT_EQ(Take(), kAbort + kPrompt) << c.what;
      EXPECT_FALSE(StoredExists());
      continue;
    }
    EXPECT_EQ(Take(), Bytes({6, 2})) << c.what;
    Feed("\r" + Blocks(data) + kEF + kET);
    EXPECT_EQ(Take(), Bytes({6, 3, 6, 4})) << c.what;
    EXPECT_EQ(Stored(), data) << c.what;
    // An existing name is refused, so the file must go before the next round uploads it again.
    std::filesystem::remove("upload/UP.BIN");
  }
}

TEST_F(UploadTest, DateFieldAsksForChecksummedBlocks) {
  ToRR();
  // 11 bytes plus four date digits and their 0 make 16. The reply 6, 6 in place of 6, 2 asks for
  // checksums.
  Feed(Header(16, "780", "5D76" + Bytes({0})));
  EXPECT_EQ(Take(), Bytes({6, 6}));
  Feed(Blocks(data, true) + kEF + kET);
  EXPECT_EQ(Take(), Bytes({6, 3, 6, 4}));
  EXPECT_EQ(Stored(), data);
}

TEST_F(UploadTest, ABadChecksumAbortsAndStoresNothing) {
  ToRR();
  Feed(Header(16, "780", "5D76" + Bytes({0})));
  Take();
  std::string blocks = Blocks(data, true);
  // Type, length and 256 data bytes come first, so the checksum is at index 258. XOR with a
  // nonzero value is certain to change it.
  blocks[2 + 256] ^= 0x55;  // the first block's checksum
  Feed(blocks);
  EXPECT_EQ(Take(), kAbort + kPrompt);
  EXPECT_FALSE(StoredExists());
}

TEST_F(UploadTest, ShortDateFieldMeansPlainBlocks) {
  ToRR();
  Feed(Header(15, "780", "5D7" + Bytes({0})));
  EXPECT_EQ(Take(), Bytes({6, 2}));
}

TEST_F(UploadTest, ExistingFileIsRefused) {
  std::filesystem::create_directory("upload");
  // The stored name is in lower case, so the check for an existing file must ignore case. The
  // refusal comes before any request for a description.
  testing_support::WriteFile("upload/up.bin", "old");
  Login();
  Type("YPUT UP.BIN");
  EXPECT_EQ(Take(), "*** Error : It is impossible to modify the file UP.BIN.\r" + kPrompt);
  EXPECT_EQ(testing_support::ReadFile("upload/up.bin"), "old");
}

TEST_F(UploadTest, CancelDuringDataGetsCaAndStoresNothing) {
  ToRR();
  Feed(Header(11, "780"));
  Take();
  // 258 bytes are exactly one block frame, so the cancel starts where the next frame would.
  Feed(Blocks(data).substr(0, 258) + Bytes({24, 5}) + "Abort");
  EXPECT_EQ(Take(), Bytes({6, 5}));
  Run(3.5);
  EXPECT_EQ(Take(), kPrompt);
  EXPECT_FALSE(StoredExists());
}

TEST_F(UploadTest, OneByteAtATimeWithGarbageBetweenFrames) {
  ToRR();
  FeedByteByByte(Bytes({5}) + "\r\n" + Header(11, "780"));
  EXPECT_EQ(Take(), Bytes({6, 2}));
  // The "x" and the 3 with a wrong second byte must be skipped without a reply and without ending
  // the file.
  FeedByteByByte("\r\n" + Blocks(data) + "x" + Bytes({3, 9}) + kEF + "\r" + kET);
  EXPECT_EQ(Take(), Bytes({6, 3, 6, 4}));
  EXPECT_EQ(Stored(), data);
}

TEST_F(UploadTest, FlowControlHoldsTheSenderWhileTheBacklogDrains) {
  options.flow_threshold = 300;
  options.flow_resume = 100;
  options.flow_drain_rate = 1000;  // 100 bytes each tenth of a second
  ToRR();
  Feed(Header(11, "780"));
  EXPECT_EQ(Take(), Bytes({6, 2}));
  const std::string blocks = Blocks(data);
  // SI, header and one block make 3 + 13 + 258 = 274 bytes, still below the threshold of 300.
  Feed(blocks.substr(0, 258));
  EXPECT_EQ(Take(), "");
  Feed(blocks.substr(258, 258));
  EXPECT_EQ(Take(), Bytes({19}));  // XOFF once past the threshold
  // SI, header and two blocks make 533 bytes; less 100 a tick: 133 at 0.4 s, 33 at 0.5 s

  Run(0.45);
  EXPECT_EQ(Take(), "");
  Run(0.1);
  EXPECT_EQ(Take(), Bytes({17}));  // XON
  // Drains what is left, so the last 276 bytes stay below the threshold and cause no second XOFF.
  Run(0.5);
  Feed(blocks.substr(516) + kEF + kET);
  EXPECT_EQ(Take(), Bytes({6, 3, 6, 4}));
  EXPECT_EQ(Stored(), data);
}

TEST_F(UploadTest, TooLargeIsAborted) {
  options.max_upload = 500;
  ToRR();
  // The size in the header is enough for the refusal; no data block has been sent.
  Feed(Header(11, "780"));
  EXPECT_EQ(Take(), kAbort + "*** Error : File UP.BIN is too large.\r" + kPrompt);
}

}  // namespace
}  // namespace bbs_test
