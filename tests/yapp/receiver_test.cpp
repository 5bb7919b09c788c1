// The receiver against the simulated FBB-style BBS in virtual time: what goes
// on the line byte for byte, what lands on disk and what the window shows.
#include "yapp/receiver.h"

#include <gtest/gtest.h>

#include "core/yappc_setting.h"
#include "fake_link.h"
#include "receiver_fixture.h"
#include "support/ordinary_user.h"

namespace yapp_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kConverse = "<converse>";

class FbbDownloadTest : public ReceiverTest {
 protected:
  void SetUp() override {
    SetUpWorld();
    Connect();
  }
};

TEST_F(FbbDownloadTest, WholeFileWithTheFbbHeaderAndItsDateField) {
  const std::string data = Pattern(3000);
  OfferFile("DATA.BIN", data);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  EXPECT_FALSE(view_.timers[yapp::TransferTimer::kTermTimer]);
  Run();

  EXPECT_FALSE(receiver_.running());
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data));
  // Transparent mode, the command, RR, RF asking for YAPPC (no CR), AF and AT
  // as lines, back to converse mode.
  EXPECT_EQ(link_.sent,
            "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 6, 6, 6, 3, 13, 6, 4, 13}) + kConverse);
  EXPECT_EQ(tnc_.TransparentOn, 0);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
  EXPECT_TRUE(view_.Showed(" Waiting for MB Prompt / In attesa del Prompt del MB"));
  EXPECT_TRUE(view_.buttons_disabled);
  EXPECT_EQ(view_.bytes[yapp::kRowDone], "3000/12");
  EXPECT_EQ(view_.bytes[yapp::kRowToCome], "0/0");
  EXPECT_EQ(view_.bytes[yapp::kRowSize], "3000/12");
  EXPECT_EQ(view_.bytes[yapp::kRowBlockLength], "250");
  EXPECT_EQ(view_.labels[yapp::kRowBlockLength], "Block Length");
  EXPECT_EQ(view_.bytes.count(yapp::kRowResume), 0u);
  ASSERT_FALSE(view_.bars.empty());
  EXPECT_EQ(view_.bars.front(), 5);  // 250 of 3000: 8 %, one character a 2 %, plus 1
  EXPECT_EQ(view_.bars.back(), 50);
  EXPECT_EQ(view_.times[yapp::kRowEndAt].size(), 8u);
  // The timers as the window must leave them; WAIT keeps the window up.
  EXPECT_FALSE(view_.timers[yapp::TransferTimer::kD2YappRxTimer]);
  EXPECT_TRUE(view_.timers[yapp::TransferTimer::kTermTimer]);
  EXPECT_FALSE(view_.hidden);
  // The prompt that ended the transfer is there for the terminal to show.
  seen_.clear();
  EXPECT_TRUE(ReadUntil("N0BBS-1 BBS (H for help) >", 0)) << seen_;
}

TEST_F(FbbDownloadTest, ResumeKeepsTheFirst512BytesAndJoinsTheRest) {
  const std::string remote = Pattern(3000);
  const std::string local = Pattern(1000, 99);  // differs, so the join's source shows
  OfferFile("DATA.BIN", remote);
  WriteFile("data.bin", local);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  ASSERT_TRUE(RunUntilState(yapp::kRxOpenRecordFile));
  EXPECT_EQ(figures_.ResumeOffset, 512);
  EXPECT_EQ(figures_.FileSize, 2488);
  EXPECT_EQ(figures_.BlockCount, 10);
  EXPECT_EQ(view_.bytes[yapp::kRowResume], "512/2");
  Run();

  const std::string z(1, '\0');
  EXPECT_NE(link_.sent.find(Bytes({6, 1, 21, 9}) + "R" + z + " 512" + z + "C" + z +
                            Bytes({6, 3, 13})),
            std::string::npos);
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local.substr(0, 512) + remote.substr(512)));
  EXPECT_TRUE(SameBytes(ReadFile("data.old"), local));
  EXPECT_FALSE(std::filesystem::exists("resume.tmp"));
  EXPECT_EQ(view_.status(), " File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK");
  EXPECT_EQ(figures_.Resuming, 0);
}

}  // namespace
}  // namespace yapp_test

