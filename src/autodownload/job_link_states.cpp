// The job's tick, the way to the BBS (schedule, TNC reset, hop-by-hop
// connect, login, transparent mode) and the end of a try and of the job.
#include <cmath>

#include "autodownload/download_job.h"
#include "core/password_responder.h"
#include "core/text.h"
#include "yapp/frames.h"
#include "yapp/reception.h"

namespace autodownload {
namespace {

// Seconds from the last reset command to the check in CheckReset. The wait runs its full length
// even when the report comes sooner.
constexpr double kResetWait = 5;

// The first CR or LF from `from` on: a TNC with AUTOLF off ends its lines
// with CR alone.
std::size_t LineEnd(std::string_view text, std::size_t from = 0) {
  return text.find_first_of("\r\n", from);
}

// Covers capitals and digits only, because the text it sees has been through ToUpper. Any other
// byte, such as a blank, '*' or '-', bounds a word.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first of the failure words standing as a word of its own in `upper`,
// so that a callsign such as N0BUSY, echoed or connected to, is none.
std::size_t FindFailureWord(std::string_view upper) {
  std::size_t first = std::string_view::npos;
  // The list's order does not matter: each word is searched only before the best position so far,
  // so the earliest in the text wins. A rejected hit moves the search on by one byte: in "N0BUSY
  // BUSY" the hit at 2 follows a '0' and is passed over, the one at 7 counts.
  for (std::string_view word : {"BUSY", "FAILURE", "RETRY", "DISCONNECTED", "INVALID"}) {
    for (auto at = upper.find(word); at != std::string_view::npos && at < first;
         at = upper.find(word, at + 1)) {
      const auto end = at + word.size();
      if ((at == 0 || !IsWordByte(upper[at - 1])) &&
          (end == upper.size() || !IsWordByte(upper[end]))) {
        first = at;
        break;
      }
    }
  }
  return first;
}

// The states from the schedule to the switch to transparent mode.
bool InLinkPhase(int at) {
  using namespace state;
  // The range test rests on the states' numbers, 1 to 9. 2222, 61 and 62 belong to this phase but
  // lie outside the range, so they are named; a new link state needs the same care.
  return (at >= kPrepare && at <= kTransparent) || at == kWaitTryTime || at == kAwaitHop ||
         at == kCallBbs;
}

// The states of one data block.
bool InBlock(int at) {
  // States 22 to 26. kBadBlock (36) lies outside, so its grace period is waited out over ticks.
  return at >= state::kAwaitBlock && at <= state::kStoreBlock;
}

}  // namespace

// App, link, job and view are held by reference and must outlive the engine.
JobEngine::JobEngine(core::App& app, yapp::Link& link, DownloadJob& job, JobView& view)
    : app_(app),
      link_(link),
      job_(job),
      view_(view),
      fig_(app.transfer),
      frames_(app.yapp_frames),
      log_(app),
      review_(app) {}

void JobEngine::EnterState(int next) {
  const int before = job_.JobState;
  job_.JobState = next;
  // Called after the change, so a callback that reads job() already finds the new state.
  if (on_state) on_state(before, next);
}

void JobEngine::JobTick() {
  // The length before draining marks where this tick's bytes begin, so text left over from earlier
  // ticks is not added to the review twice.
  const std::size_t had = rx_.size();
  rx_.Drain(link_);
  // Text, not the binary of the transfers: the calls and the login, and what
  // the TNC says while no job runs.
  if (job_.JobState == state::kIdle ? link_.TransparentOn() == 0 : InLinkPhase(job_.JobState))
    review_.Add(rx_.view().substr(had));
  if (job_.JobState == state::kIdle) {
    rx_.Clear();
    return;
  }
  // The state at the start of the tick, kept because the step may change it; the full-buffer test
  // below compares against it.
  const int before = job_.JobState;
  // From the login on, the TNC's report of a lost link ends the try at once;
  // between tries (the TNC is still marked transparent there) the reset's own
  // report ends nothing.
  const bool linked = before == state::kLogIn || (link_.TransparentOn() == 1 &&
                                                  before != state::kFailTry && !InLinkPhase(before));
  // Looked at before the step, so that the TNC's words about a lost link are not first taken as
  // file data or as an answer of the BBS.
  if (linked && link_watch_.Lost(rx_.view(), app_.clock.Now(),
                                      yapp::LinkLossWatch::Carries::kFile)) {
    Fail(yapp::kMsgLinkLost, true);
    return;
  }
  const bool full = rx_.full();
  yapp::StepWhileBlocksWait(
      job_.JobState,
      [this] {
        Step();
        return true;
      },
      InBlock);
  // A full buffer is a failure only when it was full before the step, the step changed no state
  // and it is still full. What the state waits for could then no longer get in, and the job would
  // stand still.
  if (!full || job_.JobState != before || !rx_.full()) return;
  // The newest half is kept, so a DISCONNECTED that comes after the chatter is still there for
  // CheckReset.
  if (before == state::kWaitTryTime || before == state::kResetTnc || before == state::kWaitReset) {
    // Nothing of a try has begun: what the TNC chatters meanwhile may go,
    // oldest first.
    rx_.CutFront(rx_.size() - yapp::kRxBufferLimit / 2);
  } else if (before != state::kFailTry) {
    Fail(yapp::kMsgRxBufferFull);
  }
}

// Runs one state. Those not listed go to StepFile, which ignores a number it does not know, so
// such a job stays where it is.
void JobEngine::Step() {
  using namespace state;
  switch (job_.JobState) {
    case kPrepare:
      return Prepare();
    case kAnnounceTry:
      return AnnounceTry();
    case kWaitTryTime:
      return WaitTryTime();
    case kResetTnc:
      return ResetTnc();
    case kWaitReset:
      if (app_.clock.Now() > job_.StateTime) EnterState(kCheckReset);
      return;
    case kCheckReset:
      return CheckReset();
    case kCallHop:
      return CallHop();
    case kAwaitHop:
      return AwaitHop();
    case kCallBbs:
      return CallBbs();
    case kAwaitBbs:
      return AwaitBbs();
    case kLogIn:
      return AwaitBbsPrompt();
    case kTransparent:
      return SwitchToTransparent();
    case kNextFile:
      return NextFile();
    case kFailTry:
      return FailTry();
    default:
      return StepFile();
  }
}

std::string JobEngine::Now() const {
  return core::TimeText(app_.clock.Now());
}

void JobEngine::SendByte(int code) {
  link_.SendText(std::string(1, static_cast<char>(code)));
}

void JobEngine::Prepare() {
  view_.ShowPanels();
  job_.HopIndex = 0;
  // Seconds since midnight: 22:30 gives 79200 + 1800 = 81000. 00:00 gives 0, which counts as no
  // start time, and the job starts at once.
  const double start = job_.StartHour * 3600.0 + job_.StartMinute * 60.0;
  if (start > 0) {
    // The start time is a time of the day the job began on: one already
    // past starts at once.
    const double day = std::floor(app_.clock.Now() / 86400.0) * 86400.0;
    // With the clock at 180000 (02:00 on day 2), the day begins at 172800 and a 22:30 start
    // becomes 253800.
    job_.NextTryTime = day + start;
    job_.NextTryText = core::TimeText(job_.NextTryTime);
  } else {
    job_.NextTryTime = 0;
    job_.NextTryText = Now();
  }
  EnterState(state::kAnnounceTry);
}

void JobEngine::AnnounceTry() {
  const std::string count =
      core::NumberText(job_.TryNumber) + " /" + core::NumberText(job_.MaxTries);
  view_.ShowJobStatus(2, app_.italian() ? "Tentativo n." + RightAligned(count, 11)
                                        : "Try # " + RightAligned(count, 17));
  view_.ClearJobMessage();
  view_.ShowJobMessage(" Next try at: " + job_.NextTryText +
                       " / Nuovo tentativo alle: " + job_.NextTryText);
  EnterState(state::kWaitTryTime);
}

void JobEngine::WaitTryTime() {
  // The comparison is strict and in whole seconds: a try planned for 81000 starts at 81001.
  if (!(app_.clock.WholeSeconds() > job_.NextTryTime)) return;
  view_.ShowJobStatus(3, app_.Tr("Link init      ", "Inizio alle    ") + Now());
  EnterState(state::kResetTnc);
}

void JobEngine::ResetTnc() {
  log_.BeginTry(job_);
  view_.ShowTryFailure(job_.TryNumber, "");
  // A fresh watch for each try, so nothing noticed on the previous link can end this one.
  link_watch_ = {};
  view_.ShowJobMessage(" Setting TNC in CONVERS mode / Settaggio TNC in modo CONVERS");
  ResetTncLink();
  core::QuarterPause(app_.clock);
  // Set after the blocking reset commands, so the wait is counted from their end.
  job_.StateTime = app_.clock.Now() + kResetWait;
  EnterState(state::kWaitReset);
}

void JobEngine::CheckReset() {
  if (core::ToUpper(rx_.view()).find("DISCONNECTED") != std::string::npos) {
    // The DISCONNECTED just found must go: CheckLinkReply takes that word for a failure and would
    // end the first call at once.
    rx_.Clear();
    // HopIndex is 0 here, set by Prepare or FailTry, so this selects slot 1, the first hop.
    job_.HopIndex += 1;
    EnterState(state::kCallHop);
    return;
  }
  view_.ShowJobMessage(" You have a TNC problem ... / Hai problemi con il TNC ...");
  // This ends the whole job, even with tries left: the state goes straight to kIdle and not
  // through FailTry.
  log_.EndTry(app_.Tr("the TNC did not report DISCONNECTED after the reset: job stopped",
                      "il TNC non ha risposto DISCONNECTED al reset: lavoro fermato"));
  review_.End();
  EnterState(state::kIdle);
}

void JobEngine::CallHop() {
  const std::string& hop = job_.Hops.at(static_cast<std::size_t>(job_.HopIndex));
  // The first empty slot ends the path; with slot 1 empty the BBS is called directly.
  if (hop.empty()) {
    EnterState(state::kCallBbs);
    return;
  }
  view_.ShowJobMessage(" C " + hop);
  link_.SendLine("c " + hop);
  core::QuarterPause(app_.clock);
  // In the link states StateTime is a deadline, with the time-out already added. In the file
  // states it is the start of the wait, and TimedOut adds the time-out itself. Mixing the two
  // would double the wait or end it at once.
  job_.StateTime = app_.clock.Now() + app_.settings.YappTimeout;
  EnterState(state::kAwaitHop);
}

void JobEngine::AwaitHop() {
  const std::string& hop = job_.Hops.at(static_cast<std::size_t>(job_.HopIndex));
  // The deadline is tested before the buffer is read, so a reply found only after it no longer
  // counts.
  if (!(app_.clock.Now() < job_.StateTime)) {
    try_failure_ = " No answer from " + hop + " / Nessuna risposta da " + hop;
    EnterState(state::kFailTry);
    return;
  }
  const LinkReply reply = CheckLinkReply();
  if (reply == LinkReply::kFailed) {
    EnterState(state::kFailTry);
    return;
  }
  if (reply == LinkReply::kNone) return;
  const auto next = static_cast<std::size_t>(job_.HopIndex + 1);
  // With slots 1 and 2 filled, the reply to hop 1 leads to hop 2, and the reply to hop 2 finds
  // slot 3 empty and leads to the BBS.
  if (next >= job_.Hops.size() || job_.Hops[next].empty()) {
    EnterState(state::kCallBbs);
  } else {
    job_.HopIndex += 1;
    EnterState(state::kCallHop);
  }
}

void JobEngine::CallBbs() {
  view_.ShowJobMessage(" C " + job_.TargetBbs);
  // CheckLinkReply marks the link up for each hop it reaches; it is set down again here so that up
  // then means the BBS itself.
  app_.LinkState = core::kLinkDown;
  link_.SendLine("C " + job_.TargetBbs);
  core::QuarterPause(app_.clock);
  core::QuarterPause(app_.clock);
  job_.StateTime = app_.clock.Now() + app_.settings.YappTimeout;
  EnterState(state::kAwaitBbs);
}

void JobEngine::AwaitBbs() {
  const LinkReply reply = CheckLinkReply();
  if (reply == LinkReply::kFailed || !(app_.clock.Now() < job_.StateTime)) {
    // On a failure report CheckLinkReply has already stored the TNC's own line as the reason,
    // which must not be overwritten. A connect found after the deadline still fails the try.
    if (reply != LinkReply::kFailed)
      try_failure_ = " No answer from " + job_.TargetBbs + " / Nessuna risposta da " + job_.TargetBbs;
    ResetTncLink();
    EnterState(state::kFailTry);
    return;
  }
  if (reply == LinkReply::kNone) return;
  view_.ShowJobStatus(4, app_.Tr("Connected at   ", "Connesso alle  ") + Now());
  // The login has the same time allowed as every other wait of the BBS.
  job_.StateTime = app_.clock.Now() + app_.settings.YappTimeout;
  EnterState(state::kLogIn);
}

// A failure report ends the call at once, its line kept as the try's
// reason; it is read once its line has ended, so the reason is whole.
JobEngine::LinkReply JobEngine::CheckLinkReply() {
  const std::string upper = core::ToUpper(rx_.view());
  // Failure is looked for first, so it wins over a connect in the same buffer. Positions found in
  // the upper-case copy are used on the buffer itself, which needs ToUpper to keep the length.
  if (const auto word = FindFailureWord(upper); word != std::string::npos) {
    const auto end = LineEnd(upper, word);
    if (end == std::string::npos) return LinkReply::kNone;
    // Finds the start of the report's line. For "cmd:*** BUSY" and a CR, the word is at 8 and the
    // end at 12; no line end comes before, so the line starts at 0, and without "cmd:" the reason
    // becomes " *** BUSY".
    const auto begin = upper.find_last_of("\r\n", word);
    std::string line(rx_.view().substr(begin == std::string::npos ? 0 : begin + 1));
    line.resize(end - (begin == std::string::npos ? 0 : begin + 1));
    // The TNC's prompt may stand in front of its report.
    if (line.starts_with("cmd:")) line.erase(0, 4);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    const auto text = line.find_first_not_of(' ');
    try_failure_ = " " + core::TrimRight(text == std::string::npos ? "" : line.substr(text));
    return LinkReply::kFailed;
  }
  const std::string connected = "CONNECTED TO";
  const auto at = upper.find(connected);
  if (at == std::string::npos) return LinkReply::kNone;
  app_.LinkState = core::kLinkUp;
  // The connect report is used up, so the next hop's wait cannot match it again.
  rx_.CutFront(at + connected.size());
  if (const auto end = LineEnd(rx_.view()); end != std::string_view::npos)
    rx_.CutFront(end + (rx_.view().substr(end, 2) == "\r\n" ? 2 : 1));
  return LinkReply::kConnected;
}

void JobEngine::AwaitBbsPrompt() {
  if (!(app_.clock.Now() < job_.StateTime)) {
    Fail(" TimeOut on Waiting for MB Prompt / TimeOut su Rx Prompt del MB");
    return;
  }
  for (int k = 1; k <= core::App::kPwdSlots; ++k) {
    const core::PasswordRecord record =
        core::ParsePasswordRecord(app_.PwdRecord[static_cast<std::size_t>(k)]);
    const auto p = rx_.view().find(record.request);
    if (p != std::string::npos) rx_.CutFront(p);
    const bool line_complete = LineEnd(rx_.view()) != std::string_view::npos;
    // Nothing is answered until the challenge line is whole, and a record gets no more answers
    // than its `requests`. Otherwise the text stays and the next tick looks again.
    if (app_.PasswordFilesLoaded > 0 && p != std::string::npos && line_complete &&
        app_.PwdReplyCount < record.requests) {
      app_.ActivePwd = app_.PwdRecord[static_cast<std::size_t>(k)];
      view_.ShowJobMessage(" Sending PassWord string / Invio stringa PassWord (" +
                           core::NumberText(app_.PwdReplyCount + 1) + ")");
      AnswerJobPasswordRequest();
      // At most one answer a tick; the slots after this one are not tried on the same text.
      break;
    }
  }
  // Only a '>' right before a line end counts as the prompt; one inside a line does not end the
  // login.
  if (rx_.Contains(">\r") || rx_.Contains(">\n")) EnterState(state::kTransparent);
}

// The challenge line is the one that holds the request text; it is answered
// as the terminal's responder answers it (digest, positions, or positions in
// brackets for a record marked POS), and every answer counts.
void JobEngine::AnswerJobPasswordRequest() {
  const core::PasswordRecord record = core::ParsePasswordRecord(app_.ActivePwd);
  const std::string_view rx = rx_.view();
  const auto p = rx.find(record.request);
  if (p == std::string_view::npos) return;
  const auto end = LineEnd(rx, p);
  if (end == std::string_view::npos) return;
  const std::string line(rx.substr(p, end - p));
  const auto reply = core::BuildPasswordReply(record, line, app_.PwdReplyCount + 1);
  // Without a reply nothing is cut or counted, so the request stays in the buffer and the login's
  // deadline still runs.
  if (!reply) return;
  core::SendPasswordReply(
      *reply, [this](std::string_view t) { return link_.SendLine(t); },
      [this](std::string_view t) { return link_.SendText(t); });
  app_.PwdReplyCount += 1;
  if (reply->digest) {
    rx_.CutAfter("]");
    return;
  }
  view_.Beep();
  // The answered line is removed, or the next tick would answer it again. `rx` looks into the
  // buffer, so its line end is examined before the cut.
  rx_.CutFront(end + (rx.substr(end, 2) == "\r\n" ? 2 : 1));
}

void JobEngine::SwitchToTransparent() {
  review_.End();
  app_.PwdReplyCount = 0;
  view_.ShowJobMessage(" Setting TNC in Transparent Mode / TNC in modo TRANSPATENT");
  yapp::EnterTransparentMode(link_, app_.clock);
  // Cleared after the switch, so that login text, a '>' above all, is not read as the BBS's answer
  // to the first file request.
  rx_.Clear();
  EnterState(state::kRequestFile);
}

void JobEngine::ResetTncLink() {
  // Byte 3 is Ctrl-C, which calls the TNC back to command mode; only there are the "d" lines
  // commands and not text for the other station. The pauses block, so the tick does not return
  // until the sequence is over.
  for (int i = 0; i < 3; ++i) {
    SendByte(3);
    core::QuarterPause(app_.clock);
  }
  for (int i = 0; i < 5; ++i) core::QuarterPause(app_.clock);
  link_.SendLine("d");
  core::QuarterPause(app_.clock);
  link_.SendLine("d");
  core::QuarterPause(app_.clock);
}

void JobEngine::CompleteJob() {
  app_.LinkState = core::kLinkDown;
  // About 4 seconds before the "b" and 10 after it, all within one tick. The "b" goes out before
  // ShowJobEnd leaves transparent mode, so it reaches the BBS and not the TNC's command line.
  for (int i = 0; i < 40; ++i) core::TenthPause(app_.clock);
  link_.SendLine("b");
  core::TenthPause(app_.clock);
  for (int i = 0; i < 100; ++i) core::TenthPause(app_.clock);
  rx_.Clear();
  EnterState(state::kIdle);
  log_.EndTry(app_.Tr("all files done", "tutti i file fatti"));
  ShowJobEnd();
}

// Only notes the reason and changes the state; the file and the link are cleaned up by FailTry on
// a later step. Callers must return right after it.
void JobEngine::Fail(const std::string& message, bool beep) {
  if (beep) view_.Beep();
  view_.ShowJobMessage(message);
  try_failure_ = message;
  EnterState(state::kFailTry);
}

void JobEngine::FailTry() {
  view_.ShowJobMessage(" File rebuilding / Ricostruzione File");
  // Comes before the log line, so the size logged is that of the file after the unconfirmed tail
  // is dropped and a resume joined.
  AbandonFile();
  LogInterruptedFile();
  review_.End();
  view_.ShowJobMessage("END of Job with ERRORS / Fine lavoro con ERRORI");
  view_.ShowTryFailure(job_.TryNumber, try_failure_);
  log_.EndTry(app_.Tr("FAILED: ", "FALLITO: ") +
              (try_failure_.empty() ? app_.Tr("no reason given", "nessun motivo")
                                    : OneLanguage(try_failure_, app_.italian())));
  try_failure_.clear();
  app_.LinkState = core::kLinkDown;
  ResetTncLink();
  rx_.Clear();
  job_.TryNumber += 1;
  // TryNumber has already moved on: with MaxTries 3, a failed third try makes it 4 and the job
  // ends.
  if (job_.TryNumber <= job_.MaxTries) {
    // The interval is in minutes and runs from the end of the failed try: 1.5 at clock 1000 gives
    // 1090.
    job_.NextTryTime = static_cast<double>(app_.clock.WholeSeconds()) + job_.RetryInterval * 60;
    job_.NextTryText = core::TimeText(job_.NextTryTime);
    view_.ClearJobStatus(2);
    view_.ClearTransferPanel();
    view_.HideProgress();
    job_.HopIndex = 0;
    // Not kPrepare, which would set NextTryTime back to the job's start time. FileIndex is left
    // alone, so the next try goes on with the file that failed.
    EnterState(state::kAnnounceTry);
    return;
  }
  EnterState(state::kIdle);
  ShowJobEnd();
}

void JobEngine::QuitJob() {
  AbandonFile();
  LogInterruptedFile();
  log_.EndTry(app_.Tr("stopped by Quit", "fermato con Esce"));
  using namespace state;
  const int at = job_.JobState;
  // True from the first hop's call on. The states before it hold no link of this try, but after a
  // failed one the TNC may still be marked transparent, which the second condition below catches.
  const bool calling = at != kIdle && at != kPrepare && at != kAnnounceTry && at != kWaitTryTime &&
                       at != kResetTnc && at != kWaitReset && at != kCheckReset;
  if (calling || link_.TransparentOn() == 1) {
    view_.ShowJobMessage(" Closing the link / Chiusura del collegamento");
    // Transparent mode is left first, because the Ctrl-C bytes of the reset would otherwise pass
    // as data.
    if (link_.TransparentOn() == 1) link_.EscapeTransparent();
    ResetTncLink();
  }
  app_.LinkState = core::kLinkDown;
  rx_.Clear();
  EnterState(kIdle);
}

void JobEngine::ShowJobEnd() {
  view_.ShowJobStatus(7, app_.italian() ? "Fine Download " + RightAligned(Now(), 9)
                                        : "End Job:" + RightAligned(Now(), 15));
  // Done last, after any "b" or reset, so that an ended job does not leave the TNC transparent;
  // while idle, JobTick adds text to the review only with that mode off.
  if (link_.TransparentOn() == 1) link_.EscapeTransparent();
}

}  // namespace autodownload
