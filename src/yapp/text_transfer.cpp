/*
 * Sends or fetches a text file through the BBS's own commands, with Ctrl-Z marking the end of the
 * text. Start sends the command and Tick moves the transfer on: an upload waits for the echo, the
 * question and a line before it sends, while a download goes from the echo straight to receiving.
 * A download is collected in `received_` and written to disk only in Finished, so a timeout or a
 * refusal leaves the local file as it was. The paths that finish, fail or are refused meet in End,
 * which stops the timer of the transfer and gives the terminal its own back.
 */
#include "yapp/text_transfer.h"

#include <algorithm>
#include <cmath>

#include "core/control_chars.h"
#include "core/file_write.h"
#include "core/text.h"
#include "yapp/file_to_send.h"
#include "yapp/frames.h"

namespace yapp {

using core::kCtrlZ;
using core::kXoff;
using core::kXon;
namespace {

constexpr double kPollSeconds = 0.005;
constexpr int kCountColumns = 10;
constexpr std::size_t kMaxTextLine = 4096;

const char* const kTimeOut = " TimeOut: no answer from the BBS / TimeOut: nessuna risposta dal BBS";
const char* const kEchoTimeOut = " TimeOut on the echo of the TNC / TimeOut sull'eco del TNC";
const char* const kWriteError =
    " ERROR writing the received data / ERRORE di scrittura dei dati ricevuti";
// How the BBS answers a download it cannot give (a name it lacks, a bad one).
constexpr std::string_view kBbsError = "*** Error";
const char* const kEndingUpload =
    " QUIT: ending the upload on the BBS / QUIT: chiusura dell'invio sul BBS";

std::string Count(double value) {
  return RightAligned(core::NumberText(std::floor(value)), kCountColumns);
}

}  // namespace

// Any word other than "U" or "PUT" makes a download. A file that cannot be opened for sending ends
// the start before anything goes to the BBS.
bool TextTransfer::Start(const Request& request) {
  request_ = request;
  upload_ = request.word == "U" || request.word == "PUT";
  source_.close();
  received_.clear();
  first_line_ = !upload_;
  if (upload_) {
    if (!OpenFileToSend(request.local, source_, tx_file_length_)) return false;
    tx_position_ = 0;
    upload_active_ = false;
  }
  text_line_.clear();
  chunk_sent_ = false;
  skip_echo_lf_ = false;
  quitting_ = false;
  command_line_ = request.word + " " + request.remote;
  running_ = true;
  EnterState(kTextAwaitEcho);
  link_.SendLine(command_line_);
  core::PauseSeconds(clock_, 1.0);
  text_count_ = 0;
  return true;
}

// Entering a state restarts the timeout, as each received byte does.
void TextTransfer::EnterState(int next) {
  text_state_ = next;
  state_time_ = clock_.WholeSeconds();
}

// Only an upload can be ended this way. Before the text has begun, this just sets `quitting_`;
// Tick then sends the closing Ctrl-Z once the BBS is ready for text, and the BBS gets an empty
// file.
bool TextTransfer::Cancel() {
  if (!running_ || !upload_ || quitting_) return false;
  // The whole file and its Ctrl-Z are out: the BBS has it all.
  if (text_state_ == kTextTransferring && !upload_active_) return false;
  quitting_ = true;
  view_.D2MsgLAB(kEndingUpload);
  if (text_state_ == kTextTransferring) EndTheText();
  return true;
}

// Drops the transfer without touching the window or the timers, which End would switch.
void TextTransfer::Stop() {
  received_.clear();
  running_ = false;
  text_state_ = kTextAwaitEcho;
}

void TextTransfer::AppendWaiting() {
  while (link_.RxPending()) {
    text_line_ += link_.ReadChar();
    state_time_ = clock_.WholeSeconds();
  }
  KeepTextLineShort();
}

// The searches need only the newest text; a station that talks without end
// cannot make the collection grow without end.
void TextTransfer::KeepTextLineShort() {
  if (text_line_.size() > kMaxTextLine) text_line_.erase(0, text_line_.size() - kMaxTextLine);
}

// No byte from the TNC for YappTimeout seconds, in any state.
bool TextTransfer::TimedOut() const {
  // Whole seconds are compared with ">", so with a timeout of 30 and the last byte at 100, 130 is
  // still in time and 131 is not.
  return clock_.WholeSeconds() > state_time_ + static_cast<long>(request_.timeout);
}

void TextTransfer::Tick() {
  if (!running_) return;
  view_.D2TimeShow(1, core::FormatElapsed(clock_.WholeSeconds() - request_.go_time));

  // The states of an upload are tested from last to first, so one tick passes at most one of its
  // waits. Receiving and the verdict come after the echo, so a download can go on to them within
  // the same tick.
  if (text_state_ == kTextAwaitLine) {
    AppendWaiting();
    if (text_line_.find("***") != std::string::npos) return Refused();
    if (text_line_.starts_with('\r')) text_line_.erase(0, 1);
    // A CR counts only when more than two characters are held, so a bare "\n\r" does not start the
    // text.
    if (text_line_.size() > 2 && text_line_.find('\r') != std::string::npos) {
      upload_active_ = true;
      EnterState(kTextTransferring);
      // EndTheText clears `upload_active_`, so it has to come after the flag is set; no byte of
      // the file is then sent.
      if (quitting_) EndTheText();
      view_.DisableStartButtons();
      view_.D2TimeShow(1, core::TimeText(clock_.Now()));
      text_start_ = clock_.Now();
      view_.D2BytesShow(2, Count(static_cast<double>(tx_file_length_)));
      text_count_ = 0;
    }
  }

  if (text_state_ == kTextAwaitQuestion) {
    AppendWaiting();
    if (text_line_.find("***") != std::string::npos) return Refused();
    if (const auto colon = text_line_.find(':'); colon != std::string::npos) {
      EnterState(kTextAwaitLine);
      link_.SendText("\r");
      // What came after the colon is kept, as it may already belong to the line awaited next.
      text_line_.erase(0, colon + 1);
    }
  }

  if (text_state_ == kTextAwaitEcho) {
    while (link_.RxPending()) {
      const std::string c = link_.ReadChar();
      state_time_ = clock_.WholeSeconds();
      if (c != "\r") {
        text_line_ += c;
        KeepTextLineShort();
        continue;
      }
      // Only the end of the collected text is compared, so a prompt or other output before the
      // echo does no harm.
      if (!text_line_.ends_with(command_line_)) continue;
      if (upload_) {
        EnterState(kTextAwaitQuestion);
        break;
      }
      EnterState(kTextTransferring);
      text_line_.clear();
      view_.DisableStartButtons();
      text_start_ = clock_.Now();
      // What follows the echo in this tick is the BBS's text (after the
      // TNC's own line feed) and goes to the file.
      skip_echo_lf_ = true;
      break;
    }
  }

  if (text_state_ == kTextTransferring) {
    if (upload_active_) {
      SendNextChunk();
      // An echo that did not come has already ended the transfer inside SendNextChunk.
      if (!running_) return;
    }
    if (text_count_ > 0) ShowCounts();
    // The flag lets the loop run once after a chunk even when no byte waits, so that the bar is
    // redrawn.
    while (link_.RxPending() || chunk_sent_) {
      if (chunk_sent_) {
        const int filled =
            tx_file_length_ > 0
                ? static_cast<int>(std::floor(static_cast<double>(text_count_) /
                                              (static_cast<double>(tx_file_length_) * 2) * 100))
                : 0;
        view_.D2WorkLa3(filled);
      }
      chunk_sent_ = false;
      if (!link_.RxPending()) break;
      const std::string c = link_.ReadChar();
      state_time_ = clock_.WholeSeconds();
      if (c[0] == kCtrlZ) {
        // A Ctrl-Z closes an upload, or a download that has brought text. With nothing received it
        // may mean an empty file or an error still to be told, so the next line decides.
        if (upload_ || !received_.empty()) return Finished();
        EnterState(kTextAwaitVerdict);
        text_line_.clear();
        break;
      }
      if (!upload_) {
        if (skip_echo_lf_ && c == "\n") {
          skip_echo_lf_ = false;
          continue;
        }
        // Only a line feed directly after the echo is dropped; any other byte ends the exception,
        // so later line feeds reach the file.
        skip_echo_lf_ = false;
        if (first_line_ && c == "\r") {
          first_line_ = false;
          // What follows the refusal (the prompt) is left for the terminal.
          if (received_.starts_with(kBbsError)) return DownloadRefused(received_);
        }
        received_ += c;
        ++text_count_;
      }
      ShowCounts();
    }
  }

  if (text_state_ == kTextAwaitVerdict) AwaitVerdict();

  // The steps above may have ended the transfer already, and a second End would then follow the
  // first.
  if (running_ && TimedOut()) {
    view_.D2MsgLAB(kTimeOut);
    End(true);
  }
}

void TextTransfer::ShowCounts() {
  view_.D2BytesShow(0, Count(static_cast<double>(text_count_)));
  ShowRate();
}

// Blank until the rate means something (see RateOf).
void TextTransfer::ShowRate() {
  const std::int64_t rate = RateOf(text_count_, clock_.Now() - text_start_);
  view_.D2BytesShow(3, rate > 0 ? Count(static_cast<double>(rate)) : std::string());
}

// Sends one chunk per tick. `tx_position_` is raised before the test, so the end is noticed at the
// byte after the last one. When the length is an exact multiple of kTextChunk, the next call finds
// nothing to read, sends an empty chunk and then the Ctrl-Z; an empty file goes the same way.
void TextTransfer::SendNextChunk() {
  std::string chunk;
  for (int i = 1; i <= kTextChunk; ++i) {
    ++tx_position_;
    if (tx_position_ > tx_file_length_) {
      if (!SendChunk(chunk)) return;
      EndTheText();
      return;
    }
    char byte = 0;
    source_.read(&byte, 1);
    chunk += byte;
    ++text_count_;
    if (i == kTextChunk) {
      if (!SendChunk(chunk)) return;
      chunk.clear();
    }
  }
}

// With the flag cleared, Tick sends no more and waits for a Ctrl-Z from the other side, and Cancel
// has nothing left to stop.
void TextTransfer::EndTheText() {
  link_.SendLine(std::string(1, kCtrlZ));
  upload_active_ = false;
}

// Waits up to YappTimeout seconds for one byte; false (the transfer ended
// with a message) when none came.
bool TextTransfer::AwaitByte(std::string& c) {
  // Each wait has the full timeout to itself. On false End has already run, so callers must return
  // at once.
  const double deadline = clock_.Now() + request_.timeout;
  while (!link_.RxPending()) {
    if (clock_.Now() >= deadline || !link_.is_open()) {
      view_.D2MsgLAB(kEchoTimeOut);
      End(true);
      return false;
    }
    clock_.Sleep(kPollSeconds);
  }
  c = link_.ReadChar();
  return true;
}

// Sends one byte and waits for its echo before the next, which keeps the pace to what the TNC
// takes. Any byte counts as the echo; its value is not compared.
bool TextTransfer::SendChunk(const std::string& chunk) {
  for (char byte : chunk) {
    link_.SendText(std::string(1, byte));
    std::string c;
    if (!AwaitByte(c)) return false;
    for (;;) {
      if (c[0] == kXoff) {
        // After an XOFF everything is discarded until the XON, and the next byte of the file is
        // held back meanwhile.
        do {
          if (!AwaitByte(c)) return false;
        } while (c[0] != kXon);
      }
      if (!link_.RxPending()) break;
      c = link_.ReadChar();
    }
  }
  state_time_ = clock_.WholeSeconds();
  chunk_sent_ = true;
  return true;
}

void TextTransfer::Finished() {
  view_.D2TimeShow(4, core::TimeText(clock_.Now()));
  ShowRate();
  if (quitting_) {
    // What the BBS stored is a part of the file; the user must know.
    view_.D2MsgLAB(
        text_count_ == 0
            ? std::string(" QUIT: the BBS has kept an empty file / QUIT: il BBS ha tenuto un "
                          "file vuoto")
            : " QUIT: the BBS has kept only " + Digits(text_count_) + " of the " +
                  Digits(tx_file_length_) + " bytes / QUIT: il BBS ha tenuto solo " +
                  Digits(text_count_) + " dei " + Digits(tx_file_length_) + " byte");
    return End(true, true);
  }
  if (!upload_) {
    // An empty download arrives here through AwaitVerdict and is saved as an empty file.
    if (const auto error = core::ReplaceFile(request_.local, received_)) {
      view_.Beep();
      view_.D2MsgLAB(std::string(kWriteError) + " (" + *error + ")");
      return End(true, true);
    }
  }
  // The window may stay only if some text was transferred.
  End(text_count_ > 0);
}

// Reached while an upload waits for the question or the line, before text is counted, so the
// window normally closes even when StayOnEnd is 1.
void TextTransfer::Refused() {
  source_.close();
  End(text_count_ > 0 && !quitting_);
}

void TextTransfer::AwaitVerdict() {
  AppendWaiting();
  // With nothing but line ends so far `from` is the size of the text; the index there reads as a
  // null character and the wait goes on.
  const std::size_t from = std::min(text_line_.find_first_not_of("\r\n"), text_line_.size());
  const std::size_t cr = text_line_.find('\r', from);
  // A prompt settles it before its line end does, unless an error line is
  // on its way.
  if (cr == std::string::npos &&
      (text_line_[from] == '*' || text_line_.find('>', from) == std::string::npos))
    return;
  // Whatever the answer, what follows it is the terminal's.
  const std::string line = text_line_.substr(from, cr - from);
  if (cr != std::string::npos && line.starts_with(kBbsError)) {
    // After "*** Error: no file\r\nBBS>" the "\nBBS>" goes back to the link, while any other
    // answer goes back whole.
    link_.PutBack(std::string_view(text_line_).substr(cr + 1));
    return DownloadRefused(line);
  }
  link_.PutBack(text_line_);
  Finished();
}

void TextTransfer::DownloadRefused(std::string_view line) {
  // `line` may be a view of `received_`, which End clears, so the message is shown before End is
  // called.
  view_.Beep();
  view_.D2MsgLAB(BbsLine(line));
  End(true, true);  // the window stays, so that the BBS's words are read
}

void TextTransfer::End(bool may_stay, bool keep_window) {
  source_.close();
  received_.clear();
  running_ = false;
  text_state_ = kTextAwaitEcho;
  view_.SetTimer(TransferTimer::kD2Timer, false);
  view_.SetTimer(TransferTimer::kTermTimer, true);
  // While the window stays kD2Orologio is left as it is; it is switched off only when the window
  // is hidden.
  if ((request_.StayOnEnd == 1 && may_stay) || keep_window) return;
  view_.SetTimer(TransferTimer::kD2Orologio, false);
  view_.HideWindow();
}

}  // namespace yapp
