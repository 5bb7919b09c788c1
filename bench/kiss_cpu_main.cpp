// The CPU the program takes a byte moved over KISS, both ways: the program
// (forms model, YAPP engines, the TNC inside, the KISS channel; not the
// screen) in real time against skydrift-sim serving the BBS over KISS on a
// loopback port, with a radio so fast that the program is the limit. A YD and
// a YU of bbs/files/DATA.BIN; the process's CPU from GO to the transfer's
// end, divided by the file's bytes. Fails above 2 us a byte.
//
// Run by bench/kiss_cpu.sh, which starts the station and names its port in
// SKYDRIFT_KISS.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/clock.h"
#include "support/kiss_session.h"

namespace {

constexpr double kCeilingMicros = 2.0;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(KissCpu, MicrosecondsOfCpuAByteBothWays) {
  const char* kiss = std::getenv("SKYDRIFT_KISS");
  ASSERT_NE(kiss, nullptr) << "SKYDRIFT_KISS names no KISS port (run bench/kiss_cpu.sh)";
  const std::string data = testing_support::ReadFile("bbs/files/DATA.BIN");
  ASSERT_FALSE(data.empty()) << "no bbs/files/DATA.BIN";
  testing_support::WriteFile("SKYDRIFT.INI",
                             "MYCALL N0SKY\r\nHBAUD 1000000\r\nMAXFRAME 7\r\nPACLEN 0\r\n"
                             "TXDELAY 1\r\nNEWMODE ON\r\n");
  testing_support::WriteSettings({{1, std::string("KISS:") + kiss}, {13, "INI"}, {17, "INI"}});

  core::SystemClock clock;
  testing_support::KissSession s(clock, [&clock](double seconds) { clock.Sleep(seconds); });
  ASSERT_TRUE(s.Start());
  s.TypeLine("c N0BBS-1");
  ASSERT_TRUE(s.WaitFor("BBS (H for help) >", 30));

  std::printf("%-4s %9s %8s %8s %10s %8s\n", "", "bytes", "wall s", "CPU s", "bytes/s", "us/byte");
  for (const bool upload : {false, true}) {
    const double wall0 = clock.Now();
    const double cpu0 = CpuSeconds();
    ASSERT_TRUE(upload ? s.Transfer(true, "UP.BIN", "data.bin", 600)
                       : s.Transfer(false, "DATA.BIN", "data.bin", 600));
    const double cpu = CpuSeconds() - cpu0;
    const double wall = clock.Now() - wall0;
    const double bytes = static_cast<double>(data.size());
    const double micros = 1e6 * cpu / bytes;
    std::printf("%-4s %9.0f %8.2f %8.3f %10.0f %8.2f\n", upload ? "YU" : "YD", bytes, wall, cpu,
                bytes / wall, micros);
    std::fflush(stdout);
    EXPECT_EQ(testing_support::ReadFile(upload ? "bbs/upload/UP.BIN" : "data.bin"), data);
    EXPECT_LE(micros, kCeilingMicros) << (upload ? "YU" : "YD") << ": CPU a byte over the ceiling";
  }
}

}  // namespace