namespace yapp_test {
namespace {

struct RefusalCase {
  std::size_t local_size;
  std::string frame;
  std::string message;
};

TEST_F(FbbDownloadTest, ACompleteOrLargerLocalFileIsRefusedAndLeftAlone) {
  const std::vector<RefusalCase> cases{
      {3000, Bytes({24, 16}) + "Already Received\r", " File already received / File GIA' ricevuto"},
      {4000, Bytes({24, 22}) + "Have a more large file\r",
       " A more large File still on disk / Esiste un File PIU' ampio"},
  };
  OfferFile("DATA.BIN", Pattern(3000));
  for (const auto& c : cases) {
    const std::string local = Pattern(c.local_size, 5);
    WriteFile("data.bin", local);
    link_.sent.clear();
    view_.messages.clear();
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    Run();
    EXPECT_EQ(link_.sent, "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1}) + c.frame + kConverse)
        << c.local_size;
    EXPECT_EQ(view_.status(), c.message);
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local));
    EXPECT_FALSE(std::filesystem::exists("resume.tmp"));
    // The BBS took the refusal and is ready again; its answer CA was
    // protocol, not text for the terminal.
    seen_.clear();
    EXPECT_TRUE(ReadUntil("(H for help) >", 10)) << seen_;
    EXPECT_EQ(seen_.find(Bytes({6, 5})), std::string::npos) << seen_;
    tnc_.OpenTncPort();
    Connect();
  }
}

// The BBS's refusal shows as soon as its line is in; its prompt ends the
// transfer at once, and both go on to the terminal.
TEST_F(FbbDownloadTest, AMissingFileShowsTheBbsLineAndEndsAtThePrompt) {
  ASSERT_TRUE(Start(yapp::kFbbYapp, "NOSUCH.TXT", "nosuch.txt"));
  const double t0 = clock_.Now();
  Run();
  const std::string line = "*** Error : Filename NOSUCH.TXT does not exist.";
  ASSERT_GE(view_.messages.size(), 2u);
  EXPECT_EQ(view_.messages[view_.messages.size() - 2], line);
  // The design's words, and the BBS's under them.
  EXPECT_EQ(view_.status(),
            " File to donwload NOT found / File da ricevere NON trovato\n" + line);
  // Transparent mode 2 s, the command 1 s, the way back to converse 4.5 s.
  EXPECT_LT(clock_.Now() - t0, 10);
  EXPECT_EQ(link_.sent, "\x03trans\rYD NOSUCH.TXT\r" + kConverse);  // no RR
  EXPECT_FALSE(std::filesystem::exists("nosuch.txt"));
  EXPECT_EQ(receiver_.RxState(), yapp::kRxEnd);
  seen_.clear();
  ASSERT_TRUE(ReadUntil("(H for help) >", 1)) << seen_;
  EXPECT_NE(seen_.find(line + "\r"), std::string::npos) << seen_;
}

TEST_F(FbbDownloadTest, ACancelAfterEndOfFileSkipsBothAcknowledgements) {
  config_.stations.back().options["fault_cancel_after_ef"] = "on";
  tnc_.OpenTncPort();  // the world again, with the fault
  Connect();
  const std::string data = Pattern(700);
  OfferFile("DATA.BIN", data);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  Run();
  EXPECT_EQ(figures_.SenderCancelled, 1);
  EXPECT_EQ(link_.sent, "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 6, 6}) + kConverse);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data));
}

// The BBS changes a byte of its fourth block on the line. With YAPPC the
// block is never stored: CN goes out, the status says why, the three good
// blocks stay, and a second YD resumes and ends with the file identical.
// Without it the damage lands in the file unnoticed.
TEST_F(FbbDownloadTest, ADamagedBlockIsCancelledUnderYappcAndStoredWithoutIt) {
  const std::string data = Pattern(3000);
  OfferFile("DATA.BIN", data);
  for (const bool yappc : {true, false}) {
    SCOPED_TRACE(yappc);
    std::filesystem::remove("data.bin");
    settings_[core::kYappcLine] = core::YappcSettingValue(yappc);
    config_.stations.back().options["fault_corrupt_block"] = "4";
    tnc_.OpenTncPort();  // the world again, with the fault
    Connect();
    link_.sent.clear();
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    Run();
    const std::string z(1, '\0');
    if (!yappc) {
      EXPECT_EQ(link_.sent,
                "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 6, 2, 6, 3, 13, 6, 4, 13}) + kConverse);
      const std::string got = ReadFile("data.bin");
      EXPECT_EQ(got.size(), data.size());
      EXPECT_NE(got, data);
      continue;
    }
    EXPECT_EQ(link_.sent, "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 6, 6, 24, 14}) +
                              "Checksum error\r" + kConverse);
    EXPECT_EQ(view_.status(),
              " CHECKSUM ERROR in a data block [CN] / ERRORE di CHECKSUM in un blocco dati [CN]");
    EXPECT_GE(view_.beeps, 1);
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data.substr(0, 750)));
    // The BBS is at its prompt again; without the fault the next YD resumes.
    seen_.clear();
    ASSERT_TRUE(ReadUntil("(H for help) >", 10)) << seen_;
    config_.stations.back().options.erase("fault_corrupt_block");
    tnc_.OpenTncPort();
    Connect();
    link_.sent.clear();
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    Run();
    EXPECT_NE(link_.sent.find(Bytes({6, 1, 21, 9}) + "R" + z + " 256" + z + "C" + z),
              std::string::npos);
    EXPECT_EQ(view_.status(), " File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK");
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data));
  }
}

