/*
 * Turns password files into records and received challenge lines into replies. LoadPasswordFiles
 * fills the slots in App, and AnswerPasswordRequest needs that done before it answers a row. It
 * picks the slot, applies the limits tied to the connection, and leaves the reply itself to
 * BuildPasswordReply, which works from the record, the line and a reply number alone.
 * SendPasswordReply takes its two senders as functions, so the same sending order serves the TNC
 * link and other callers.
 */
#include "core/password_responder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "core/app.h"
#include "core/file_names.h"
#include "core/md2.h"
#include "core/text.h"
#include "core/window_links.h"

namespace core {
namespace {

constexpr std::size_t kMaxPasswordLines = 5;
constexpr std::size_t kDigestChallenge = 10;

// A count line's value: its leading number, never below 0, at most `most`.
int CountValue(const std::string& line, int most) {
  // The test is written as !(v > 0) so that a NaN gives 0 too. The limit is compared before the
  // cast because converting a double too large for int is undefined.
  const double v = NumericValue(line);
  if (!(v > 0)) return 0;
  return v >= most ? most : static_cast<int>(v);
}

const std::string& LineOf(const std::vector<std::string>& lines, std::size_t i) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  return i < lines.size() ? lines[i] : empty;
}

bool Matches(const PasswordRecord& record, std::string_view line) {
  // An empty request would otherwise match every line. substr shortens itself on a short line,
  // which then compares unequal.
  return !record.request.empty() && line.substr(0, record.request.size()) == record.request;
}

// The positions the challenge lists after the request text and one
// separator, up to the end or a "[", each as its numeric value.
template <typename Each>
void ForEachPosition(const PasswordRecord& record, std::string_view line, Each each) {
  // With the request "BBS>" and the line "BBS>  4 1 [77]", start is 5, the second blank is
  // skipped, `each` gets 4 and 1, and the "[" ends the list.
  const std::size_t start = record.request.size() + 1;
  std::string_view rest = start < line.size() ? line.substr(start) : std::string_view();
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Each number is ended by a blank; the last by the one added after the row.
  for (;;) {
    const std::size_t blank = rest.find(' ');
    const std::string_view number = blank == std::string_view::npos ? rest : rest.substr(0, blank);
    each(std::trunc(NumericValue(number)));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
    if (!rest.empty() && rest.front() == '[') break;
  }
}

// The characters of the password at the positions the challenge lists.
std::string PickByPosition(const PasswordRecord& record, std::string_view line) {
  std::string answer;
  // Characters come in the order listed, repeats included: for the password "SECRET", positions 3
  // 1 3 9 give "CSC", as 9 lies beyond the end. The range is checked on the double, before the
  // cast to an index.
  ForEachPosition(record, line, [&](double k) {
    if (k >= 1 && k <= static_cast<double>(record.password.size()))
      answer += record.password[static_cast<std::size_t>(k) - 1];
  });
  return answer;
}

bool IsDigestChallenge(const PasswordRecord& record, std::string_view line) {
  return !record.positions_only && line.find('[') != std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string>> ReadPasswordFile(const std::string& name) {
  const auto path = FindFile(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;  // a line has begun
  // The line limit is tested first, so nothing more is read once five lines are held. `c` is an
  // int to keep EOF apart from the byte 255.
  for (int c; lines.size() < kMaxPasswordLines && (c = in.get()) != EOF;) {
    if (c == '\r' || c == '\n') {
      if (c == '\r' && in.peek() == '\n') in.get();
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
      continue;
    }
    pending = true;
    if (line.size() < kMaxPasswordLine) line += static_cast<char>(c);
  }
  // Keeps a last line that has no line end, while a file that ends in one gains no extra empty
  // line: "A\nB" gives two lines, "A\n" one.
  if (pending && lines.size() < kMaxPasswordLines) lines.push_back(std::move(line));
  return lines;
}

PasswordRecord ParsePasswordRecord(const std::vector<std::string>& lines) {
  PasswordRecord r;
  r.request = LineOf(lines, 0);
  r.password = LineOf(lines, 1);
  r.requests = CountValue(LineOf(lines, 2), 1 << 30);
  r.returns = CountValue(LineOf(lines, 3), kMaxExtraReturns);
  r.positions_only = EqualNoCase(TrimRight(LineOf(lines, 4)), "POS");
  return r;
}

// Marks each position once, so a challenge for 3 3 5 counts as 2. Positions outside the password
// are not counted.
int ChallengePositions(const PasswordRecord& record, std::string_view line) {
  std::vector<bool> asked(record.password.size());
  int distinct = 0;
  ForEachPosition(record, line, [&](double k) {
    if (k < 1 || k > static_cast<double>(asked.size())) return;
    const auto at = static_cast<std::size_t>(k) - 1;
    if (!asked[at]) ++distinct;
    asked[at] = true;
  });
  return distinct;
}

std::optional<PasswordReply> BuildPasswordReply(const PasswordRecord& record, std::string_view line,
                                                int reply_number) {
  if (!Matches(record, line)) return std::nullopt;
  PasswordReply reply;
  if (IsDigestChallenge(record, line)) {
    std::string challenge(line.substr(line.find('[') + 1, kDigestChallenge));
    reply.digest = true;
    reply.text = Md2HexDigest(challenge + record.password);
    return reply;
  }
  // With two requests, reply 1 goes out plain, reply 2 carries the extra RETURNs and reply 3 is
  // refused.
  if (reply_number > record.requests) return std::nullopt;
  if (ChallengePositions(record, line) > kMaxChallengePositions) return std::nullopt;
  reply.text = PickByPosition(record, line);
  if (reply_number == record.requests) reply.extra_returns = record.returns;
  return reply;
}

bool SendPasswordReply(const PasswordReply& reply, const SendBytes& send_line,
                       const SendBytes& send_text) {
  if (reply.digest) return send_line(reply.text);
  if (!send_text(reply.text + '\r')) return false;
  for (int i = 0; i < reply.extra_returns; ++i)
    if (!send_text("\r")) return false;
  return true;
}

bool SendPasswordReply(TncLink& tnc, const PasswordReply& reply) {
  return SendPasswordReply(
      reply, [&tnc](std::string_view text) { return tnc.SendLine(text); },
      [&tnc](std::string_view bytes) { return tnc.SendText(bytes); });
}

void LoadPasswordFiles(App& app) {
  app.PwdFileName[0] = "PWD File";
  const std::string& list = app.settings[19];
  std::size_t from = 0;
  for (int n = 1; n <= App::kPwdSlots; ++n) {
    // After the last field, `from` is one past the end of the list, which marks the remaining
    // slots as missing. For "A*B", slot 1 takes "A" and sets `from` to 2, slot 2 takes "B" and
    // sets it to 4, and slots 3 onward are cleared.
    if (from > list.size()) {
      app.PwdFileName[n].clear();
      continue;
    }
    const std::size_t star = std::min(list.find('*', from), list.size());
    app.PwdFileName[n] = list.substr(from, star - from);
    from = star + 1;
  }
  // Each slot holds what its file holds now: an empty slot, NOPWD or a file
  // that is gone answers nothing, and does not stop the slots after it.
  for (int n = 1; n <= App::kPwdSlots; ++n) {
    app.PwdRecord[n].clear();
    const std::string base = TrimRight(app.PwdFileName[n]);
    if (base.empty() || base == "NOPWD") continue;
    if (auto lines = ReadPasswordFile(base + ".PWD")) app.PwdRecord[n] = std::move(*lines);
  }
  app.PasswordFilesLoaded = 1;
}

bool AnswerPasswordRequest(App& app, std::string_view row, std::string* refusal) {
  if (app.PasswordFilesLoaded <= 0) return false;
  // A row that arrives while the link is not up also clears the counts for each slot.
  if (app.LinkState != kLinkUp) app.PwdPositionsAnswered.fill(0);
  for (int n = 1; n <= App::kPwdSlots; ++n) {
    const PasswordRecord record = ParsePasswordRecord(app.PwdRecord[n]);
    // The first matching slot settles the row: every path below returns, so a refusal does not
    // pass the row on to later slots.
    if (!Matches(record, row)) continue;
    app.ActivePwd = app.PwdRecord[n];
    if (app.ui.IsRegistered(kTerminalWindow) && app.ui.IsLoaded(kTerminalWindow)) {
      auto& label = app.ui.form(kTerminalWindow).control("PortSetLabel");
      label.SetBackColor(ui::kBlue);
      label.SetCaption(app.PwdFileName[n]);
    }
    if (IsDigestChallenge(record, row)) {
      app.PwdReplyCount = 0;
      // The reply can be dereferenced because the record matches and the challenge is a digest
      // one, a case in which BuildPasswordReply returns a reply whatever the number, here 1.
      return SendPasswordReply(app.tnc, *BuildPasswordReply(record, row, 1));
    }
    std::string why;
    const int asked = ChallengePositions(record, row);
    if (app.LinkState != kLinkUp) {
      why = app.Tr("no connection is up", "nessuna connessione attiva");
    } else if (const int answered = app.PwdPositionsAnswered[n];
               answered > 0 && answered >= record.requests) {
      const std::string count = std::to_string(answered);
      if (answered == 1)
        why = app.Tr("one was answered on this connection already",
                     "gia' data una risposta su questa connessione");
      else if (app.italian())
        why = "gia' date " + count + " risposte su questa connessione";
      else
        why = count + " were answered on this connection already";
    } else if (asked > kMaxChallengePositions) {
      why = std::to_string(asked) +
            app.Tr(" positions asked for, at most ", " posizioni chieste, al massimo ") +
            std::to_string(kMaxChallengePositions);
    }
    if (!why.empty()) {
      if (refusal)
        *refusal = app.Tr("*** Password challenge not answered: ",
                          "*** Richiesta password senza risposta: ") +
                   why;
      return false;
    }
    // This count is shared by the slots and rises even if no reply is built; the INT_MAX test
    // keeps it from overflowing.
    if (app.PwdReplyCount < INT_MAX) ++app.PwdReplyCount;
    const auto reply = BuildPasswordReply(record, row, app.PwdReplyCount);
    if (!reply) return false;
    // Counted before sending, so a reply whose write fails still uses up one of the slot's answers
    // on this connection.
    ++app.PwdPositionsAnswered[n];
    return SendPasswordReply(app.tnc, *reply);
  }
  return false;
}

}  // namespace core
