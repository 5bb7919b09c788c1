/*
 * Checks how BbsOptionsFromMap turns text keys and values into BBS options. A good map yields a
 * filled set of options; a bad entry yields an empty result and a message in the error string. The
 * first test reads several keys at once, the second tries one bad entry at a time.
 */
#include "sim/bbs/bbs_options.h"

#include <gtest/gtest.h>

namespace {

TEST(BbsOptionsTest, KeysSetTheirFields) {
  std::string error;
  const auto o = sim::BbsOptionsFromMap({{"callsign", "K1BBS"},
                                         {"challenge", "MD2"},
                                         {"challenge_on", "sys"},
                                         {"block_size", "128"},
                                         {"si_interval", "7.5"},
                                         {"header_date", "off"},
                                         {"strict", "yes"},
                                         {"text_line_ends", "raw"},
                                         {"fault_no_prompt", "after_transfer"},
                                         {"fault_stop_after", "1000"},
                                         {"header_date_high", "0000abcd"},
                                         {"error_no_file", "no {name}"}},
                                        error);
  // Stops the test here on failure, since the result is dereferenced below.
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->callsign, "K1BBS");
  EXPECT_EQ(o->challenge, sim::ChallengeKind::kMd2);
  EXPECT_EQ(o->challenge_on, sim::ChallengeOn::kSys);
  EXPECT_EQ(o->block_size, 128);
  EXPECT_DOUBLE_EQ(o->si_interval, 7.5);
  EXPECT_FALSE(o->header_date);
  EXPECT_TRUE(o->strict);
  // The key text_line_ends takes a word but sets a flag: "raw" turns CR line ends off.
  EXPECT_FALSE(o->text_cr_line_ends);
  EXPECT_EQ(o->fault_no_prompt, sim::NoPromptFault::kAfterTransfer);
  EXPECT_EQ(o->fault_stop_after, 1000);
  EXPECT_EQ(o->header_date_high, "0000abcd");
  EXPECT_EQ(o->error_no_file, "no {name}");
  EXPECT_EQ(o->prompt, sim::BbsOptions().prompt);  // untouched keys keep their defaults
}

// The block sizes 0 and 257 lie just outside the range, and "25x" shows that digits followed by
// other text are refused.
TEST(BbsOptionsTest, BadKeysAndValuesAreNamed) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"colour", "red"},        {"block_size", "0"},        {"block_size", "257"},
               {"block_size", "25x"},    {"strict", "maybe"},        {"challenge", "md5"},
               {"si_interval", "-1"},    {"header_date_high", "12"}, {"flow_drain_rate", "0"},
               {"text_line_ends", "lf"}, {"fault_stop_after", "-2"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(sim::BbsOptionsFromMap({{c.key, c.value}}, error)) << c.key << "=" << c.value;
    // The message must hold the key, so that a user can find the entry.
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
  }
}

}  // namespace
