// The receiver against a scripted sender: bytes fed tick by tick, so a test
// controls exactly what has arrived when each state runs.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "fake_link.h"
#include "receiver_fixture.h"
#include "support/temp_dir.h"
#include "yapp/receiver.h"

namespace yapp_test {
namespace {

using testing_support::ReadFile;

const std::string z(1, '\0');

class ScriptedReceiverTest : public ::testing::Test {
 protected:
  ScriptedReceiverTest() {
    settings_.YappTimeout = 180;
    settings_[16] = "ENG";
    yapp::InitYappFrames(frames_);
  }

  void Tick(int n = 1) {
    for (int i = 0; i < n && receiver_.running(); ++i) {
      receiver_.ReceiverTick();
      clock_.Advance(1.0 / 190);
    }
  }
  bool TickUntil(double state, int limit = 100000) {
    for (int i = 0; i < limit && receiver_.running() && receiver_.RxState() != state; ++i) Tick();
    return receiver_.RxState() == state;
  }
  // Plain YAPP up to the wait for the header, RR sent.
  void StartPlain(const std::string& local = "out.bin") {
    ASSERT_TRUE(receiver_.Start({yapp::kPlainYapp, "Yapp X", local, 1}));
    link_.Queue(Bytes({5, 1}));
    ASSERT_TRUE(TickUntil(yapp::kRxWaitHeader));
  }
  // Feeds `bytes` one a tick.
  void Trickle(const std::string& bytes) {
    for (char c : bytes) {
      link_.Queue(std::string(1, c));
      Tick();
    }
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  FakeLink link_{clock_};
  core::Settings settings_;
  core::YappFrames frames_;
  core::TransferFigures figures_;
  RecordingView view_;
  yapp::Receiver receiver_{link_, clock_, view_, settings_, frames_, figures_};
};

TEST_F(ScriptedReceiverTest, AHeaderSplitOverManyTicksIsReadWhole) {
  StartPlain();
  // One byte a tick, so the states see the name before its 0 has come.
  Trickle(Bytes({1, 15}) + "NAME.TXT" + z + "   300" + z);
  ASSERT_TRUE(TickUntil(yapp::kRxWaitBlock));
  EXPECT_EQ(figures_.FileSize, 300);
  EXPECT_EQ(figures_.BlockCount, 2);
  EXPECT_EQ(view_.bytes[yapp::kRowSize], "   300/2");  // the size text as received
  EXPECT_TRUE(link_.sent.ends_with(Bytes({6, 1, 6, 2})));
  const std::string data(300, 'd');
  Trickle(Bytes({2, 0}) + data.substr(0, 256) + Bytes({2, 44}) + data.substr(256) + Bytes({3, 1}));
  link_.Queue(Bytes({4, 1}));
  Tick(50);
  EXPECT_EQ(ReadFile("out.bin"), data);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Trasferimento: FINE  senza errori");
}

TEST_F(ScriptedReceiverTest, AnUnreadableSizeEndsTheTransferAndWritesNothing) {
  for (const std::string size : {"12x4", "", "99999999999999999999", "-5"}) {
    std::filesystem::remove("out.bin");
    link_.sent.clear();
    StartPlain();
    link_.Queue(Bytes({1, 9}) + "NAME" + z + size + z);
    Tick(30);
    EXPECT_EQ(receiver_.RxState(), yapp::kRxAwaitCancelAnswer) << size;
    link_.Queue(Bytes({6, 5}));  // the sender's CA
    Tick(30);
    EXPECT_FALSE(receiver_.running()) << size;
    EXPECT_EQ(view_.status(),
              " Invalid file size in the header / Dimensione del file non valida nella testata")
        << size;
    EXPECT_TRUE(link_.sent.ends_with(Bytes({6, 1, 24, 17}) + "Invalid file size\r")) << size;
    EXPECT_FALSE(std::filesystem::exists("out.bin")) << size;
  }
}

TEST_F(ScriptedReceiverTest, NoHeaderTimesOutInStateFive) {
  StartPlain();
  const double since = clock_.Now();
  Tick(190 * 200);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(),
            " TimeOut on receiving File Header / TimeOut su ricezione Testata del File");
  EXPECT_NEAR(clock_.Now() - since, 181, 1.1);
}

TEST_F(ScriptedReceiverTest, AHeaderThatStopsHalfWayTimesOutToo) {
  StartPlain();
  link_.Queue(Bytes({1, 9}) + "NAME");  // no 0 ever comes
  Tick(190 * 200);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(),
            " TimeOut on receiving File Header / TimeOut su ricezione Testata del File");
}

TEST_F(ScriptedReceiverTest, ACancelTricklingInAfterEndOfFileIsSeen) {
  StartPlain();
  link_.Queue(Bytes({1, 7}) + "N" + z + "3" + z + Bytes({2, 3}) + "abc");
  ASSERT_TRUE(TickUntil(yapp::kRxWaitEndOfFile));
  Trickle(Bytes({3, 1}));
  Tick(20);  // 0.1 s
  EXPECT_EQ(receiver_.RxState(), yapp::kRxWaitEndOfFile);
  link_.Queue(Bytes({24}));
  Tick(20);
  EXPECT_EQ(receiver_.RxState(), yapp::kRxWaitEndOfFile);
  link_.Queue(Bytes({6}) + "Abort\r");
  Tick(10);
  EXPECT_EQ(figures_.SenderCancelled, 1);
  EXPECT_FALSE(receiver_.running());
  EXPECT_TRUE(link_.sent.ends_with(Bytes({6, 1, 6, 2})));  // neither AF nor AT
  EXPECT_EQ(ReadFile("out.bin"), "abc");
}

TEST_F(ScriptedReceiverTest, PlainYappWithoutALocalNameDoesNotStart) {
  EXPECT_FALSE(receiver_.Start({yapp::kPlainYapp, "Yapp X", "", 1}));
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(), "Local File name required / MANCA il nome del file LOCALE");
  EXPECT_EQ(view_.beeps, 1);
  EXPECT_TRUE(link_.sent.empty());
}

