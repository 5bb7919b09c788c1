/*
 * Turns key and value strings into BbsOptions fields. Setters() maps each key to a function that
 * parses the value, checks it and stores it; the small factories above the table build most of
 * these from a pointer to member. ApplyBbsOptions looks up each key and stops at the first one
 * refused, and BbsOptionsFromMap does the same on a fresh set of defaults. A setter that returns
 * false has left its field unchanged.
 */
#include "sim/bbs/bbs_options.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <string_view>

#include "core/text.h"
#include "sim/world/on_off.h"

namespace sim {
namespace {

using Setter = std::function<bool(BbsOptions&, const std::string&)>;

bool ParseBool(const std::string& text, bool& out) {
  const auto v = ParseOnOff(text);
  if (v) out = *v;
  return v.has_value();
}

template <typename Int>
bool ParseInt(const std::string& text, Int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // ptr must reach the end, so "12x" fails, and from_chars takes no leading space or plus sign; a
  // number too big for Int comes back as an error in ec.
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseSeconds(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Written as !(value >= 0) because from_chars also reads "nan", which fails every ordered
  // comparison; "inf" is stopped by the upper limit.
  if (ec != std::errc() || ptr != end || text.empty() || !(value >= 0) || value > 1e7) return false;
  out = value;
  return true;
}

Setter Text(std::string BbsOptions::*field) {
  // The comma operator assigns and then yields true: any text is accepted, including an empty one.
  return [field](BbsOptions& o, const std::string& v) { return (o.*field) = v, true; };
}
Setter Flag(bool BbsOptions::*field) {
  return [field](BbsOptions& o, const std::string& v) { return ParseBool(v, o.*field); };
}
Setter Seconds(double BbsOptions::*field) {
  return [field](BbsOptions& o, const std::string& v) { return ParseSeconds(v, o.*field); };
}
template <typename Int>
Setter Number(Int BbsOptions::*field, Int low, Int high) {
  return [field, low, high](BbsOptions& o, const std::string& v) {
    // Parsed into a local first, so an out-of-range number never reaches the field. Both limits
    // are allowed: block_size takes 1 and 256 but not 0 or 257.
    Int value{};
    if (!ParseInt(v, value) || value < low || value > high) return false;
    o.*field = value;
    return true;
  };
}
template <typename Enum>
Setter Choice(Enum BbsOptions::*field, std::map<std::string, Enum> names) {
  return [field, names](BbsOptions& o, const std::string& v) {
    // The keys of names must be upper case, since the value is raised to upper case before the
    // lookup; the lambda keeps its own copy of the map.
    auto it = names.find(core::ToUpper(v));
    if (it == names.end()) return false;
    o.*field = it->second;
    return true;
  };
}

bool IsHex8(const std::string& v) {
  if (v.size() != 8) return false;
  // The cast keeps isxdigit defined for bytes that a signed char holds as negative.
  for (char c : v)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Built on the first call and shared afterwards. A new field needs an entry here, or its key is
// reported as unknown.
const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> table = {
      {"callsign", Text(&BbsOptions::callsign)},
      {"sid", Text(&BbsOptions::sid)},
      {"welcome", Text(&BbsOptions::welcome)},
      {"prompt", Text(&BbsOptions::prompt)},
      {"file_prompt", Text(&BbsOptions::file_prompt)},
      {"help", Text(&BbsOptions::help)},
      {"goodbye", Text(&BbsOptions::goodbye)},
      {"challenge", Choice(&BbsOptions::challenge, std::map<std::string, ChallengeKind>{
                                                       {"NONE", ChallengeKind::kNone},
                                                       {"POSITIONS", ChallengeKind::kPositions},
                                                       {"MD2", ChallengeKind::kMd2},
                                                       {"FBB7", ChallengeKind::kFbb7}})},
      {"challenge_on",
       Choice(&BbsOptions::challenge_on, std::map<std::string, ChallengeOn>{
                                             {"LOGIN", ChallengeOn::kLogin},
                                             {"SYS", ChallengeOn::kSys}})},
      {"password", Text(&BbsOptions::password)},
      {"challenge_text", Text(&BbsOptions::challenge_text)},
      {"challenge_positions", Number(&BbsOptions::challenge_positions, 1, 20)},
      {"challenge_rounds", Number(&BbsOptions::challenge_rounds, 1, 10)},
      {"fbb7_accept_md5", Flag(&BbsOptions::fbb7_accept_md5)},
      {"password_refused", Text(&BbsOptions::password_refused)},
      {"password_ok", Text(&BbsOptions::password_ok)},
      {"seed", Number(&BbsOptions::seed, 0u, 4294967295u)},
      {"files_dir", Text(&BbsOptions::files_dir)},
      {"upload_dir", Text(&BbsOptions::upload_dir)},
      {"block_size", Number(&BbsOptions::block_size, 1, 256)},
      {"si_interval", Seconds(&BbsOptions::si_interval)},
      {"si_tries", Number(&BbsOptions::si_tries, 1, 100)},
      {"retry_text", Text(&BbsOptions::retry_text)},
      {"header_size_padded", Flag(&BbsOptions::header_size_padded)},
      {"header_date", Flag(&BbsOptions::header_date)},
      {"header_date_high",
       [](BbsOptions& o, const std::string& v) {
         // These digits are put unchanged before the 8 that HeaderDateField computes, so a
         // different length would break the 16-digit date field.
         if (!IsHex8(v)) return false;
         o.header_date_high = v;
         return true;
       }},
      {"prompt_delay", Seconds(&BbsOptions::prompt_delay)},
      {"refusal_prompt_delay", Seconds(&BbsOptions::refusal_prompt_delay)},
      {"text_prompt_delay", Seconds(&BbsOptions::text_prompt_delay)},
      {"yapp_timeout", Seconds(&BbsOptions::yapp_timeout)},
      {"strict", Flag(&BbsOptions::strict)},
      {"max_upload", Number(&BbsOptions::max_upload, 0L, 1L << 40)},
      {"text_line_ends",
       [](BbsOptions& o, const std::string& v) {
         // Not a plain Flag, as the values are CR and RAW rather than on and off; "raw" stores
         // false.
         const std::string u = core::ToUpper(v);
         if (u != "CR" && u != "RAW") return false;
         o.text_cr_line_ends = u == "CR";
         return true;
       }},
      {"text_upload_refusal", Text(&BbsOptions::text_upload_refusal)},
      {"flow_threshold", Number(&BbsOptions::flow_threshold, 0L, 1L << 30)},
      {"flow_resume", Number(&BbsOptions::flow_resume, 0L, 1L << 30)},
      {"flow_drain_rate",
       [](BbsOptions& o, const std::string& v) {
         // ParseSeconds only serves as a number parser here, its limit of 1e7 included. It allows
         // 0, so that is refused separately: a backlog draining at 0 would never shrink.
         double rate = 0;
         if (!ParseSeconds(v, rate) || rate <= 0) return false;
         o.flow_drain_rate = rate;
         return true;
       }},
      {"fault_stop_after", Number(&BbsOptions::fault_stop_after, -1L, 1L << 40)},
      {"fault_cancel_after_ef", Flag(&BbsOptions::fault_cancel_after_ef)},
      {"fault_corrupt_block", Number(&BbsOptions::fault_corrupt_block, 0L, 1L << 40)},
      {"fault_no_prompt",
       Choice(&BbsOptions::fault_no_prompt, std::map<std::string, NoPromptFault>{
                                                {"OFF", NoPromptFault::kOff},
                                                {"AFTER_TRANSFER", NoPromptFault::kAfterTransfer},
                                                {"ALWAYS", NoPromptFault::kAlways}})},
      {"error_no_file", Text(&BbsOptions::error_no_file)},
      {"error_exists", Text(&BbsOptions::error_exists)},
      {"error_bad_name", Text(&BbsOptions::error_bad_name)},
      {"error_command", Text(&BbsOptions::error_command)},
      {"error_too_large", Text(&BbsOptions::error_too_large)},
      {"describe_question", Text(&BbsOptions::describe_question)},
      {"ready_send", Text(&BbsOptions::ready_send)},
      {"ready_receive", Text(&BbsOptions::ready_receive)},
      {"saved", Text(&BbsOptions::saved)},
      {"text_upload_ready", Text(&BbsOptions::text_upload_ready)},
      {"text_saved", Text(&BbsOptions::text_saved)},
  };
  return table;
}

}  // namespace

bool ApplyBbsOptions(const std::map<std::string, std::string>& values, BbsOptions& options,
                     std::string& error) {
  // A std::map runs in key order, not the order in a world file: with block_size good and seed
  // bad, block_size is already set when this returns false.
  for (const auto& [key, value] : values) {
    // Keys are compared exactly, so SEED is unknown though choice values take any case.
    auto it = Setters().find(key);
    if (it == Setters().end()) {
      error = "unknown BBS setting \"" + key + "\"";
      return false;
    }
    if (!it->second(options, value)) {
      error = "bad value \"" + value + "\" for BBS setting \"" + key + "\"";
      return false;
    }
  }
  return true;
}

std::optional<BbsOptions> BbsOptionsFromMap(const std::map<std::string, std::string>& values,
                                            std::string& error) {
  BbsOptions options;
  // A failure discards the half-filled options, so a caller gets a complete set or nothing.
  if (!ApplyBbsOptions(values, options, error)) return std::nullopt;
  return options;
}

}  // namespace sim
