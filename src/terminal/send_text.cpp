/*
 * Drives a text file to the TNC as a small state machine stepped by a timer, one step a tick. A
 * request in SendTextState opens the file on one tick, later ticks send a line each, and the end
 * of the file, a failed open or the button all finish through the same Stop. The timer and button
 * handlers share one Sending, so either can close the file the other uses.
 */
#include "terminal/send_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/file_names.h"
#include "core/send_text_link.h"
#include "core/window_links.h"
#include "ui/form.h"

namespace terminal {
namespace {

// The file being sent, open while SendTextState is 2.
struct Sending {
  std::ifstream file;
};

// State and path are reset before FollowSendTextState, so it finds the send already over.
void Stop(core::App& app, Sending& s, ui::Button& abort) {
  app.SendTextState = core::kSendTextIdle;
  app.SendTextPath.clear();
  s.file.close();
  core::FollowSendTextState(app);
  abort.SetVisible(false);
}

void CannotOpen(core::App& app, const std::string& path, const std::string& why) {
  ui::Form& dialog = app.ui.form(core::kTextDialog);
  dialog.control("TextDiskCMD")
      .SetCaption(app.Tr("Select FILE to send from DISK", "Selezione FILE da INVIARE"));
  dialog.control("TextStatusLab")
      .SetCaption(app.Tr("Cannot open ", "Impossibile aprire ") + path + ": " + why);
  dialog.Show();
  app.ui.Beep();
}

void Tick(core::App& app, Sending& s, ui::Button& abort) {
  if (app.SendTextState == core::kSendTextRequested) {
    abort.SetVisible(true);
    app.ui.Hide(core::kTextDialog);
    // Copied because Stop clears SendTextPath and the error message still needs it.
    const std::string path = app.SendTextPath;
    const auto found = core::FindFile(path);
    std::string why = std::strerror(ENOENT);
    s.file.close();  // nothing of an earlier send reaches this one
    if (found) {
      s.file.open(*found, std::ios::binary);
      // Taken straight after open, before another call can change errno; used only if the file is
      // not open.
      why = std::strerror(errno);
    } else {
      std::error_code ec;
      if (std::filesystem::is_directory(path, ec)) why = std::strerror(EISDIR);
    }
    if (!s.file.is_open()) {
      Stop(app, s, abort);
      CannotOpen(app, path, why);
      return;
    }
    app.SendTextState = core::kSendTextSending;
    return;
  }
  if (app.SendTextState != core::kSendTextSending) return;
  std::string line;
  // A last line without a newline is still sent; the tick after it finds nothing to read and
  // stops.
  if (!std::getline(s.file, line)) {
    Stop(app, s, abort);
    return;
  }
  // Binary mode keeps the CR of a CR LF ending: "abc\r" becomes "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  app.tnc.SendLine(line);
  // Nothing follows the pause, so a Stop that happens during it is not undone.
  app.clock.Pause(1.0);
}

}  // namespace

void AttachSendText(core::App& app, ui::Button& abort, ui::Timer& timer) {
  // L is in its caption in both languages and free on the terminal.
  abort.SetAccessKey('L');
  // Both handlers hold the shared pointer, keeping the stream alive after this function returns;
  // app and abort are held by reference and must outlive them.
  auto sending = std::make_shared<Sending>();
  timer.on_timer = [&app, &abort, sending] { Tick(app, *sending, abort); };
  abort.on_click = [&app, &abort, sending] { Stop(app, *sending, abort); };
}

}  // namespace terminal
