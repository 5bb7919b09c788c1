// The transfer window's time column agrees with itself and with the clock
// all through a transfer: Elapsed is the time since Start, Total is Elapsed
// and To end, End at is Start and Total, and To end counts down to 0.
#include <optional>

#include "transfer_fixture.h"

namespace transfer_test {
namespace {

constexpr int kYdRow = 3;  // "YD (+ RESUME) (FBB)" / "YU (FBB)"

// "hh:mm:ss" as seconds; nothing for a blank field.
std::optional<long> Seconds(const std::string& row) {
  const std::string t = core::TrimRight(row.substr(std::min<std::size_t>(3, row.size())));
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
  return std::stol(t.substr(0, 2)) * 3600 + std::stol(t.substr(3, 2)) * 60 + std::stol(t.substr(6));
}

class TransferTimesTest : public TransferTest {
 protected:
  struct Times {
    long start, elapsed;
    std::optional<long> to_end, total, end_at;
  };
  Times Read() {
    const auto row = [this](int r) { return Seconds(Shown("D2TimeShow", r)); };
    return {row(yapp::kRowStartAt).value_or(-1), row(yapp::kRowElapsed).value_or(-1),
            row(yapp::kRowToEnd), row(yapp::kRowTotal), row(yapp::kRowEndAt)};
  }
  // Runs the transfer to its end, checking the column once a second once the
  // data has begun; returns the column at the end.
  Times RunChecking(int* samples, int* countdowns) {
    std::optional<long> last_to_end;
    const double end = clock_.Now() + 600;
    while (TransferRunning() && clock_.Now() < end) {
      driver_.Wait(1);
      const Times t = Read();
      if (t.elapsed < 0) continue;  // the data has not begun
      ++*samples;
      // While it runs the column follows the clock.
      const long now = static_cast<long>(clock_.Now()) % 86400;
      if (TransferRunning()) {
        EXPECT_LE(now - (t.start + t.elapsed), 1) << now;
      }
      EXPECT_GE(now - (t.start + t.elapsed), 0) << now;
      if (t.total) {
        EXPECT_EQ(*t.total, t.elapsed + *t.to_end);
        EXPECT_EQ(*t.end_at, t.start + *t.total);
        if (last_to_end && *t.to_end < *last_to_end) ++*countdowns;
        last_to_end = t.to_end;
      }
    }
    return Read();
  }
  void ExpectAtTheEnd(const Times& t) {
    ASSERT_TRUE(t.total && t.end_at);
    EXPECT_EQ(*t.to_end, 0);
    EXPECT_EQ(*t.total, t.elapsed);
    EXPECT_EQ(*t.end_at, t.start + t.elapsed);
    // The end is the time the transfer ended, before the 4.5 s of the way
    // back to converse mode.
    EXPECT_LE(static_cast<long>(clock_.Now()) % 86400 - *t.end_at, 6);
  }
};

TEST_F(TransferTimesTest, ADownloadsTimesAgreeAndCountDown) {
  testing_support::WriteFile("bbs/files/DATA.BIN", BinaryData(40000));
  Connect();
  // An older settings file's language line: the block length keeps its label.
  app_.settings[16] = "NOT";
  Open(false, kYdRow);
  Names("DATA.BIN", "data.bin");
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  int samples = 0, countdowns = 0;
  const Times t = RunChecking(&samples, &countdowns);
  EXPECT_EQ(std::filesystem::file_size("data.bin"), 40000u);
  ExpectAtTheEnd(t);
  EXPECT_GE(samples, 8);
  EXPECT_GE(countdowns, 5);
  EXPECT_EQ(core::TrimRight(Shown("D2BytesShow", yapp::kRowBlockLength)), "          250");
  EXPECT_EQ(core::TrimRight(Shown("D2BytesDes", yapp::kRowBlockLength)), "Block Length");
}

TEST_F(TransferTimesTest, AnUploadsTimesAgreeAndCountDown) {
  testing_support::WriteFile("UP.BIN", BinaryData(6000));
  Connect();
  Open(true, kYdRow);
  Names("UP.BIN", "UP.BIN");
  ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2DesFiltext", "times"));
  ASSERT_TRUE(driver_.Click(core::kTransferWindow, "D2GObyCMD"));
  int samples = 0, countdowns = 0;
  const Times t = RunChecking(&samples, &countdowns);
  EXPECT_EQ(Status(), " Transfer: NORMAL END / Trasferimento: FINE normale");
  ExpectAtTheEnd(t);
  EXPECT_GE(samples, 8);
  EXPECT_GE(countdowns, 5);
}

}  // namespace
}  // namespace transfer_test
