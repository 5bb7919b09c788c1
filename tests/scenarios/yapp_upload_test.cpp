// YAPP uploads from the transfer window to the simulated BBS: plain YAPP after
// the user has typed the BBS command, and the FBB commands YU and YPUT, with
// every byte the program puts on the line.
#include <sys/time.h>

#include "core/yappc_setting.h"
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kYappSendRow = 2;  // "YAPP (U)"
constexpr int kYuRow = 3;        // "YU (FBB)"
constexpr int kYputRow = 4;      // "YPUT (FBB)"

// The DT frames of `data`: blocks of 256 announced with length byte 0, each
// followed by the sum of its bytes under YAPPC.
std::string Blocks(const std::string& data, bool checksums = false) {
  std::string out;
  for (std::size_t at = 0; at < data.size(); at += 256) {
    const std::string block = data.substr(at, 256);
    out += Bytes({2, static_cast<int>(block.size() & 0xFF)}) + block;
    int sum = 0;
    for (unsigned char b : block) sum += b;
    if (checksums) out += static_cast<char>(sum & 0xFF);
  }
  return out;
}

std::string Header(const std::string& name, std::size_t size) {
  const std::string digits = std::to_string(size);
  return Bytes({1, static_cast<int>(name.size() + digits.size() + 4)}) + name + Bytes({0}) +
         digits + Bytes({0});
}

const std::string kSI = Bytes({5, 1, 13});
const std::string kEF = Bytes({3, 1});
const std::string kET = Bytes({4, 1});
const std::string kToConverse =
    "\x03\x03\x03"
    "conv\r";

using UploadTest = TransferTest;

// The header with the date field that makes an FBB BBS answer 6, 6: the
// file's time, 24 December 2026 10:30:00, packed as DOS does.
std::string DatedHeader(const std::string& name, std::size_t size) {
  const std::string body = name + Bytes({0}) + std::to_string(size) + Bytes({0}) + "5D9853C0" +
                           Bytes({0});
  return Bytes({1, static_cast<int>(body.size())}) + body;
}

TEST_F(UploadTest, PlainAndFbbUploadsArriveIdenticalFrameByFrame) {
  Connect();
  struct Mode {
    const char* prefix;
    bool fbb;
    bool yappc;  // the setting; the BBS answers a dated header with 6, 6
  };
  for (const Mode mode : {Mode{"FBBC", true, true}, Mode{"FBB", true, false},
                          Mode{"PLAIN", false, true}}) {
    const bool fbb = mode.fbb;
    app_.settings[core::kYappcLine] = core::YappcSettingValue(mode.yappc);
    for (const std::size_t size : {0, 256, 300, 512}) {
      const std::string name = mode.prefix + std::to_string(size) + ".BIN";
      SCOPED_TRACE(name);
      const std::string data = BinaryData(size);
      testing_support::WriteFile(name, data);
      const timeval stamp[2] = {{1798108200, 0}, {1798108200, 0}};  // 2026-12-24 10:30:00 UTC
      ASSERT_EQ(::utimes(name.c_str(), stamp), 0);
      if (!fbb) {
        // The user asks the BBS to receive, in converse mode.
        app_.tnc.SendLine("YU " + name);
        ReadUntil("characters :");
        app_.tnc.SendLine("plain");
        ReadUntil("YAPP protocol.\r");
      }
      Open(true, fbb ? kYuRow : kYappSendRow);
      Names(name, name);
      if (fbb) {
        ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2DesFiltext", "a test"));
      }
      const std::size_t from = tap_->written.size();
      ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
      ASSERT_TRUE(RunToEnd());
      EXPECT_EQ(Status(), " Transfer: NORMAL END / Trasferimento: FINE normale");
      ASSERT_TRUE(std::filesystem::exists("bbs/upload/" + name));
      EXPECT_EQ(testing_support::ReadFile("bbs/upload/" + name), data);

      // Into transparent mode, the FBB command and description, then the
      // YAPP frames; the header is followed by two CRs in both modes. With
      // YAPPC the header carries the date and each block its checksum.
      const bool yappc = fbb && mode.yappc;
      std::string expected =
          "\x03"
          "trans\r";
      if (fbb) expected += "YU " + name + "\ra test\r";
      expected += kSI + (yappc ? DatedHeader(name, size) : Header(name, size)) + "\r\r" +
                  Blocks(data, yappc) + kEF + kET + kToConverse;
      EXPECT_EQ(tap_->written.substr(from), expected);
      EXPECT_EQ(app_.tnc.TransparentOn, 0);
      EXPECT_TRUE(TermTimerOn());
      // WAIT kept the window, with the counters of the whole file.
      const std::int64_t blocks = (size + 255) / 256;
      EXPECT_EQ(Shown("D2BytesShow", 4),
                yapp::RightAligned(std::to_string(size) + "/" + std::to_string(blocks), 13) + "  ");
      driver_.Wait(5);  // the BBS's prompt, on the terminal
    }
  }
}