// With the setting off a resume asks for plain blocks, as before YAPPC.
TEST_F(FbbDownloadTest, TheSettingOffResumesWithoutChecksums) {
  settings_[core::kYappcLine] = "off";
  const std::string remote = Pattern(3000);
  OfferFile("DATA.BIN", remote);
  WriteFile("data.bin", remote.substr(0, 1000));
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  Run();
  const std::string z(1, '\0');
  EXPECT_EQ(link_.sent, "\x03trans\rYD DATA.BIN\r" + Bytes({6, 1, 21, 7}) + "R" + z + " 512" + z +
                            Bytes({6, 3, 13, 6, 4, 13}) + kConverse);
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), remote));
}

TEST_F(FbbDownloadTest, QuitInTheMiddleKeepsWhatArrivedAndJoinsNothing) {
  const std::string remote = Pattern(3000);
  const std::string local = Pattern(1000, 3);
  OfferFile("DATA.BIN", remote);
  WriteFile("data.bin", local);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  for (int i = 0; i < 20000 && figures_.BlocksDone < 3; ++i) Run(0.01);
  ASSERT_EQ(figures_.BlocksDone, 3);
  receiver_.Quit();
  EXPECT_FALSE(receiver_.running());
  const std::string sent = link_.sent;
  Run(5);
  EXPECT_EQ(link_.sent, sent);  // the engine does nothing more
  EXPECT_TRUE(SameBytes(ReadFile("resume.tmp"), remote.substr(512, 750)));
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local));
  EXPECT_FALSE(std::filesystem::exists("data.old"));
}

TEST_F(FbbDownloadTest, TwentyMegabytesKeepTheirSizeAndResumeOffsetExact) {
  const std::int64_t size = 20 * 1024 * 1024 + 1000;
  const std::string remote = Pattern(static_cast<std::size_t>(size));
  const std::string local = remote.substr(0, 20 * 1024 * 1024);
  OfferFile("BIG.BIN", remote);
  WriteFile("big.bin", local);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "BIG.BIN", "big.bin"));
  ASSERT_TRUE(RunUntilState(yapp::kRxAnswerHeader));
  EXPECT_EQ(figures_.FileSize, size);
  EXPECT_EQ(view_.bytes[yapp::kRowSize], "20972520/81924");
  Run();
  const std::string z(1, '\0');
  EXPECT_NE(link_.sent.find(Bytes({21, 14}) + "R" + z + " 20971264" + z + "C" + z),
            std::string::npos);
  EXPECT_EQ(figures_.ResumeOffset, 20971264);
  EXPECT_EQ(figures_.ExpectedBytes, 1256);
  EXPECT_EQ(view_.bytes[yapp::kRowResume], "20971264/81919");
  EXPECT_TRUE(SameBytes(ReadFile("big.bin"), remote));
  EXPECT_EQ(view_.status(), " File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK");
}

// The BBS falls silent after some bytes of the file; each wait ends after
// YappTimeout with its message.
struct SilenceCase {
  long stop_after;  // file bytes the BBS sends
  double state;     // where the receiver waits
  std::string message;
  int beeps;
};

