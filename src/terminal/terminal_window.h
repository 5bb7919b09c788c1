// The terminal window Skterm, where the user lives while talking to the TNC.
// Its concerns are split over the files of this folder:
//   terminal_window.cpp  layout, start (port open or the port error panel),
//                        the receive tick and the screen side of the
//                        receive path (receive_path.h)
//   typing_line.cpp      the typing line, the sent-lines history, focus rules
//   review.cpp           review mode over the ring of received lines
//   command_bar.cpp      the labels of the command bar and their guards
//   shell_and_kiss.cpp   the operating system shell and the KISS exit
#pragma once

#include <array>
#include <string>

#include "core/app.h"
#include "core/window_links.h"
#include "terminal/receive_path.h"
#include "ui/form.h"

namespace terminal {

// The secondary windows: coming back to the typing line dismisses them and
// the shell hides them. The program settings dialog is not among them.
inline constexpr const char* kSecondaryWindows[] = {
    core::kStartWindow,   core::kSerialDialog,     core::kTextDialog,    core::kSuffixDialog,
    core::kEditorDialog,  core::kBufferDialog,     core::kCaptureDialog, core::kConnectList,
    core::kDirectoryView, core::kDisconnectDialog, core::kExitWindow,    core::kFileNameDialog,
    core::kHelpViewer,    core::kPrinterStatus,
};

class TerminalWindow final : public ui::Form, private ReceiveView {
 public:
  TerminalWindow(ui::Application& ui, core::App& app);
  void Load() override;

  // The procedures other windows call by the form's name.
  void ReviewDisplay();
  void LeaveReview();

  const ReceivePath& receive_path() const { return rx_; }

 private:
  // terminal_window.cpp
  void BuildCommandBar();
  void ReceiveTick();
  void ShowClock();
  // Nothing at all came from the TNC: after the start-up file, or since
  // the port opened.
  void NoteSilentTnc(bool startup_file);
  // `lost`: why a port that was open is no more; otherwise the open's reason.
  void ShowPortError(const std::string& lost = {});
  void TryAgain();
  // The last run left the TNC transparent: say so, and the way back.
  // `this_run`: the port went away during a transfer of this run.
  void ShowTransparentLeft(bool this_run);
  void BackToConverse();
  void SetCom();
  void End();
  void ShowRows(const std::array<std::string, 19>& rows) override;
  // A row of received bytes in the received text's character set; a whole
  // row is padded to the width, the last one may still be arriving.
  void ShowReceived(ui::Picture& area, const std::string& row, bool open_end, bool whole_row);
  void ShowLinkState() override;
  void ShowConnectLabel(bool up) override;
  void PlayCue(std::string_view kind) override;

  // typing_line.cpp
  void KeyPress(int& k);
  void KeyUp(int k, int shift);
  void SendTyped();
  void RecallFromHistory(bool up);
  void DrawHistory();
  void UnloadDialogs();
  void BackToTypingLine();

  // review.cpp
  void ReviewButton(const char* move);
  void ReviewAreaClick();

  // command_bar.cpp
  void LayOutCommandBar();
  void TogglePage();
  void TogglePrinterEcho();
  void ToggleCapture();
  void CaptureDialogClosed();
  void CaptureStopped(const std::string& reason) override;
  void SendMh();
  void OpenEditor(int mode, int label_colour);
  // Reload and show a window that may not exist yet; nothing when it does not.
  void ReloadIfThere(const char* name);
  void ShowIfThere(const char* name);
  bool PortOpen() const { return app_.tnc.ComOpenFailed == 0; }
  // Beeps and returns false while connected.
  bool NotConnected();

  // shell_and_kiss.cpp
  void RunShell();
  void KissExit();

  core::App& app_;
  ReceivePath rx_;
  std::array<std::string, 19> shown_rows_{};
  int shown_link_state_ = -1;  // what the command labels show

  std::array<std::string, 9> TxHistory{};
  int KeyAccepted = 0;
  int ReviewTop = 0;
  int ReviewPage = 0;
  std::string ReviewMove;
};

}  // namespace terminal
