// The program against another program's AX.25: through Direwolf A's KISS port
// (the program's own AX.25) or its AGW port (Direwolf's), over the air to
// Direwolf B, and through B's AGW port to the simulated BBS. Run by
// direwolf_test.sh, which brings the rig up in the current directory and
// names A's port in SKYDRIFT_KISS or SKYDRIFT_AGW. Time is the machine's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/clock.h"
#include "support/kiss_session.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

TEST(Direwolf, ConnectLoginDownloadUploadDisconnect) {
  const std::string kiss = Env("SKYDRIFT_KISS");
  const std::string agw = Env("SKYDRIFT_AGW");
  ASSERT_FALSE(kiss.empty() && agw.empty())
      << "neither SKYDRIFT_KISS nor SKYDRIFT_AGW names a port (run direwolf_test.sh)";
  const std::string data = testing_support::ReadFile("bbs/files/DATA.BIN");
  ASSERT_FALSE(data.empty()) << "no bbs/files/DATA.BIN";
  testing_support::WriteFile("SKYDRIFT.INI",
                             "MYCALL N0SKY\r\nHBAUD 9600\r\nMAXFRAME 7\r\nPACLEN 0\r\n"
                             "FRACK 2\r\nRESPTIME 1\r\nNEWMODE ON\r\n"
                             // Direwolf takes these from the KISS parameters.
                             "TXDELAY 10\r\nPERSIST 255\r\nSLOTTIME 1\r\n");
  testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
  testing_support::WriteSettings(
      {{1, agw.empty() ? "KISS:" + kiss : "AGW:" + agw}, {13, "INI"}, {17, "INI"}, {19, "N0BBS   *"}});

  core::SystemClock clock;
  testing_support::KissSession s(clock, [&clock](double seconds) { clock.Sleep(seconds); });
  const double t0 = clock.Now();
  auto mark = [&](const char* what) { std::printf("%-28s at %6.1f s\n", what, clock.Now() - t0); };
  ASSERT_TRUE(s.Start());
  mark("started");
  s.TypeLine("c N0BBS-1");
  ASSERT_TRUE(s.WaitFor("*** CONNECTED to N0BBS-1", 30));
  // The password responder answers the MD2 challenge; the prompt follows.
  ASSERT_TRUE(s.WaitFor("BBS (H for help) >", 60));
  ASSERT_EQ(s.app().LinkState, core::kLinkUp);
  mark("logged in");

  // Room for a slow 1200 bit/s of payload and then some.
  const double limit = 60 + static_cast<double>(data.size()) / 100;
  const double go = clock.Now();
  ASSERT_TRUE(s.Transfer(false, "DATA.BIN", "data.bin", limit));
  const double took = clock.Now() - go;
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  mark("downloaded");
  std::printf("YD of %zu bytes: %.1f s from GO to its end, %.0f bytes/s\n", data.size(), took,
              static_cast<double>(data.size()) / took);

  if (!Env("SKYDRIFT_DOWNLOAD_ONLY").empty()) return;
  ASSERT_TRUE(s.Transfer(true, "UP.BIN", "data.bin", limit));
  EXPECT_EQ(testing_support::ReadFile("bbs/upload/UP.BIN"), data);
  mark("uploaded");

  s.TypeLine("b");
  EXPECT_TRUE(s.WaitFor("*** DISCONNECTED", 60));
  mark("disconnected");
}

}  // namespace