TEST_F(ScriptedReceiverTest, PlainYappWaitsThreeTimeOutsForSendInit) {
  ASSERT_TRUE(receiver_.Start({yapp::kPlainYapp, "Yapp X", "out.bin", 1}));
  const double since = clock_.Now();
  Tick(190 * 600);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(),
            " TimeOut on waiting for Send Init [SI] / TimeOut in attesa codice [SI]");
  EXPECT_NEAR(clock_.Now() - since, 2 + 3 * 180 + 1, 1.1);
}

TEST_F(ScriptedReceiverTest, AStaleResumeOfAnAbandonedTransferIsNotJoined) {
  testing_support::WriteFile("out.bin", "keep me");
  testing_support::WriteFile("resume.tmp", "old data");
  figures_.Resuming = 1;  // as an abandoned resumed transfer leaves it
  figures_.ResumeAllowed = "Y";
  settings_.YappTimeout = 5;
  ASSERT_TRUE(receiver_.Start({yapp::kFbbYapp, "YD X", "out.bin", 1}));
  link_.Queue(Bytes({5, 1}));  // SI, then no header
  Tick(190 * 30);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(ReadFile("out.bin"), "keep me");
}

// A local file that cannot be opened or written is an error, never a normal
// end; the sender is told with CN, and what it still sends until its answer
// CA is dropped.
TEST_F(ScriptedReceiverTest, AFileThatCannotBeWrittenIsAnErrorNotANormalEnd) {
  const std::string cancel = Bytes({24, 16}) + "Local file error\r";
  StartPlain("no/such/dir/out.bin");
  link_.Queue(Bytes({1, 7}) + "N" + z + "3" + z);
  Tick(30);
  EXPECT_EQ(view_.status(),
            " ERROR opening the file for the data / ERRORE in apertura del file per i dati"
            " (No such file or directory)");
  EXPECT_TRUE(link_.sent.ends_with(Bytes({6, 2}) + cancel));
  EXPECT_EQ(receiver_.RxState(), yapp::kRxAwaitCancelAnswer);
  link_.Queue(Bytes({2, 3}) + "abc" + Bytes({3, 1, 6, 5}) + "ready\r");
  Tick(30);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(),
            " ERROR opening the file for the data / ERRORE in apertura del file per i dati"
            " (No such file or directory)");
  // Only the text after CA is left for the terminal.
  EXPECT_EQ(std::string(link_.incoming.begin(), link_.incoming.end()), "ready\r");

  // A disk that fills up: files may not grow past 1000 bytes.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  link_.incoming.clear();
  link_.sent.clear();
  StartPlain();
  link_.Queue(Bytes({1, 10}) + "N" + z + "2000" + z);
  for (int i = 0; i < 8; ++i) link_.Queue(Bytes({2, 250}) + std::string(250, 'd'));
  link_.Queue(Bytes({3, 1, 4, 1}));
  Tick(200);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(link_.sent.ends_with(cancel));
  EXPECT_EQ(link_.sent.find(Bytes({6, 3})), std::string::npos);  // no AF
  Tick(190 * 12);  // no CA: ten seconds of silence end the wait
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(),
            " ERROR writing the received data / ERRORE di scrittura dei dati ricevuti"
            " (File too large)");
  EXPECT_FALSE(view_.Showed(" Transfer: NORMAL END / Trasferimento: FINE  senza errori"));
  EXPECT_TRUE(link_.incoming.empty());
}

