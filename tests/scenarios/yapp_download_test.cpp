// A YAPP download as the user starts it: the transfer window hosts the
// receiver, its timer reads the port while the terminal's is off, and WAIT
// keeps the window with the figures at the end.
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kYdRow = 3;  // "YD (+ RESUME) (FBB)"

using DownloadTest = TransferTest;

TEST_F(DownloadTest, YdThroughTheWindowWritesTheFileAndShowsItsFigures) {
  const std::string data = BinaryData(3000);
  testing_support::WriteFile("bbs/files/DATA.BIN", data);
  Connect();
  Open(false, kYdRow);
  Names("DATA.BIN", "data.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  EXPECT_FALSE(TermTimerOn());
  EXPECT_TRUE(ui_.form(core::kTransferWindow).control("D2YappRxTimer").enabled());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Status(), " Transfer: NORMAL END / Tasferimento: FINE senza errori");
  EXPECT_EQ(testing_support::ReadFile("data.bin"), data);
  EXPECT_TRUE(driver_.Visible(core::kTransferWindow));
  EXPECT_TRUE(TermTimerOn());
  EXPECT_EQ(app_.tnc.TransparentOn, 0);
  EXPECT_EQ(Shown("D2BytesShow", 0).substr(0, 13), "      3000/12");
  EXPECT_EQ(driver_.Caption(core::kTransferWindow, "D2WorkLa3"), yapp::kProgressScale);
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
}

}  // namespace
}  // namespace transfer_test
