#include "terminal/receive_path.h"

#include "core/clock.h"
#include "core/connect_path.h"
#include "core/password_responder.h"
#include "core/text.h"
#include "core/text_charset.h"

namespace terminal {
namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kBell = 7;
constexpr char kBackspace = 8;

// A report must start within the first 19 positions of its row.
constexpr std::size_t kReportColumns = 19;

// The connect reply is searched at every byte; the words are short, so the
// tail of the reply is all that can still complete one.
constexpr std::size_t kReplyKept = 32;

bool ReportIn(const std::string& row, std::string_view report) {
  const auto at = row.find(report);
  return at != std::string::npos && at < kReportColumns;
}

// The end of a callsign or alias at `at` as a monitor writes it (one to six
// capitals and digits, a dash and a number for the SSID); npos when none.
std::size_t CallEnd(std::string_view row, std::size_t at) {
  const std::size_t start = at;
  while (at < row.size() && at - start < 6 &&
         ((row[at] >= 'A' && row[at] <= 'Z') || (row[at] >= '0' && row[at] <= '9')))
    ++at;
  if (at == start) return std::string_view::npos;
  if (at + 1 < row.size() && row[at] == '-' && row[at + 1] >= '0' && row[at + 1] <= '9') {
    at += 2;
    if (at < row.size() && row[at] >= '0' && row[at] <= '9') ++at;
  }
  return at;
}

// A row that begins (after the prompts) with the header of a frame heard,
// "N0ABC>CQ,RELAY*:" as a TNC2 writes it, its text after it on the row, or
// "N0ABC>CQ,RELAY* <UI>:" as our own TNC does: whatever follows is what a
// station sent, never the TNC's report.
bool HeardHeader(std::string_view row) {
  while (row.starts_with("cmd:")) row.remove_prefix(4);
  std::size_t at = CallEnd(row, 0);
  if (at == std::string_view::npos || at >= row.size() || row[at] != '>') return false;
  at = CallEnd(row, at + 1);
  while (at != std::string_view::npos && at < row.size() && row[at] == ',') {
    at = CallEnd(row, at + 1);
    if (at != std::string_view::npos && at < row.size() && row[at] == '*') ++at;
  }
  return at != std::string_view::npos && (at == row.size() || row[at] == ' ' || row[at] == ':');
}

}  // namespace

ReceivePath::ReceivePath(core::App& app, ReceiveView& view) : app_(app), view_(view) {}

void ReceivePath::Reset() {
  app_.LineBufferLast = core::App::kLineBufferLast;
  app_.LineBufferPos = kRxRowCount;
  app_.LineBuffer.fill(" ");
  rx_lines_.fill({});
  rx_row_ = kRxRowCount;
  ring_pos_ = app_.LineBufferPos;
  rules_.NewRow();
  dirty_ = true;
}

void ReceivePath::Receive(std::string_view bytes) {
  bell_rung_ = false;
  // The settings dialog may have changed it since the last batch.
  rules_.SetCharset(core::TextCharset(app_.settings));
  tnc_in_program_ = app_.tnc.TncInProgram();
  heard_text_ = false;
  FollowRing();
  for (char c : bytes) Process(c);
  ring_pos_ = app_.LineBufferPos;
  Present();
}

void ReceivePath::FollowRing() {
  if (app_.LineBufferPos == ring_pos_) return;
  ring_pos_ = app_.LineBufferPos;
  if (rules_.column() == 0 && rx_lines_[static_cast<std::size_t>(rx_row_)].empty()) return;
  ++rx_row_;
  rules_.NewRow();
  if (rx_row_ >= kRxRowCount) Scroll();
  rx_lines_[static_cast<std::size_t>(rx_row_)].clear();
  dirty_ = true;
}

void ReceivePath::Present() {
  if (!dirty_) return;
  dirty_ = false;
  view_.ShowRows(rx_lines_);
}

std::string& ReceivePath::Row() {
  while (rx_row_ >= kRxRowCount) Scroll();
  return rx_lines_[static_cast<std::size_t>(rx_row_)];
}

void ReceivePath::Process(char c) {
  // Text heard never holds a backspace of its own: this one is the TNC's.
  if (c == kBackspace) heard_text_ = false;
  if (app_.ConnectPending == 1 && !heard_text_) FollowConnect(c);
  EchoOut(c);
  // A cue blocks while it sounds: a flood of bells rings once a batch, not
  // once a byte, so the terminal never stalls behind its own tunes.
  if (c == kBell && !bell_rung_) {
    bell_rung_ = true;
    Present();
    view_.PlayCue("CONTROLG");
  }
  const auto taken = rules_.Take(c, *this);
  if (taken == core::RowRules::Byte::kDropped) return;
  if (taken == core::RowRules::Byte::kEndOfLine) EndOfLine();
  dirty_ = true;
  app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)] = Row();
}

