// The program over KISS against the simulated station in virtual time: the
// TNC inside the program on one end of a radio channel, the simulated BBS on
// the other. A user's session (connect, the MD2 login answered by the
// password responder, YD, YU, disconnect), with and without lost frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "app/transcript_channel.h"
#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "ax25/monitor.h"
#include "core/clock.h"
#include "sim/kiss/kiss_world.h"
#include "sim/world/world_file.h"
#include "support/kiss_session.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"
#include "tnc/tnc.h"

namespace {

std::string World(const std::string& kiss, const std::string& more) {
  return "[kiss]\n" + kiss +
         "\n[bbs N0BBS-1]\npassword LIGHTHOUSE7\nchallenge md2\n"
         "challenge_text N0BBS-1 password\nfiles_dir bbs/files\nupload_dir bbs/upload\n"
         "[echo N0BUSY]\nanswer busy\n" +
         more;
}

constexpr const char* kIni =
    "MYCALL N0SKY\r\nHBAUD 9600\r\nMAXFRAME 7\r\nPACLEN 0\r\nTXDELAY 10\r\nNEWMODE ON\r\n";
constexpr const char* kNoCall =
    "*** MYCALL is not set: type MYCALL and your call, or put MYCALL in SKYDRIFT.INI";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every byte value, in an order that is not a pattern.
std::string Data(std::size_t size) {
  std::string data;
  unsigned x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245 + 12345;
    data += static_cast<char>(x >> 16);
  }
  return data;
}

class KissStationTest : public ::testing::Test {
 protected:
  // `kiss`: the [kiss] section of the world; `transcript`: the line logged
  // as with --transcript; `ini` the start-up file; `more` stations after the
  // usual ones.
  void Begin(const std::string& kiss, sim::Transcript* transcript = nullptr,
             const std::string& ini = kIni, const std::string& more = {}) {
    std::filesystem::create_directories("bbs/files");
    std::filesystem::create_directories("bbs/upload");
    testing_support::WriteFile("SKYDRIFT.INI", ini);
    testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
    testing_support::WriteSettings(
        {{1, "KISS:127.0.0.1:8001"}, {13, "INI"}, {17, "INI"}, {19, "N0BBS   *"}});
    sim::WorldConfig config;
    std::string error;
    ASSERT_TRUE(sim::ParseWorld(World(kiss, more), config, error)) << error;
    core::ChannelFactory factory = [this, config](const core::PortSettings&, std::string& error)
        -> std::unique_ptr<core::ByteChannel> {
      auto world = sim::MakeKissChannel(clock_, config, error);
      if (!world) return nullptr;
      world_ = &world->world();
      wire_ = world.get();
      auto channel = std::make_unique<tnc::KissChannel>(clock_, std::move(world));
      channel->SetFrameLog([this](bool sent, std::string_view frame) {
        on_air_.push_back({sent, std::string(frame)});
      });
      channel->Write({});
      return channel;
    };
    if (transcript) factory = WithTranscript(std::move(factory), *transcript, clock_);
    session_ = std::make_unique<testing_support::KissSession>(
        clock_, [this](double s) { clock_.Advance(s); }, std::move(factory));
    ASSERT_TRUE(session_->Start());
  }

  void Login() {
    session_->TypeLine("c N0BBS-1");
    ASSERT_TRUE(session_->WaitFor("*** CONNECTED to N0BBS-1", 30));
    ASSERT_TRUE(session_->WaitFor("BBS (H for help) >", 60));
    ASSERT_EQ(session_->app().LinkState, core::kLinkUp);
  }

  // The frames the terminal's TNC sent, as the monitor shows them.
  std::vector<std::string> SentFrames() const {
    std::vector<std::string> out;
    for (const std::string& bytes : world_->sent_by_terminal()) {
      ax25::Frame f;
      if (ax25::ParseFrame(bytes, f) == ax25::ParseResult::kOk)
        out.push_back(ax25::MonitorHeader(f) + (f.info.empty() ? "" : " " + f.info));
    }
    return out;
  }

  struct OnAir {
    bool ours;
    std::string bytes;
  };
  // The frames of ours and those heard (what the air spoiled is not among
  // them), I and S frames read modulo 128 from `from` on when `modulo128`.
  std::vector<std::pair<bool, ax25::Frame>> Air(std::size_t from, bool modulo128) const {
    std::vector<std::pair<bool, ax25::Frame>> out;
    for (std::size_t i = from; i < on_air_.size(); ++i) {
      ax25::Frame f;
      EXPECT_EQ(ax25::ParseFrame(on_air_[i].bytes, f, modulo128), ax25::ParseResult::kOk);
      out.emplace_back(on_air_[i].ours, f);
    }
    return out;
  }