// The frames of a plain YAPP file of `data`: header, 256-byte blocks (the
// last one shorter), EF and ET.
std::string PlainFile(const std::string& data) {
  std::string frames = Bytes({1, 12}) + "N" + z + std::to_string(data.size()) + z;
  for (std::size_t at = 0; at < data.size(); at += 256) {
    const std::string block = data.substr(at, 256);
    frames += Bytes({2, static_cast<int>(block.size() & 0xff)}) + block;
  }
  return frames + Bytes({3, 1, 4, 1});
}

// However the bytes arrive, a byte a tick or all at once, the same file
// lands on disk and the same answers go on the line; blocks that wait
// together are all taken in the one tick that finds them.
TEST_F(ScriptedReceiverTest, BlocksThatArriveTogetherAreAllTakenInOneTick) {
  const std::string data = Pattern(40 * 256 + 100);
  const std::string frames = PlainFile(data);
  std::string sent_trickled;
  for (const bool burst : {false, true}) {
    std::filesystem::remove("out.bin");
    link_.sent.clear();
    StartPlain();
    if (burst) {
      link_.Queue(frames);
      Tick();  // the header's start; the rest into RxBuffer
      ASSERT_TRUE(TickUntil(yapp::kRxWaitBlock, 10));
      Tick();
      EXPECT_EQ(figures_.BlocksDone, 41);
      EXPECT_EQ(receiver_.RxState(), yapp::kRxCloseRecordFile);
    } else {
      Trickle(frames);
    }
    Tick(100);
    EXPECT_FALSE(receiver_.running()) << burst;
    EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Trasferimento: FINE  senza errori");
    EXPECT_TRUE(SameBytes(ReadFile("out.bin"), data)) << burst;
    if (burst)
      EXPECT_EQ(link_.sent, sent_trickled);
    else
      sent_trickled = link_.sent;
  }
  EXPECT_EQ(sent_trickled, Bytes({3}) + "trans\r" + Bytes({6, 1, 6, 2, 6, 3, 13, 6, 4, 13}));
}

// A sender far ahead of the receiver waits at the link: the receiver holds
// no more than its bound, and takes the rest as it makes room.
TEST_F(ScriptedReceiverTest, TheLinkIsReadNoFurtherThanTheBound) {
  const std::string data = Pattern(200000);
  StartPlain();
  const std::string frames = PlainFile(data);
  link_.Queue(frames);
  Tick();
  EXPECT_EQ(receiver_.rx_buffer().size(), yapp::kRxBufferLimit);
  EXPECT_EQ(link_.incoming.size(), frames.size() - yapp::kRxBufferLimit);
  std::size_t most = 0;
  while (receiver_.running()) {
    Tick();
    most = std::max(most, receiver_.rx_buffer().size());
  }
  EXPECT_EQ(most, yapp::kRxBufferLimit);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Trasferimento: FINE  senza errori");
  EXPECT_TRUE(SameBytes(ReadFile("out.bin"), data));
}

