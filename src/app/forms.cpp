/*
 * Gives app.ui a factory for each window under its name, then shows the first window.
 * RegisterForms has to run before StartProgram, which asks for windows by those names. The
 * factories capture `app` by reference, so it must outlive them. In a folder whose settings were
 * just made, StartProgram also brings up the serial dialog.
 */
#include "app/forms.h"

#include <memory>

#include "autodownload/download_form.h"
#include "core/window_links.h"
#include "dialogs/buffer_dialog.h"
#include "dialogs/capture_dialog.h"
#include "dialogs/connect_list.h"
#include "dialogs/directory_view.h"
#include "dialogs/disconnect_dialog.h"
#include "dialogs/file_editor.h"
#include "dialogs/file_name_dialog.h"
#include "dialogs/help_viewer.h"
#include "dialogs/printer_status.h"
#include "dialogs/program_settings.h"
#include "dialogs/serial_dialog.h"
#include "dialogs/suffix_dialog.h"
#include "dialogs/text_dialog.h"
#include "start/exit_window.h"
#include "start/start_window.h"
#include "terminal/terminal_window.h"
#include "yapp/transfer_dialog.h"
#include "yapp/transfer_window.h"

namespace {

// A window registered this way needs a constructor taking the ui and the app; one that needs more,
// like the download form below, registers its own factory.
template <typename Window>
void Register(core::App& app, const char* name) {
  app.ui.Register(name, [&app](ui::Application& ui) { return std::make_unique<Window>(ui, app); });
}

}  // namespace

void RegisterForms(core::App& app) {
  Register<start::StartWindow>(app, core::kStartWindow);
  Register<start::ExitWindow>(app, core::kExitWindow);
  Register<terminal::TerminalWindow>(app, core::kTerminalWindow);
  Register<dialogs::SerialDialog>(app, core::kSerialDialog);
  Register<dialogs::SuffixDialog>(app, core::kSuffixDialog);
  Register<dialogs::HelpViewer>(app, core::kHelpViewer);
  // F1 anywhere opens the help afresh, as the terminal's Hlp does.
  app.ui.on_function_key = [&app](int fn) {
    if (fn != 1) return false;
    app.ui.Reload(core::kHelpViewer);
    return true;
  };
  Register<dialogs::TextDialog>(app, core::kTextDialog);
  Register<dialogs::FileEditor>(app, core::kEditorDialog);
  Register<dialogs::DirectoryView>(app, core::kDirectoryView);
  Register<dialogs::ProgramSettings>(app, core::kProgramSettings);
  Register<dialogs::ConnectList>(app, core::kConnectList);
  Register<dialogs::DisconnectDialog>(app, core::kDisconnectDialog);
  Register<dialogs::CaptureDialog>(app, core::kCaptureDialog);
  Register<dialogs::BufferDialog>(app, core::kBufferDialog);
  Register<dialogs::FileNameDialog>(app, core::kFileNameDialog);
  Register<dialogs::PrinterStatus>(app, core::kPrinterStatus);
  Register<yapp::TransferDialog>(app, core::kTransferDialog);
  Register<yapp::TransferWindow>(app, core::kTransferWindow);
  // The job's record outlives its window: its values stay after Quit.
  auto job = std::make_shared<autodownload::DownloadJob>();
  // The factory's copy of the shared pointer keeps the record alive between windows, and each new
  // form is handed the same one.
  app.ui.Register(core::kDownloadJobWindow, [&app, job](ui::Application& ui) {
    return std::make_unique<autodownload::DownloadForm>(ui, app, *job);
  });
}

void StartProgram(core::App& app) {
  app.ui.Show(core::kStartWindow);
  // A folder without settings: the port is the first thing to choose.
  core::Settings& s = app.settings;
  if (!s.made_here || s.made_here_told) return;
  // `s` refers to the app's own settings, so the mark lasts and a second call shows no first-start
  // words.
  s.made_here_told = true;
  app.ui.form_as<start::StartWindow>(core::kStartWindow).ShowFirstStart();
  // The dialog is reloaded before it is told of the first start, so that the words go to the fresh
  // window.
  app.ui.Reload(core::kSerialDialog);
  app.ui.form_as<dialogs::SerialDialog>(core::kSerialDialog).ShowFirstStart();
}