TEST_F(FbbDownloadTest, EachWaitOfTheDataPhaseTimesOut) {
  settings_.YappTimeout = 30;
  settings_[core::kYappcLine] = core::kYappcOff;  // blocks without checksums: the cuts below
  const std::vector<SilenceCase> cases{
      {250, yapp::kRxWaitBlock, " ERROR receiving data blocks / ERRORE sui dati ricevuti", 1},
      {600, yapp::kRxWaitBlockData,
       " TimeOut on receiving data blocks / TimeOut sulla ricezione dei dati", 0},
      {1000, yapp::kRxWaitEndOfFile,
       " TimeOut on receiving EOF [EF] / TimeOut su Rx del codice di Fine File [EF]", 1},
  };
  const std::string data = Pattern(1000);
  for (const auto& c : cases) {
    config_.stations.back().options["fault_stop_after"] = std::to_string(c.stop_after);
    tnc_.OpenTncPort();
    Connect();
    OfferFile("DATA.BIN", data);
    view_ = RecordingView();
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    ASSERT_TRUE(RunUntilState(c.state)) << c.stop_after;
    const double since = clock_.Now();
    Run();
    EXPECT_FALSE(receiver_.running());
    EXPECT_EQ(view_.status(), c.message) << c.stop_after;
    EXPECT_EQ(view_.beeps, c.beeps) << c.stop_after;
    EXPECT_NEAR(clock_.Now() - since, 30 + 4.5, 1.5) << "time-out and the way back to converse";
    // A last block that no EF confirmed is taken off again.
    const std::size_t unconfirmed = c.state == yapp::kRxWaitEndOfFile ? 250 : 0;
    EXPECT_TRUE(
        SameBytes(ReadFile("data.bin"), data.substr(0, c.stop_after / 250 * 250 - unconfirmed)))
        << c.stop_after;
    std::filesystem::remove("data.bin");
  }
}

// A resume into a file the user may not write is refused at the join, with
// the reason; the file stays as it was and what came waits in resume.tmp.
TEST_F(FbbDownloadTest, AResumeIntoAFileTheUserMayNotWriteSaysWhyAndKeepsIt) {
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
  const std::string local = Pattern(1000, 9);
  OfferFile("DATA.BIN", Pattern(3000));
  WriteFile("ro.txt", local);
  std::filesystem::permissions("ro.txt", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  const int result = testing_support::AsOrdinaryUser([this] {
    if (!Start(yapp::kFbbYapp, "DATA.BIN", "ro.txt")) return 3;
    Run();
    return view_.status() ==
                   " File rebuild FAILED, local file kept / Ricostruzione FILE FALLITA, file "
                   "locale conservato (Permission denied)"
               ? 0
               : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(SameBytes(ReadFile("ro.txt"), local));
  EXPECT_FALSE(std::filesystem::exists("ro.old"));
  EXPECT_EQ(ReadFile("resume.tmp").size(), 2488u);
}

TEST_F(FbbDownloadTest, ATimeOutOfAResumedFileStillJoinsWhatArrived) {
  settings_.YappTimeout = 30;
  config_.stations.back().options["fault_stop_after"] = "600";
  tnc_.OpenTncPort();
  Connect();
  const std::string remote = Pattern(3000);
  const std::string local = Pattern(1000, 7);
  OfferFile("DATA.BIN", remote);
  WriteFile("data.bin", local);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  Run();
  EXPECT_TRUE(view_.Showed(" TimeOut on receiving data blocks / TimeOut sulla ricezione dei dati"));
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), local.substr(0, 512) + remote.substr(512, 500)));
  EXPECT_TRUE(SameBytes(ReadFile("data.old"), local));
}

// Stray bytes the station puts after each of its sends (a CR LF between SI
// and the header, between blocks, after EF) are passed over.
TEST_F(FbbDownloadTest, StrayBytesBetweenFramesArePassedOver) {
  config_.stations.back().faults.extra_bytes = "\r\n";
  tnc_.OpenTncPort();
  Connect();
  const std::string data = Pattern(3000);
  OfferFile("DATA.BIN", data);
  ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
  Run();
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data));
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
}

