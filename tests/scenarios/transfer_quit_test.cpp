// Quit in the middle of a transfer, against the simulated BBS: whatever the
// state, the BBS is told, is left taking commands, and nothing of the
// transfer reaches the terminal or the BBS's command line.
#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kYappRow = 2;  // "Yapp (D)" / "YAPP (U)"

const std::string kToConverse =
    "\x03\x03\x03"
    "conv\r";

class TransferQuitTest : public TransferTest {
 protected:
  // What the BBS said that shows it took something for a command.
  bool BbsSawACommand() { return tap_->read.find("Invalid command") != std::string::npos; }
};

// The escape brings the TNC to command mode, one "conv" to converse mode; a
// second would reach the BBS as a command.
TEST_F(TransferQuitTest, QuitSendsOneConv) {
  Connect();
  Open(false, kYappRow);
  Names("", "a.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GOExCMD"));
  driver_.Wait(5);
  const std::size_t from = tap_->written.size();
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2QuitCMD"));
  EXPECT_EQ(tap_->written.substr(from), kToConverse);
  EXPECT_FALSE(driver_.Visible(core::kTransferWindow));
  driver_.Wait(5);
  EXPECT_EQ(tap_->written.substr(from), kToConverse);
  EXPECT_FALSE(BbsSawACommand()) << tap_->read;
}

}  // namespace
}  // namespace transfer_test