  testing_support::TempDir dir_;
  std::vector<OnAir> on_air_;  // a transcript takes the frame log instead
  core::VirtualClock clock_;
  std::unique_ptr<testing_support::KissSession> session_;
  sim::KissWorld* world_ = nullptr;
  sim::KissChannel* wire_ = nullptr;  // the KISS TNC's end
};

TEST_F(KissStationTest, ConnectLoginDownloadUploadDisconnect) {
  Begin("bit_rate 9600");
  const std::string data = Data(20000);
  testing_support::WriteFile("bbs/files/DATA.BIN", data);
  // The start-up file went to the TNC inside, and the KISS TNC got its
  // parameters from the TNC settings.
  ASSERT_NE(world_, nullptr);
  EXPECT_EQ(world_->parameters().at(static_cast<int>(ax25::KissCommand::kTxDelay)), 10);
  EXPECT_EQ(world_->parameters().at(static_cast<int>(ax25::KissCommand::kPersistence)), 63);
  EXPECT_EQ(world_->parameters().at(static_cast<int>(ax25::KissCommand::kSlotTime)), 10);
  Login();

  ASSERT_TRUE(session_->Transfer(false, "DATA.BIN", "data.bin", 600));
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  ASSERT_TRUE(session_->Transfer(true, "UP.BIN", "data.bin", 600));
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), data);

  session_->TypeLine("b");
  EXPECT_TRUE(session_->WaitFor("*** DISCONNECTED", 60));
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
}

// A saved session is a file like any other: the TNC's reports in it, a new
// link's among them, are its data and end no download.
TEST_F(KissStationTest, AFileThatHoldsTheTncsReportsComesWhole) {
  Begin("bit_rate 9600");
  std::string data = Data(3000);
  for (int i = 0; i < 8; ++i)
    data += "*** DISCONNECTED\rcmd:*** CONNECT request: N0BBS-1\r*** CONNECTED to N0BBS-1\r" +
            Data(700);
  testing_support::WriteFile("bbs/files/SESSION.LOG", data);
  Login();
  ASSERT_TRUE(session_->Transfer(false, "SESSION.LOG", "session.log", 600))
      << session_->last_status();
  EXPECT_EQ(testing_support::ReadFile("session.log"), data);
  EXPECT_EQ(session_->app().LinkState, core::kLinkUp);
}

// A BBS that restarts in the middle of a download and calls again: the
// download ends as on a lost link with what came before the gap kept, never
// with a gap in the file, and a YD after a new call resumes it whole.
TEST_F(KissStationTest, ABbsThatRestartsInADownload) {
  // A window of 7 under 2.2 as well: the restarted BBS calls once, into the
  // old link, which the TNC ends. Behind 32 frames of the old link in its
  // KISS TNC the restarted BBS's T1 runs out and it calls twice; the second
  // call comes while the transfer has still to see the end of the link, and
  // is refused, so the report stays the last thing the transfer reads.
  for (const int emaxframe : {7, 32}) {
    SCOPED_TRACE("emaxframe " + std::to_string(emaxframe));
    std::filesystem::remove("data.bin");
    Begin("bit_rate 9600\nemaxframe " + std::to_string(emaxframe), nullptr, kIni,
          "[bbs N0BBS-2]\npassword LIGHTHOUSE7\nchallenge md2\nchallenge_text N0BBS-1 password\n"
          "files_dir bbs/files\nupload_dir bbs/upload\nrestart_after 8000\n");
    const std::string data = Data(20000);
    testing_support::WriteFile("bbs/files/DATA.BIN", data);
    for (int call = 0; call < 2; ++call) {
      session_->app().tnc.SendText("\x03");  // the TNC may be in converse mode
      session_->TypeLine("c N0BBS-2");
      for (int i = 0; i < 600 && session_->app().LinkState != core::kLinkUp; ++i)
        session_->driver().Wait(0.1);
      ASSERT_EQ(session_->app().LinkState, core::kLinkUp);
      session_->driver().Wait(10);  // the login, answered by the password responder
      ASSERT_TRUE(session_->WaitFor("BBS (H for help) >", 60));
      if (call == 1) break;
      ASSERT_TRUE(session_->RunTransfer(false, "DATA.BIN", "data.bin", 600));
      EXPECT_NE(session_->last_status().find("Link lost"), std::string::npos)
          << session_->last_status();
      const std::string kept = testing_support::ReadFile("data.bin");
      EXPECT_GT(kept.size(), 0u) << session_->Screen();
      EXPECT_LT(kept.size(), data.size());
      EXPECT_EQ(kept, data.substr(0, kept.size()));
      EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
      session_->driver().Wait(5);  // past the time callers are refused
    }
    ASSERT_TRUE(session_->Transfer(false, "DATA.BIN", "data.bin", 600));
    EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  }
}