TEST_F(UploadTest, ProgressOfEachBlockAndExitClosesTheWindow) {
  Connect();
  testing_support::WriteFile("BIG.BIN", BinaryData(1000));
  Open(true, kYuRow);
  Names("BIG.BIN", "BIG.BIN");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  // Tick by tick until the first block has gone.
  for (int i = 0; i < 2000 && Status() != " Sending Data [DT] / Invio Dati [DT]"; ++i) {
    clock_.Advance(0.01);
    driver_.Tick();
  }
  clock_.Advance(0.01);
  driver_.Tick();
  EXPECT_FALSE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));  // disabled
  EXPECT_EQ(Shown("D2BytesShow", 0).substr(0, 13), "        256/1");
  EXPECT_EQ(Shown("D2BytesShow", 1).substr(0, 13), "        744/3");
  EXPECT_EQ(driver_.Caption(core::kTransferWindow, "D2WorkLa3"),
            std::string(yapp::kProgressScale).substr(0, 13));
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/BIG.BIN"), BinaryData(1000));
}

// Quit in the middle tells the BBS with CN and waits for its CA, which is
// dropped; the BBS keeps no part of the file and takes commands at once,
// where it would sit in YAPP for two minutes and then send its own abort.
TEST_F(UploadTest, QuitInTheMiddleCancelsTheUploadWithTheBbs) {
  Connect();
  testing_support::WriteFile("BIG.BIN", BinaryData(5000));
  Open(true, kYuRow);
  Names("BIG.BIN", "BIG.BIN");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  for (int i = 0; i < 400 && Status() != " Sending Data [DT] / Invio Dati [DT]"; ++i)
    driver_.Wait(0.05);
  driver_.Wait(2);
  const std::size_t from = tap_->written.size();
  const std::size_t read_from = tap_->read.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  const std::string cancel = Bytes({24, 21}) + "Cancelled by the user\r";
  EXPECT_EQ(tap_->written.substr(from), cancel);
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_EQ(Status(),
            " QUIT: cancelling the transfer [CN] / QUIT: annullamento del trasferimento [CN]");
  ASSERT_TRUE(RunToEnd(30));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  EXPECT_EQ(tap_->written.substr(from), cancel + kToConverse);
  EXPECT_NE(tap_->read.find(Bytes({6, 5}), read_from), std::string::npos);
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_TRUE(TermTimerOn());
  driver_.Wait(5);
  EXPECT_NE(Screen().find(kBbsPrompt), std::string::npos) << Screen();
  for (const std::string& line : app_.LineBuffer)
    for (const char c : line) EXPECT_TRUE(c >= ' ' || c == '\r' || c == '\n') << line;
  EXPECT_FALSE(std::filesystem::exists("bbs/upload/BIG.BIN"));
  app_.tnc.SendLine("H");
  EXPECT_FALSE(ReadUntil("Commands:", 10).empty());
}