// A full buffer that the waiting state cannot consume ends the transfer at
// once instead of leaving the port unread until the time-out; before plain
// YAPP's SI, where everything is dropped anyway, the oldest bytes go.
TEST_F(ScriptedReceiverTest, AFullBufferNothingCanConsumeEndsTheTransfer) {
  StartPlain();
  link_.Queue(Bytes({1, 9}) + "NAME" + std::string(100000, 'x'));  // no 0 ever comes
  Tick(10);
  EXPECT_FALSE(receiver_.running());
  EXPECT_EQ(view_.status(), " Receive buffer full / Buffer di ricezione pieno");
  EXPECT_EQ(view_.beeps, 1);

  link_.incoming.clear();
  link_.sent.clear();
  ASSERT_TRUE(receiver_.Start({yapp::kPlainYapp, "Yapp X", "out.bin", 1}));
  link_.Queue(std::string(150000, 't') + Bytes({5, 1}));
  ASSERT_TRUE(TickUntil(yapp::kRxWaitHeader, 50));
  EXPECT_LE(receiver_.rx_buffer().size(), yapp::kRxBufferLimit);
  EXPECT_EQ(link_.sent, Bytes({3}) + "trans\r" + Bytes({6, 1}));
}

// Quit, with the CN it sends, in the middle of a burst larger than the
// bound: what was stored stays, the rest up to the sender's CA is dropped,
// the text after CA is the terminal's.
TEST_F(ScriptedReceiverTest, QuitInTheMiddleOfABurstCancelsAndDropsTheRest) {
  const std::string data = Pattern(200000);
  const std::string cancel = Bytes({24, 21}) + "Cancelled by the user\r";
  for (const bool with_cancel : {true, false}) {
    std::filesystem::remove("out.bin");
    link_.incoming.clear();
    link_.sent.clear();
    view_ = RecordingView();
    StartPlain();
    std::string frames = PlainFile(data);
    frames.resize(frames.size() - 4);  // the sender stops at our CN, before EF
    link_.Queue(frames + Bytes({6, 5}) + "ready\r");
    ASSERT_TRUE(TickUntil(yapp::kRxWaitBlock, 50));
    Tick();
    const auto stored = static_cast<std::size_t>(figures_.BytesDone);
    ASSERT_GT(stored, 0u);
    ASSERT_LT(stored, data.size());
    if (with_cancel) {
      ASSERT_TRUE(receiver_.Cancel());
      EXPECT_TRUE(link_.sent.ends_with(Bytes({6, 2}) + cancel));
      Tick(200);
      EXPECT_FALSE(receiver_.running());
      EXPECT_TRUE(view_.hidden);
      EXPECT_EQ(std::string(link_.incoming.begin(), link_.incoming.end()), "ready\r");
    } else {
      receiver_.Quit();
      const std::string sent = link_.sent;
      Tick(5);
      EXPECT_EQ(link_.sent, sent);
      EXPECT_FALSE(receiver_.running());
    }
    EXPECT_TRUE(SameBytes(ReadFile("out.bin"), data.substr(0, stored))) << with_cancel;
  }
}

TEST_F(ScriptedReceiverTest, ATransferAcrossMidnightTimesAndEndsAsAnyOther) {
  clock_.AdvanceTo(86400 - 3);  // 23:59:57 of the first day
  StartPlain();
  link_.Queue(Bytes({1, 7}) + "N" + z + "3" + z);
  ASSERT_TRUE(TickUntil(yapp::kRxWaitBlock));
  clock_.Advance(10);  // the block comes after midnight
  link_.Queue(Bytes({2, 3}) + "abc" + Bytes({3, 1, 4, 1}));
  Tick(100);
  EXPECT_EQ(view_.status(), " Transfer: NORMAL END / Trasferimento: FINE  senza errori");
  EXPECT_EQ(view_.times[yapp::kRowElapsed], "00:00:10");
  EXPECT_EQ(view_.times[yapp::kRowEndAt].substr(0, 6), "00:00:");
}

}  // namespace
}  // namespace yapp_test
