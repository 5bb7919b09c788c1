// The program's windows by name, and the one thing two windows do to the
// terminal: put it back to receiving once the port has opened. Windows reach
// each other only by these names, never through each other's classes.
#pragma once

#include "ui/application.h"

namespace core {

inline constexpr const char* kStartWindow = "Skstart";
inline constexpr const char* kExitWindow = "Skend";
inline constexpr const char* kTerminalWindow = "Skterm";
inline constexpr const char* kSerialDialog = "SkCom";
inline constexpr const char* kSuffixDialog = "Sktnc";
inline constexpr const char* kHelpViewer = "Skhelp";
inline constexpr const char* kTransferWindow = "Skdown2";
inline constexpr const char* kTransferDialog = "SkDOWN";
inline constexpr const char* kDownloadJobWindow = "Sk2Yapp";
inline constexpr const char* kProgramSettings = "SkSetPRG";
inline constexpr const char* kTextDialog = "SkText";
inline constexpr const char* kEditorDialog = "SkEDFile";
inline constexpr const char* kDirectoryView = "Skdir";
inline constexpr const char* kConnectList = "SkCon";
inline constexpr const char* kDisconnectDialog = "Skdisc";
inline constexpr const char* kCaptureDialog = "SkCapt";
inline constexpr const char* kBufferDialog = "Skbuff";
inline constexpr const char* kFileNameDialog = "Skfile";
inline constexpr const char* kPrinterStatus = "Skprt";

// After a good open: the receive timer on, the no-port timer off, the port
// error panel hidden and the receive area back. Does nothing when the terminal
// is not loaded, since touching its controls would load it and open the port.
void ResumeTerminalReceiving(ui::Application& ui);

// Switches the terminal's receive timer TermTimer off while another window
// reads the port itself (a transfer, the download job), and on again after.
// Does nothing when the terminal is not loaded.
void SetTerminalReceiving(ui::Application& ui, bool on);

}  // namespace core