// The BBS refuses a name it has already with a "***" line that holds a ":".
// It is not the question: the description (here "B", which would log off)
// is never sent, the upload ends at once with the BBS's words, and its
// prompt reaches the terminal.
TEST_F(UploadTest, AnUploadToANameTheBbsHasEndsAtItsRefusal) {
  const auto Prompts = [this] {
    const std::string screen = Screen();
    std::size_t n = 0;
    for (auto at = screen.find(kBbsPrompt); at != std::string::npos;
         at = screen.find(kBbsPrompt, at + 1))
      ++n;
    return n;
  };
  std::filesystem::create_directories("bbs/upload");
  testing_support::WriteFile("bbs/upload/UP256.BIN", "theirs");
  testing_support::WriteFile("UP256.BIN", BinaryData(256));
  Connect();
  for (const int row : {kYuRow, kYputRow}) {
    SCOPED_TRACE(row);
    Open(true, row);
    Names("UP256.BIN", "UP256.BIN");
    ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2DesFiltext", "B"));
    const std::size_t from = tap_->written.size();
    const int beeps = ui_.beeps();
    const double start = clock_.Now();
    const std::size_t prompts = Prompts();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
    ASSERT_TRUE(RunToEnd(30));
    EXPECT_LT(clock_.Now() - start, 10);
    EXPECT_EQ(tap_->written.substr(from), "\x03trans\r" +
                                              std::string(row == kYuRow ? "YU" : "YPUT") +
                                              " UP256.BIN\r" + kToConverse);
    EXPECT_EQ(Status(), "*** Error : It is impossible to modify the file UP256.BIN.");
    EXPECT_EQ(ui_.beeps(), beeps + 1);
    EXPECT_TRUE(driver_.Visible(core::kTransferWindow));  // Exit, yet the words stay
    EXPECT_EQ(app_.tnc.TransparentOn, 0);
    EXPECT_TRUE(TermTimerOn());
    driver_.Wait(3);
    EXPECT_EQ(Prompts(), prompts + 1) << Screen();
    ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  }
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP256.BIN"), "theirs");
  EXPECT_EQ(app_.LinkState, core::kLinkUp);
}

TEST_F(UploadTest, HeaderTooLongIsRefusedBeforeAnythingIsSent) {
  Connect();
  testing_support::WriteFile("A.BIN", BinaryData(300));
  Open(true, kYuRow);
  Names(std::string(249, 'N'), "A.BIN");  // 249 + "300" = 252
  const std::size_t from = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(2);
  EXPECT_EQ(tap_->written.size(), from);
  EXPECT_EQ(Status(),
            " Name and size too long for the header / Nome e lunghezza troppo lunghi per la "
            "testata");
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  // 248 characters fit.
  ASSERT_TRUE(driver_.Replace(core::kTransferWindow, "D2RemFileText", std::string(248, 'N')));
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(1);
  EXPECT_GT(tap_->written.size(), from);
}

// Nobody answers a plain SI (the BBS at its prompt takes no YAPP): it goes
// again every 15 s, six times, then the wait for RR times out.
TEST_F(UploadTest, PlainSiIsRepeatedThenTimesOut) {
  testing_support::WriteFile("A.BIN", "abc");
  Connect();
  const std::size_t from = tap_->written.size();
  Open(true, kYappSendRow);
  Names("A.BIN", "A.BIN");
  const double start = clock_.Now();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd(1000));
  const std::string sent = tap_->written.substr(from);
  std::size_t sis = 0;
  for (auto at = sent.find(kSI); at != std::string::npos; at = sent.find(kSI, at + 1)) ++sis;
  EXPECT_EQ(sis, 7u);
  EXPECT_EQ(Status(),
            " TimeOut on waiting for Receiving Ready [RR] / TimeOut su Rx Pronto a Ricevere [RR]");
  // 2 s into transparent mode, six re-sends 16 s apart, then 181 s.
  EXPECT_NEAR(clock_.Now() - start, 2 + 6 * 16 + 181 + 4.5, 3);
}

class XoffTest : public TransferTest {
 protected:
  XoffTest() : TransferTest("flow_threshold 300\nflow_resume 100\nflow_drain_rate 100\n") {}
};

// The BBS holds the sender with XOFF once its backlog passes 300 bytes; the
// sender goes on after XON and no byte is lost or doubled.
TEST_F(XoffTest, XoffFromTheBbsHoldsTheSenderUntilXon) {
  Connect();
  const std::string data = BinaryData(780);
  testing_support::WriteFile("FLOW.BIN", data);
  Open(true, kYuRow);
  Names("FLOW.BIN", "FLOW.BIN");
  const std::size_t from = tap_->written.size();
  const double start = clock_.Now();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Status(), " Transfer: NORMAL END / Trasferimento: FINE normale");
  EXPECT_NE(tap_->read.find('\x13'), std::string::npos);
  EXPECT_NE(tap_->read.find('\x11'), std::string::npos);
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/FLOW.BIN"), data);
  EXPECT_NE(tap_->written.find(Blocks(data, true) + kEF, from), std::string::npos);
  // The backlog drains at 100 bytes a second: the holds made the run longer
  // than the four blocks' pauses alone.
  EXPECT_GT(clock_.Now() - start, 12);
}

}  // namespace
}  // namespace transfer_test