TEST_F(KissStationTest, LostAndCorruptFramesCostTimeNotData) {
  Begin("bit_rate 9600\nloss 0.05\ncorrupt 0.02\nseed 7");
  const std::string data = Data(20000);
  testing_support::WriteFile("bbs/files/DATA.BIN", data);
  Login();
  ASSERT_TRUE(session_->Transfer(false, "DATA.BIN", "data.bin", 900));
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  ASSERT_TRUE(session_->Transfer(true, "UP.BIN", "data.bin", 900));
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), data);
}

// Both ways over a channel that spoils frames, against a BBS of each AX.25
// version: the file whole, and the link as the air shows it. A 2.2 BBS takes
// our SABME, the link runs modulo 128, and a frame lost is asked for by SREJ
// and sent again alone (no REJ, and no window sent again from the gap on);
// a 2.0 BBS answers the SABME with DM, the call goes again as SABM, and the
// link runs modulo 8 without SREJ.
TEST_F(KissStationTest, YdAndYuOverSpoiledSoundAgainstA22AndA20Bbs) {
  using T = ax25::FrameType;
  const std::string data = Data(20000);
  for (const std::string version : {"2.2", "2.0"}) {
    SCOPED_TRACE("a " + version + " BBS");
    const bool v22 = version == "2.2";
    on_air_.clear();
    std::filesystem::remove("data.bin");
    std::filesystem::remove("bbs/upload/UP.BIN");
    Begin("bit_rate 9600\nloss 0.04\ncorrupt 0.02\nseed 11\nversion " + version);
    testing_support::WriteFile("bbs/files/DATA.BIN", data);
    Login();
    // The call as the air shows it, a frame spoiled and sent again aside.
    std::vector<std::string> call;
    for (const auto& [ours, f] : Air(0, false)) {
      const std::string shown = ax25::MonitorHeader(f);
      if ((f.type == T::kSABM || f.type == T::kSABME || f.type == T::kDM || f.type == T::kUA) &&
          (call.empty() || call.back() != shown))
        call.push_back(shown);
    }
    const std::vector<std::string> expected =
        v22 ? std::vector<std::string>{"N0SKY>N0BBS-1 <SABME>", "N0BBS-1>N0SKY <UA>"}
            : std::vector<std::string>{"N0SKY>N0BBS-1 <SABME>", "N0BBS-1>N0SKY <DM>",
                                       "N0SKY>N0BBS-1 <C>", "N0BBS-1>N0SKY <UA>"};
    EXPECT_EQ(call, expected);

    for (const bool up : {false, true}) {
      SCOPED_TRACE(up ? "YU" : "YD");
      const std::size_t from = on_air_.size();
      const sim::KissAirCounts before = world_->air().counts();
      const std::string name = up ? "UP.BIN" : "DATA.BIN";
      ASSERT_TRUE(session_->Transfer(up, name, up ? "up.bin" : "data.bin", 900));
      EXPECT_EQ(testing_support::ReadFile(up ? "bbs/upload/UP.BIN" : "data.bin"), data);
      if (!up) testing_support::WriteFile("up.bin", data);
      const std::size_t spoiled = world_->air().counts().lost + world_->air().counts().corrupted -
                                  before.lost - before.corrupted;
      // The sender's I frames that went (or, heard, came) more than once.
      std::set<std::pair<int, std::string>> seen;
      int again = 0, srej = 0, rej = 0;
      for (const auto& [ours, f] : Air(from, v22)) {
        if (f.type == T::kI && ours == up && !seen.insert({f.ns, f.info}).second) ++again;
        // The receiver asks for what it lacks.
        srej += f.type == T::kSREJ && ours != up;
        rej += f.type == T::kREJ && ours != up;
      }
      EXPECT_GT(spoiled, 0u);
      if (v22) {
        EXPECT_GT(srej, 0);
        EXPECT_EQ(rej, 0);
        EXPECT_LE(again, static_cast<int>(spoiled)) << srej << " SREJ";
      } else {
        EXPECT_EQ(srej, 0);
      }
      std::printf("%s %s: %zu frames spoiled, %d I frames again, %d SREJ, %d REJ\n",
                  version.c_str(), up ? "YU" : "YD", spoiled, again, srej, rej);
    }
  }
}

