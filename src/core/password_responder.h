// The BBS password responder: the password files named in settings line 19,
// and the answers to the challenges they describe.
//
// A password file <name>.PWD holds, one per line:
//   1  the request text, which begins the BBS's challenge line
//   2  the password
//   3  how many numeric challenges get an answer (between two BBS prompts)
//   4  how many extra RETURNs follow the last of those answers
//   5  optional: "POS" (any case), for BBSs that ask for password characters
//      by position on a line that also holds a bracketed number (FBB 7's
//      sysop challenge, "N0BBS-1>  12 3 25 7 18 [4721938405]"): such a line is
//      answered by positions, never by a digest.
// A challenge line holding "[" is otherwise answered with the MD2 digest of
// the ten characters after the first "[" followed by the password, as one
// line. Any other is answered with the password characters at the positions
// it lists (1-based; 0 or beyond the password adds nothing) and one CR.
//
// Both the terminal (AnswerPasswordRequest, at every received line end) and
// the download job use BuildPasswordReply and SendPasswordReply, so the two
// answer a challenge alike; they differ only in where they look for the
// challenge and in how they count replies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tnc_link.h"

namespace core {

struct App;

// Longest password file line kept; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxPasswordLine = 4096;
// Extra RETURNs sent at most, whatever line 4 says.
inline constexpr int kMaxExtraReturns = 100;
// Distinct password positions one challenge may ask for: an FBB BBS asks
// five; a challenge for more is collecting the password and gets nothing.
inline constexpr int kMaxChallengePositions = 5;

// The lines of a password file: CR LF, LF or CR ends a line, each line is
// kept whole (blanks and commas included) up to kMaxPasswordLine, and at
// most five lines are read. Nothing when the file cannot be opened.
std::optional<std::vector<std::string>> ReadPasswordFile(const std::string& name);

// A password file's lines as the responder uses them. Missing lines are
// empty; counts are the numeric value of their leading digits (0 when there
// are none, never below 0; the extra RETURNs at most kMaxExtraReturns).
struct PasswordRecord {
  std::string request;
  std::string password;
  int requests = 0;
  int returns = 0;
  bool positions_only = false;  // line 5 is "POS"
};
PasswordRecord ParsePasswordRecord(const std::vector<std::string>& lines);

struct PasswordReply {
  bool digest = false;    // true: an MD2 answer; false: characters by position
  std::string text;       // the digest or the picked characters, without CR
  int extra_returns = 0;  // CRs to send after the reply (numeric, last one only)
};

// How many distinct positions of the password (1 to its length) a challenge
// by positions lists.
int ChallengePositions(const PasswordRecord& record, std::string_view line);

// The reply to `line` (a challenge line without its line end; the download
// job passes what it received from the request text up to the CR), or nothing
// when the record does not match: its request text is empty or does not
// begin the line (exact, case-sensitive), or it is a challenge by positions
// that lists more than kMaxChallengePositions of them. `reply_number` is the number this
// reply would carry among the numeric replies since the last BBS prompt,
// counted from 1: a numeric challenge beyond the record's number of requests
// gets nothing, the one that reaches it carries the extra RETURNs. A digest
// challenge is answered whatever `reply_number` says, with no extra RETURNs.
std::optional<PasswordReply> BuildPasswordReply(const PasswordRecord& record, std::string_view line,
                                                int reply_number);

// Sends a reply: a digest as a line (`send_line`: the text and one CR);
// characters and a CR with `send_text` (the bytes as they are), then each
// extra RETURN as one CR with `send_text`. False when a write failed (what
// follows it is not sent).
using SendBytes = std::function<bool(std::string_view)>;
bool SendPasswordReply(const PasswordReply& reply, const SendBytes& send_line,
                       const SendBytes& send_text);
// The same through the TNC link's SendLine and SendText.
bool SendPasswordReply(TncLink& tnc, const PasswordReply& reply);

// Rebuilds PwdFileName and PwdRecord from settings line 19: slot 0 is
// "PWD File", slots 1 to 10 take the fields between the "*"s (missing fields
// are empty slots). Each field but "NOPWD" names <field>.PWD, found without
// regard to case; a slot whose file cannot be opened, and a NOPWD slot, is
// left empty. Sets PasswordFilesLoaded.
void LoadPasswordFiles(App& app);

// Offers a completed received row (without its line end) to the responder:
// the first loaded slot whose request text begins the row answers it (at
// most one answer per row), becomes ActivePwd, and its name shows in the
// terminal's PortSetLabel (blue) when the terminal is loaded. A digest answer
// sets PwdReplyCount to 0; a numeric one adds 1 to it first and is sent only
// while it does not exceed the record's number of requests, while the link
// is up, while the slot has answered fewer challenges by positions on this
// connection than its number of requests, and when it asks for at most
// kMaxChallengePositions positions; a challenge refused for one of the last
// three reasons puts the reason, as the terminal shows it, into `refusal`.
// Returns whether an answer was sent. The caller offers only rows of our own
// connection (never the text of a frame the monitor shows), sets
// PwdReplyCount to 0 at such a row that ends in ">" (a BBS prompt), and
// PwdPositionsAnswered to zeros when a connection comes up.
bool AnswerPasswordRequest(App& app, std::string_view row, std::string* refusal = nullptr);

}  // namespace core