// A resume whose BBS falls silent: what came is joined unless the join would
// shorten the file; a last block that no EF confirmed is taken off first; and
// the failure is the last word, never a rebuild that "worked".
TEST_F(FbbDownloadTest, AFailedResumeNeverShortensTheFileAndKeepsTheError) {
  struct Case {
    const char* stop_after;       // bytes the BBS sends after the offset of 512
    std::size_t joined;           // of them, in the file afterwards (0: file as it was)
    std::string_view status;
  };
  const std::string_view no_block = " ERROR receiving data blocks / ERRORE sui dati ricevuti";
  const Case cases[] = {
      {"0", 0, no_block},
      {"500", 500, no_block},
      // All data, but no EF: the last block of 238 bytes is not trusted.
      {"2488", 2250, " TimeOut on receiving EOF [EF] / TimeOut su Rx del codice di Fine File [EF]"},
  };
  settings_.YappTimeout = 30;
  settings_[core::kYappcLine] = core::kYappcOff;  // blocks without checksums: the cuts above
  const std::string remote = Pattern(3000);
  const std::string local = Pattern(1000, 7);
  OfferFile("DATA.BIN", remote);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_after);
    config_.stations.back().options["fault_stop_after"] = c.stop_after;
    tnc_.OpenTncPort();
    Connect();
    WriteFile("data.bin", local);
    view_.messages.clear();
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    Run();
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"),
                          c.joined ? local.substr(0, 512) + remote.substr(512, c.joined) : local));
    EXPECT_EQ(view_.status(), c.status);
    EXPECT_FALSE(view_.Showed(" File rebuild OK - NORMAL END / Ricostruzione FILE OK - FINE OK"));
  }
}

struct BlockCase {
  int block_size;
  std::size_t file_size;
  std::string size_row;  // after the first block
  std::string length_row;
};

TEST_F(FbbDownloadTest, BlocksOfAnyLengthUpTo256) {
  const std::vector<BlockCase> cases{
      {128, 1000, "1000/8", "128"},
      {250, 1000, "1000/4", "250"},
      {256, 1000, "1000/4", "256"},  // length byte 0
      {256, 512, "512/2", ""},       // no more than one block to come after the first
      {100, 0, "", ""},              // an empty file: the header, then EF
  };
  for (const auto& c : cases) {
    config_.stations.back().options["block_size"] = std::to_string(c.block_size);
    config_.stations.back().options["header_date"] = c.block_size == 128 ? "off" : "on";
    config_.stations.back().options["header_size_padded"] = c.block_size == 128 ? "off" : "on";
    tnc_.OpenTncPort();
    Connect();
    view_ = RecordingView();
    const std::string data = Pattern(c.file_size, c.block_size);
    OfferFile("DATA.BIN", data);
    std::filesystem::remove("data.bin");
    ASSERT_TRUE(Start(yapp::kFbbYapp, "DATA.BIN", "data.bin"));
    Run();
    EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori")
        << c.block_size;
    EXPECT_TRUE(std::filesystem::exists("data.bin")) << c.block_size;
    EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data)) << c.block_size;
    if (!c.length_row.empty()) {
      EXPECT_EQ(view_.bytes[yapp::kRowSize], c.size_row) << c.block_size;
      EXPECT_EQ(view_.bytes[yapp::kRowBlockLength], c.length_row) << c.block_size;
    }
  }
}

TEST_F(ReceiverTest, PlainYappAfterTheUserAskedTheBbs) {
  SetUpWorld();
  Connect();
  const std::string data = Pattern(2000);
  OfferFile("DATA.BIN", data);
  // The command typed in the terminal: "Ready to send" and SI arrive in
  // converse mode, before the receiver starts.
  tnc_.SendLine("YD DATA.BIN");
  ASSERT_TRUE(ReadUntil("protocol.", 30));
  ASSERT_TRUE(receiver_.Start({yapp::kPlainYapp, "Yapp DATA.BIN", "data.bin", 0}));
  Run();
  EXPECT_TRUE(SameBytes(ReadFile("data.bin"), data));
  EXPECT_EQ(link_.sent, "\x03trans\r" + Bytes({6, 1, 6, 2, 6, 3, 13, 6, 4, 13}) + kConverse);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Trasferimento: FINE  senza errori");
  // Exit: the window goes and the terminal reads again.
  EXPECT_TRUE(view_.hidden);
  EXPECT_FALSE(view_.timers[yapp::TransferTimer::kD2Orologio]);
  EXPECT_TRUE(view_.timers[yapp::TransferTimer::kTermTimer]);
}

}  // namespace
}  // namespace yapp_test