void ReceivePath::FollowConnect(char c) {
  std::string& reply = app_.ConnectReply;
  reply += c;
  if (reply.size() > 2 * kReplyKept) reply.erase(0, reply.size() - kReplyKept);
  const std::string upper = core::ToUpper(reply);
  for (const char* word : {"BUSY", "FAILURE", "RETRY", "DISCONNECTED", "INVALID"}) {
    if (upper.find(word) != std::string::npos) {
      app_.ConnectPending = 0;
      app_.ConnectPath.clear();
      break;
    }
  }
  const bool connected = upper.find("CONNECTED TO") != std::string::npos;
  if (connected) LinkUp();
  view_.ShowConnectLabel(app_.LinkState == core::kLinkUp);
  if (!connected) return;
  reply.clear();
  app_.ConnectPending = 0;
  // The screen shows the reply during the pause before the next hop.
  Present();
  core::CallConnectPath(app_, app_.ConnectPath);
}

void ReceivePath::EchoOut(char c) {
  const bool printable = c == kCr || c == kLf || static_cast<unsigned char>(c) >= 32;
  if (!printable) return;
  const std::string_view byte(&c, 1);
  if (app_.PrinterFree == 0) app_.printer.Echo(byte);
  if (app_.CaptureOn == 1) {
    std::string error;
    if (!app_.CaptureFileHandle.Write(byte, error)) view_.CaptureStopped(error);
  }
}

bool ReceivePath::HeardRow(const std::string& row) {
  const bool header = HeardHeader(row);
  if (header) heard_text_ = tnc_in_program_ && row.back() == ':';
  return header || heard_text_;
}

void ReceivePath::EndOfLine() {
  const std::string row = rx_lines_[static_cast<std::size_t>(rx_row_)];
  // What a station sent, shown by the monitor, is not our connection's: it
  // moves no link of ours, and no challenge or prompt in it is the BBS's.
  const bool ours = !HeardRow(row);
  if (ours && !row.empty() && row.back() == '>') app_.PwdReplyCount = 0;
  if (ours && ReportIn(row, "*** CONNECTED")) {
    LinkUp();
    Present();
    view_.PlayCue("C");
  }
  if (ours && ReportIn(row, "*** DISCONNECTED")) {
    app_.LinkState = core::kLinkDown;
    Present();
    view_.PlayCue("D");
  }
  view_.ShowLinkState();
  std::string refusal;
  if (ours) core::AnswerPasswordRequest(app_, row, &refusal);
  NewRow();
  if (!refusal.empty()) ShowNotice(refusal);
}

void ReceivePath::LinkUp() {
  // A new connection may answer its own challenge.
  if (app_.LinkState != core::kLinkUp) {
    app_.PwdPositionsAnswered.fill(0);
    app_.PwdReplyCount = 0;
  }
  app_.LinkState = core::kLinkUp;
}

// A row of the program's own among the received ones, kept in the review too.
void ReceivePath::ShowNotice(std::string_view text) {
  std::string& row = rx_lines_[static_cast<std::size_t>(rx_row_)];
  row = text.substr(0, kColumns);
  app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)] = row;
  dirty_ = true;
  NewRow();
}

void ReceivePath::Note(std::string_view text) {
  FollowRing();
  // A row the TNC has begun is ended first; a fresh area scrolls as for a byte.
  if (rules_.column() > 0 || !rx_lines_[static_cast<std::size_t>(rx_row_)].empty()) {
    NewRow();
    rules_.NewRow();
  }
  while (rx_row_ >= kRxRowCount) Scroll();
  ShowNotice(text);
  ring_pos_ = app_.LineBufferPos;
  Present();
}

// A new row enters at the bottom: the area scrolls as soon as the row count
// is reached, so a row that wraps and ends in the same byte (80 characters
// and a CR) keeps its empty row on screen and in the ring.
void ReceivePath::NewRow() {
  if (rx_row_ >= kRxRowCount) Scroll();  // the overflow row of a fresh area
  app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)] =
      rx_lines_[static_cast<std::size_t>(rx_row_)];
  ++rx_row_;
  if (++app_.LineBufferPos > app_.LineBufferLast) app_.LineBufferPos = 1;
  rx_lines_[static_cast<std::size_t>(rx_row_)].clear();
  app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)].clear();
  if (rx_row_ >= kRxRowCount) Scroll();
}

void ReceivePath::Scroll() {
  for (int i = 0; i < kRxRowCount; ++i)
    rx_lines_[static_cast<std::size_t>(i)].swap(rx_lines_[static_cast<std::size_t>(i + 1)]);
  rx_lines_[kRxRowCount].clear();
  rx_lines_[kRxRowCount - 1].clear();
  rx_row_ = kRxRowCount - 1;
  dirty_ = true;
}

}  // namespace terminal
