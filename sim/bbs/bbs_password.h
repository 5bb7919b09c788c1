// The BBS's password challenges: by positions, by MD2, and as FBB 7 asks its
// sysops (five positions and ten random digits on one line).
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bbs/bbs_options.h"

namespace sim {

struct Challenge {
  std::string line;            // as sent, without its CR
  std::vector<int> positions;  // 1-based positions into the password
  std::string random;          // MD2: ten characters; FBB 7: ten digits
};

Challenge MakeChallenge(const BbsOptions& options, std::mt19937& rng);

// Positions: the characters at the positions, any case, nothing else (blanks
// around the reply do not count). MD2: the digest of the ten characters and
// the password, in hex of any case. FBB 7: the five characters at the start of
// the reply, or the whole password, or (when allowed) the MD5 of the digits
// and the password.
bool IsRightAnswer(const BbsOptions& options, const Challenge& challenge, std::string_view reply);

}  // namespace sim
