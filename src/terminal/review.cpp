// Review mode: a frozen copy of the ring of received lines, shown page by
// page over the receive area while the receive path goes on filling it.
#include "core/text.h"
#include "terminal/terminal_window.h"

namespace terminal {
namespace {

constexpr int kRows = ReceivePath::kRxRowCount;
// ReviewPage runs from 0, the newest page, down to -(kPages - 1), so the label shows 0 to -9 and a
// step past either end comes round to the other.
constexpr int kPages = 10;
constexpr const char* kReviewButtons[] = {"RevUPCMD", "RevDOWNCMD", "RevQUITCMD"};

}  // namespace

// ReviewMove selects the page: empty starts at the newest rows, "UP" goes a page back, any other
// text a page forward. Rows are printed from the live ring, but ReviewTop stays put between moves
// while reception advances LineBufferPos.
void TerminalWindow::ReviewDisplay() {
  if (app_.tnc.ComOpenFailed == 1) return;
  const int last = app_.LineBufferLast;
  control("AreaRX").SetVisible(false);
  auto& area = get<ui::Picture>("AreaBU");
  area.SetVisible(true);
  // Narrowed to 56 columns because the review buttons start at column 57; LeaveReview restores the
  // full width.
  get<ui::Picture>("AreaTXBuf").SetRect({0, 19, 56, 4});
  DrawHistory();
  for (const char* name : kReviewButtons) {
    control(name).SetEnabled(true);
    control(name).SetVisible(true);
  }
  area.Clear();
  if (ReviewMove.empty()) {
    // Puts the current slot on the bottom row. With LineBufferPos 5 this gives 5 - 17 = -12, which
    // the drawing loop wraps.
    ReviewTop = app_.LineBufferPos - (kRows - 1);
    ReviewPage = 0;
  } else if (ReviewMove == "UP") {
    ReviewTop -= kRows;
    if (ReviewTop < 0) ReviewTop += last;
    if (--ReviewPage <= -kPages) ReviewPage = 0;
  } else {
    ReviewTop += kRows;
    if (ReviewTop > last) ReviewTop -= last;
    if (++ReviewPage >= 1) ReviewPage = -(kPages - 1);
  }
  auto& label = control("ReviewLabel");
  label.SetBackColor(ui::kBlue);
  label.SetCaption(" Pg" + core::NumberText(ReviewPage));
  for (int i = 0; i < kRows; ++i) {
    // Ring slots in use are 1 to last, so slot 0 wraps to last: from a top of -12, row 12 shows
    // slot last, row 13 slot 1 and row 17 slot 5.
    int slot = ReviewTop + i;
    while (slot < 1) slot += last;
    while (slot > last) slot -= last;
    area.SetForeColor(slot == app_.LineBufferPos ? ui::kWhite : ui::kYellow);
    area.current_x = 0;
    area.current_y = i;
    ShowReceived(area, app_.LineBuffer[static_cast<std::size_t>(slot)], false, false);
  }
  // A later call that names no move must open at the newest page again.
  ReviewMove.clear();
}

void TerminalWindow::LeaveReview() {
  ReviewPage = 0;
  auto& label = control("ReviewLabel");
  label.SetBackColor(ui::kRed);
  label.SetCaption("Review");
  control("AreaBU").SetVisible(false);
  for (const char* name : kReviewButtons) control(name).SetVisible(false);
  control("AreaRX").SetVisible(true);
  get<ui::Picture>("AreaTXBuf").SetRect({0, 19, ReceivePath::kColumns, 4});
  DrawHistory();
  auto& typing = control("AreaTX");
  typing.SetVisible(true);
  typing.SetFocus();
}

void TerminalWindow::ReviewButton(const char* move) {
  ReviewMove = move;
  control("AreaTX").SetFocus();
  ReviewDisplay();
}

// A click into the review area shows its newest page again.
void TerminalWindow::ReviewAreaClick() {
  UnloadDialogs();
  control("AreaRX").SetVisible(false);
  control("AreaBU").SetVisible(false);
  for (const char* name : kReviewButtons) control(name).SetVisible(false);
  // A leftover move would page from the old ReviewTop instead of recomputing it.
  ReviewMove.clear();
  ReviewDisplay();
}

}  // namespace terminal
