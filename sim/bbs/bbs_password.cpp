/*
 * Builds the password question put to a caller and judges the reply. MakeChallenge returns the
 * line to send along with the positions and random text behind it, and IsRightAnswer works the
 * expected answer out again from that same Challenge, the options and the password. No state is
 * kept here between the two calls, so the caller must hold on to the Challenge; the draws advance
 * the caller's generator.
 */
#include "sim/bbs/bbs_password.h"

#include <algorithm>

#include "core/md2.h"
#include "core/text.h"
#include "sim/bbs/md5.h"

namespace sim {
namespace {

std::vector<int> PickPositions(int count, int length, std::mt19937& rng) {
  // At least one entry, so the modulo below has a divisor even when length is 0.
  std::vector<int> pool(static_cast<std::size_t>(std::max(length, 1)));
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i) + 1;
  std::shuffle(pool.begin(), pool.end(), rng);
  std::vector<int> picked;
  // Distinct while the password is long enough, then repeating.
  for (int i = 0; i < count; ++i) picked.push_back(pool[static_cast<std::size_t>(i) % pool.size()]);
  return picked;
}

std::string RandomText(std::string_view alphabet, std::mt19937& rng) {
  // Both bounds are inclusive, hence the - 1; the alphabet must not be empty.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out;
  for (int i = 0; i < 10; ++i) out += alphabet[pick(rng)];
  return out;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Positions outside the password are skipped, so the result can be shorter than the list:
// "HAMSTER" at 3, 1, 9 gives "MH".
std::string CharactersAt(const std::string& password, const std::vector<int>& positions) {
  std::string out;
  for (int p : positions)
    if (p >= 1 && static_cast<std::size_t>(p) <= password.size()) out += password[p - 1];
  return out;
}

}  // namespace

Challenge MakeChallenge(const BbsOptions& o, std::mt19937& rng) {
  Challenge c;
  const int length = static_cast<int>(o.password.size());
  switch (o.challenge) {
    case ChallengeKind::kPositions:
      c.positions = PickPositions(o.challenge_positions, length, rng);
      c.line = o.challenge_text;
      for (int p : c.positions) c.line.append(" ").append(std::to_string(p));
      break;
    case ChallengeKind::kMd2:
      c.random = RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", rng);
      c.line = o.challenge_text + " [" + c.random + "]";
      break;
    case ChallengeKind::kFbb7:
      c.positions = PickPositions(5, length, rng);
      c.random = RandomText("0123456789", rng);
      c.line = o.callsign + "> ";
      for (int p : c.positions) c.line.append(" ").append(std::to_string(p));
      c.line += " [" + c.random + "]";
      break;
    case ChallengeKind::kNone:
      break;
  }
  return c;
}

bool IsRightAnswer(const BbsOptions& o, const Challenge& c, std::string_view reply) {
  // Password characters count in any case; a digest only as lower-case hex.
  const std::string exact = Trim(reply);
  const std::string answer = core::ToUpper(exact);
  switch (o.challenge) {
    case ChallengeKind::kPositions:
      return answer == core::ToUpper(CharactersAt(o.password, c.positions));
    case ChallengeKind::kMd2:
      return exact == core::Md2HexDigest(c.random + o.password);
    case ChallengeKind::kFbb7: {
      const std::string picked = core::ToUpper(CharactersAt(o.password, c.positions));
      // A reply shorter than the picked characters fails the compare. The empty check is needed
      // because an empty prefix would match every reply.
      if (!picked.empty() && answer.compare(0, picked.size(), picked) == 0) return true;
      if (answer == core::ToUpper(o.password)) return true;
      return o.fbb7_accept_md5 && exact == Md5HexDigest(c.random + o.password);
    }
    case ChallengeKind::kNone:
      return true;
  }
  return false;
}

}  // namespace sim