TEST_F(KissStationTest, ABusyStationAndOneThatIsNotThere) {
  Begin("bit_rate 9600");
  session_->TypeLine("c N0BUSY");
  EXPECT_TRUE(session_->WaitFor("*** N0BUSY busy", 30));
  session_->TypeLine("RETRY 2");
  session_->TypeLine("c N0GONE");
  EXPECT_TRUE(session_->WaitFor("*** retry count exceeded", 120));
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
}

// A transcript of the line changes nothing of the link's pace: an upload goes
// as fast with it as without.
TEST_F(KissStationTest, ATranscriptKeepsTheUploadAtTheLinksPace) {
  const std::string data = Data(20000);
  double seconds[2] = {};
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  sim::Transcript transcript(log);
  for (int logged = 0; logged < 2; ++logged) {
    Begin("bit_rate 9600", logged ? &transcript : nullptr);
    testing_support::WriteFile("up.bin", data);
    Login();
    const double start = clock_.Now();
    const std::string name = "UP" + std::to_string(logged) + ".BIN";
    ASSERT_TRUE(session_->Transfer(true, name, "up.bin", 600));
    seconds[logged] = clock_.Now() - start;
    EXPECT_EQ(testing_support::ReadFile("bbs/upload/" + name), data);
  }
  EXPECT_LT(seconds[1], seconds[0] * 1.1) << seconds[0] << " s without, " << seconds[1] << " with";
  session_.reset();
  std::fclose(log);
}

// An upload keeps the window full: each window of 7 I frames goes out in one
// transmission, answered by one RR, however fast line 2 says the serial
// line is (it means nothing on a KISS port).
TEST_F(KissStationTest, AnUploadSendsAWindowATransmission) {
  Begin("bit_rate 9600");
  const std::string data = Data(100 * 256);
  testing_support::WriteFile("up.bin", data);
  Login();
  const std::size_t before = world_->air().counts().keyups;
  ASSERT_TRUE(session_->Transfer(true, "UP.BIN", "up.bin", 600));
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), data);
  // 100 blocks of 256 bytes and 3 of framing (YAPPC) in frames of 256: 102
  // I frames, 15 windows; each one transmission of ours and one RR, plus
  // about 20 for the command, the description and the YAPP exchange around
  // the data. (A frame a transmission, each with its RR, would be over 200.)
  const std::size_t windows = (100 * 259 + 255) / 256 / 7 + 1;
  EXPECT_LE(world_->air().counts().keyups - before, 2 * windows + 20);
}

// The KISS TNC goes away (Direwolf killed, the cable pulled) with the link
// up: the link ends as a disconnect would, for the terminal and for a
// transfer under way alike, before the port error panel.
TEST_F(KissStationTest, AKissTncThatVanishesEndsTheLinkInTheTerminal) {
  Begin("bit_rate 9600");
  Login();
  wire_->Close();
  EXPECT_TRUE(session_->WaitFor("*** DISCONNECTED", 5));
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
  EXPECT_TRUE(session_->driver().Visible(core::kTerminalWindow, "ComTryCMD"));
}

TEST_F(KissStationTest, AKissTncThatVanishesEndsATransferAsALostLink) {
  Begin("bit_rate 1200");
  testing_support::WriteFile("bbs/files/DATA.BIN", Data(50000));
  Login();
  clock_.At(clock_.Now() + 30, [this] { wire_->Close(); });
  EXPECT_TRUE(session_->RunTransfer(false, "DATA.BIN", "data.bin", 120));
  EXPECT_NE(session_->last_status().find("Link lost"), std::string::npos)
      << session_->last_status();
  EXPECT_EQ(session_->app().LinkState, core::kLinkDown);
}

