// The printer layer: the echo is one job from its first write to EndEcho, a
// printout is a job of its own, and a missing or refusing printer fails.
#include "core/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/fake_printer.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FakePrinter;
using testing_support::PrinterLog;

TEST(PrinterTest, EchoIsOneJobUntilItEnds) {
  auto log = std::make_shared<PrinterLog>();
  core::Printer printer(FakePrinter(log));
  EXPECT_TRUE(printer.Echo(std::string(1, '\0')));  // the test byte opens the job
  EXPECT_TRUE(printer.echo_open());
  EXPECT_TRUE(printer.Echo("ab"));
  EXPECT_TRUE(printer.Echo("\r\n"));
  EXPECT_TRUE(log->printed().empty());  // nothing prints while echo is on
  EXPECT_TRUE(printer.EndEcho());
  EXPECT_FALSE(printer.echo_open());
  EXPECT_EQ(log->printed(), std::vector<std::string>{std::string("\0ab\r\n", 5)});

  EXPECT_TRUE(printer.Echo("c"));  // echo on again: a new job
  EXPECT_TRUE(printer.EndEcho());
  EXPECT_EQ(log->jobs.size(), 2u);
  EXPECT_TRUE(printer.EndEcho());  // no echo open: nothing happens
  EXPECT_EQ(log->jobs.size(), 2u);
}

TEST(PrinterTest, APrintoutIsAJobOfItsOwnBesideTheEcho) {
  auto log = std::make_shared<PrinterLog>();
  core::Printer printer(FakePrinter(log));
  ASSERT_TRUE(printer.Echo("echo"));
  EXPECT_TRUE(printer.PrintText("buffer", "lines\f\r\n"));
  ASSERT_EQ(log->printed(), std::vector<std::string>{"lines\f\r\n"});
  EXPECT_EQ(log->jobs[1].title, "buffer");
  EXPECT_TRUE(printer.echo_open());
}

TEST(PrinterTest, FailingPrinterTakesNothing) {
  auto log = std::make_shared<PrinterLog>();
  log->working = false;
  core::Printer printer(FakePrinter(log));
  EXPECT_FALSE(printer.Echo(std::string(1, '\0')));
  EXPECT_FALSE(printer.echo_open());
  EXPECT_FALSE(printer.PrintText("buffer", "x"));
  EXPECT_EQ(printer.OpenJob("buffer"), nullptr);

  EXPECT_EQ(printer.error(), "the fake printer is off");

  core::Printer none;  // the default is the failing printer
  EXPECT_FALSE(none.Echo("x"));
  EXPECT_FALSE(none.PrintText("t", "x"));
  EXPECT_EQ(none.error(), "no printer");
}

TEST(PrinterTest, AnEchoRefusedAtTheEndIsKeptInAFile) {
  testing_support::TempDir dir;
  testing_support::WriteFile("skydrift.prn", "earlier\r\n");
  auto log = std::make_shared<PrinterLog>();
  log->refuse_at_finish = true;
  core::Printer printer(FakePrinter(log));
  ASSERT_TRUE(printer.Echo(std::string(1, '\0')));
  ASSERT_TRUE(printer.Echo("line\r\n"));
  EXPECT_FALSE(printer.EndEcho());
  EXPECT_FALSE(printer.echo_open());
  EXPECT_EQ(printer.error(), "the printer refused the echo; its text is kept in SKYDRIFT.PRN");
  EXPECT_EQ(testing_support::ReadFile("skydrift.prn"), "earlier\r\nline\r\n");
  EXPECT_FALSE(printer.PrintText("t", "x"));
  EXPECT_TRUE(log->printed().empty());
  // Only what the refused echo held is kept: a new echo starts empty.
  log->refuse_at_finish = false;
  ASSERT_TRUE(printer.Echo("next"));
  EXPECT_TRUE(printer.EndEcho());
  EXPECT_EQ(log->printed(), std::vector<std::string>{"next"});
  EXPECT_EQ(testing_support::ReadFile("skydrift.prn"), "earlier\r\nline\r\n");
}

TEST(PrinterTest, EchoStillOpenAtTheEndIsPrinted) {
  auto log = std::make_shared<PrinterLog>();
  {
    core::Printer printer(FakePrinter(log));
    ASSERT_TRUE(printer.Echo("last words"));
  }
  EXPECT_EQ(log->printed(), std::vector<std::string>{"last words"});
}

// With no CUPS server to ask there is no default destination: the failing
// printer, at once.
TEST(PrinterTest, CupsWithoutAServerIsTheFailingPrinter) {
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  std::string error;
  EXPECT_EQ(core::CupsPrinter()("test", error), nullptr);
  unsetenv("CUPS_SERVER");
}

}  // namespace
