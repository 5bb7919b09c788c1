// The terminal's receive path: every byte from the TNC becomes part of an
// 80-column row of the receive area and of the review ring, and the TNC's
// connect and disconnect reports move the link state. It takes its screen as
// a view, so a test can feed it bytes and read the rows it shows.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/review_ring.h"

namespace terminal {

// What the receive path shows outside its rows.
class ReceiveView {
 public:
  virtual ~ReceiveView() = default;
  // The visible rows 0 to 17 after a change; called once per batch of bytes
  // and before anything that blocks (a cue, a pause).
  virtual void ShowRows(const std::array<std::string, 19>& rows) = 0;
  // The command labels after a completed row, by LinkState.
  virtual void ShowLinkState() = 0;
  // ConLabel while a multi-hop connect waits for its reply.
  virtual void ShowConnectLabel(bool up) = 0;
  virtual void PlayCue(std::string_view kind) = 0;
  // Capture has been turned off because its file could not be written.
  virtual void CaptureStopped(const std::string& /*reason*/) {}
};

class ReceivePath : private core::RowTarget {
 public:
  static constexpr int kColumns = core::RowRules::kColumns;
  static constexpr int kRxRowCount = 18;

  ReceivePath(core::App& app, ReceiveView& view);

  // The terminal's Load: an empty area and an empty ring of free slots.
  void Reset();
  // Processes one batch of bytes (what a tick found) in order, each
  // completely before the next. The bells of one batch ring once.
  void Receive(std::string_view bytes);
  // Draws the rows if they changed since the last draw.
  void Present();
  // A row of the program's own below what has come, kept in the review too.
  void Note(std::string_view text);

  // A row holds the bytes as received; in UTF-8 a character of several bytes
  // takes one column, so a row may hold more bytes than columns.
  const std::array<std::string, 19>& RxLines() const { return rx_lines_; }
  int RxRow() const { return rx_row_; }
  int RxColumn() const { return rules_.column(); }

 private:
  // The row being filled; a fresh area scrolls first, so it is a visible row.
  std::string& Row() override;
  void WrapRow() override { NewRow(); }
  void Process(char c);
  void FollowConnect(char c);
  void EchoOut(char c);
  void EndOfLine();
  // Whether a completed row is text the monitor shows of a frame heard (its
  // header row, or our own TNC's rows of its text), never our connection's.
  bool HeardRow(const std::string& row);
  void LinkUp();
  void ShowNotice(std::string_view text);
  void NewRow();
  void Scroll();
  // Lines written to the ring by another (the download job) since the last
  // batch: the row begun on screen is ended there, so it is not written into
  // their slots.
  void FollowRing();

  core::App& app_;
  ReceiveView& view_;
  std::array<std::string, 19> rx_lines_{};
  int rx_row_ = kRxRowCount;
  int ring_pos_ = 0;  // the ring slot of the row being filled, as last left
  bool dirty_ = false;
  bool bell_rung_ = false;
  // The TNC is the program's own (read once a batch).
  bool tnc_in_program_ = false;
  // Rows of the text of a frame heard: our own TNC shows a frame as its
  // header row and, when it carries text, that text below, and begins what
  // it says itself after such text with a backspace. From a header row that
  // ends in ":" to that backspace, the next header row or the end of the
  // batch (what comes later may have passed another reader).
  bool heard_text_ = false;
  core::RowRules rules_;
};

}  // namespace terminal