// NoKiss has no KISS mode to leave on a KISS: port: it says so once and
// sends nothing, so the start-up file does not go to the TNC again.
TEST_F(KissStationTest, NoKissSaysItHasNothingToDo) {
  Begin("bit_rate 9600");
  ASSERT_TRUE(session_->WaitFor("NEWMODE", 10));
  auto& driver = session_->driver();
  ASSERT_TRUE(driver.Click(core::kTerminalWindow, "MenuLabel"));
  const double before = clock_.Now();
  ASSERT_TRUE(driver.Click(core::kTerminalWindow, "KissLabel"));
  driver.Wait(3);
  const std::string screen = session_->Screen();
  const std::string note = "NoKiss: nothing to do on a KISS: or AGW: port (the TNC is this program's own).";
  EXPECT_EQ(screen.find(note), screen.rfind(note)) << screen;
  EXPECT_NE(screen.find(note), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Not while disconnected"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("MYCALL was N0SKY"), std::string::npos) << screen;
  EXPECT_LT(clock_.Now() - before, 3.5);  // no pauses of the KISS exit
  EXPECT_EQ(session_->app().LineBuffer[static_cast<std::size_t>(session_->app().LineBufferPos) - 1],
            note);
}

// A folder whose start-up file gives no MYCALL: the terminal says how to set
// it, and nothing reaches the air, not even for a typed connect.
TEST_F(KissStationTest, NothingIsSentWithoutACallsign) {
  Begin("bit_rate 9600", nullptr, "HBAUD 9600\r\nNEWMODE ON\r\n");
  ASSERT_TRUE(session_->WaitFor(kNoCall, 10));
  session_->TypeLine("c N0BBS-1");
  session_->driver().Wait(30);
  EXPECT_EQ(Count(session_->Screen(), kNoCall), 2u) << session_->Screen();
  session_->TypeLine("MYCALL NOCALL");
  EXPECT_TRUE(session_->WaitFor("?bad", 5));
  EXPECT_TRUE(world_->sent_by_terminal().empty());
  EXPECT_EQ(world_->air().counts().sent, 0u);
}

// A station's beacon through a digipeater on the monitor, with its path; our
// unconnected line and our beacon on the air.
TEST_F(KissStationTest, TheMonitorUnprotoAndBeacons) {
  Begin("bit_rate 9600", nullptr, std::string(kIni) + "MONITOR ON\r\n",
        "[echo RELAY-1]\n[echo N0ECHO]\nbeacon N0ECHO, an echo station\\r73\n"
        "beacon_every 20\nbeacon_via RELAY-1\n");
  // Heard straight from the station and again as the digipeater repeats it.
  ASSERT_TRUE(session_->WaitFor("N0ECHO>CQ,RELAY-1* <UI>:\nN0ECHO, an echo station\n73\n", 30));
  EXPECT_NE(session_->Screen().find("N0ECHO>CQ,RELAY-1 <UI>:\nN0ECHO, an echo station\n73\n"),
            std::string::npos);
  session_->TypeLine("MONITOR OFF");
  session_->TypeLine("MH");
  EXPECT_TRUE(session_->WaitFor("via RELAY-1", 5));

  session_->TypeLine("UNPROTO N0ALL VIA RELAY-1");
  session_->TypeLine("BTEXT N0SKY in JO59, SKYDRIFT");
  session_->TypeLine("BEACON EVERY 1");
  session_->TypeLine("K");
  session_->TypeLine("hello all");
  session_->driver().Wait(61);
  EXPECT_EQ(SentFrames(), (std::vector<std::string>{"N0SKY>N0ALL,RELAY-1 <UI> hello all\r",
                                                     "N0SKY>N0ALL,RELAY-1 <UI> N0SKY in JO59, SKYDRIFT"}));
}

// --transcript: the frames on the air among the lines, in the monitor's form.
TEST_F(KissStationTest, TheTranscriptLogsEachFrame) {
  std::FILE* file = std::fopen("line.log", "w");
  ASSERT_NE(file, nullptr);
  auto transcript = std::make_unique<sim::Transcript>(file);
  Begin("bit_rate 9600", transcript.get());
  Login();
  session_.reset();
  transcript.reset();
  std::fclose(file);
  const std::string log = testing_support::ReadFile("line.log");
  const auto typed = log.find(" > c N0BBS-1\\r\n");
  const auto sabm = log.find(" => N0SKY>N0BBS-1 <SABME>\n");  // a 2.2 call, answered UA
  const auto ua = log.find(" <= N0BBS-1>N0SKY <UA>\n");
  const auto banner = log.find(" <= N0BBS-1>N0SKY <I R0 S0>: [FBB-");
  const auto reported = log.find(" < *** CONNECTED to N0BBS-1\\r\\n");
  ASSERT_NE(typed, std::string::npos) << log;
  ASSERT_NE(sabm, std::string::npos) << log;
  ASSERT_NE(ua, std::string::npos) << log;
  ASSERT_NE(banner, std::string::npos) << log;
  ASSERT_NE(reported, std::string::npos) << log;
  EXPECT_LT(typed, sabm);
  EXPECT_LT(sabm, ua);
  EXPECT_LT(ua, reported);
}

}  // namespace
