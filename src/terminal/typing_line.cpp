// The typing line AreaTX: Enter sends it, the last nine lines come back with
// the cursor keys, the page keys enter review, and coming back to it closes
// whatever dialog is open.
#include <algorithm>

#include "core/control_chars.h"
#include "core/text_charset.h"
#include "terminal/terminal_window.h"

namespace terminal {

using core::kCtrlC;
using core::kCtrlZ;
namespace {

constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

}  // namespace

void TerminalWindow::KeyPress(int& k) {
  KeyAccepted = 1;
  auto& typing = get<ui::TextBox>("AreaTX");
  switch (k) {
    case kCtrlC:
    case kCtrlZ:
      typing.SetText(typing.text() + static_cast<char>(k));
      typing.SetSelStart(static_cast<int>(typing.text().size()));
      KeyAccepted = 0;
      k = 0;
      break;
    case kEscape:
      KeyAccepted = 0;
      break;
    case kBackspace:
      if (PortOpen()) KeyAccepted = 0;
      break;
    case kEnter:
      SendTyped();
      k = 0;
      break;
    default:
      core::RefuseUnwritable(k, app_.settings, app_.ui);
      break;
  }
}

// The TNC's echo, if it gives one, is what shows the line in the receive area.
void TerminalWindow::SendTyped() {
  auto& typing = get<ui::TextBox>("AreaTX");
  // With no port the line would go nowhere: it stays, and the panel too.
  if (!PortOpen()) {
    app_.ui.Beep();
    return;
  }
  const std::string line = typing.text();
  // The line holds what the keys gave; the BBS reads it in its own set.
  app_.tnc.SendLine(core::ForBbs(line, app_.settings));
  for (std::size_t i = 0; i + 1 < TxHistory.size(); ++i) TxHistory[i] = TxHistory[i + 1];
  TxHistory.back() = line;
  DrawHistory();
  typing.SetText("");
  typing.SetSelStart(0);
}

void TerminalWindow::KeyUp(int k, int shift) {
  if (KeyAccepted == 1) {
    KeyAccepted = 0;
    return;
  }
  switch (k) {
    case ui::kKeyUp:
      RecallFromHistory(true);
      break;
    case ui::kKeyDown:
      RecallFromHistory(false);
      break;
    case ui::kKeyEscape:
      LeaveReview();
      break;
    case ui::kKeyPageUp:
    case ui::kKeyPageDown:
      if (shift != 0) break;
      if (ReviewPage == 0) ReviewTop = app_.LineBufferPos - 17;
      ReviewMove = k == ui::kKeyPageUp ? "UP" : "DOWN";
      ReviewDisplay();
      break;
    default:
      break;
  }
}

// Up walks forward from the oldest sent line, down back from the newest;
// both cycle through all nine slots.
void TerminalWindow::RecallFromHistory(bool up) {
  auto& typing = get<ui::TextBox>("AreaTX");
  const std::string line = up ? TxHistory.front() : TxHistory.back();
  typing.SetText(line);
  typing.SetSelStart(static_cast<int>(line.size()));
  if (up) {
    std::rotate(TxHistory.begin(), TxHistory.begin() + 1, TxHistory.end());
  } else {
    std::rotate(TxHistory.rbegin(), TxHistory.rbegin() + 1, TxHistory.rend());
  }
  DrawHistory();
}

void TerminalWindow::DrawHistory() {
  auto& box = get<ui::Picture>("AreaTXBuf");
  box.Clear();
  for (int row = 0; row < 4; ++row) {
    box.current_x = 0;
    box.current_y = row;
    box.PrintCells(ui::DecodeCells(TxHistory[static_cast<std::size_t>(5 + row)], ui::Charset::kUtf8));
  }
}

void TerminalWindow::UnloadDialogs() {
  for (const char* name : kSecondaryWindows) app_.ui.Unload(name);
}

void TerminalWindow::BackToTypingLine() {
  UnloadDialogs();
  auto& typing = control("AreaTX");
  typing.SetVisible(true);
  typing.SetFocus();
}

}  // namespace terminal
