// Noise from the link in every binary phase: the BBS never crashes or hangs,
// and comes back to its prompt on its own.
#include <random>

#include "bbs_fixture.h"

namespace bbs_test {
namespace {

TEST_F(BbsTest, RandomBytesDuringTransfersEndInThePrompt) {
  PutFile("DATA.BIN", SampleData(2000));
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const bool upload = seed % 2 == 0;
    link = RecordingLink();
    Login();
    if (upload) {
      Type("YU N" + std::to_string(seed));
      Type("noise");
      Feed(Bytes({5, 1, 13}));
    } else {
      Type("YD DATA.BIN");
      Feed(Bytes({6, 1}));
    }
    for (int sent = 0; sent < 3000;) {
      std::string chunk(std::uniform_int_distribution<int>(1, 300)(rng), '\0');
      for (char& c : chunk) {
        do c = static_cast<char>(rng() & 0xFF);
        while (c == 24);  // a cancel would end the transfer too easily
      }
      Feed(chunk);
      sent += static_cast<int>(chunk.size());
      Run(std::uniform_int_distribution<int>(0, 5)(rng));
    }
    Run(1000);  // every wait has its time-out, and it must end the transfer
    Take();
    Feed("\x1A\rH\r");
    const std::string after = Take();
    EXPECT_TRUE(after.ends_with(kPrompt) || link.disconnects > 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace bbs_test
