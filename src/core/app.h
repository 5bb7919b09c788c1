// The program's shared state: the settings table, the TNC link, the clock and
// the variables that several windows read and set. Every window gets this
// object; forms are reached by name through `ui`.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/capture_file.h"
#include "core/clock.h"
#include "core/disk_places.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/tnc_link.h"
#include "core/yapp_shared.h"
#include "ui/application.h"

namespace core {

inline constexpr int kEnglish = 1;
inline constexpr int kItalian = 2;

// LinkState values.
inline constexpr int kLinkDown = 0;
inline constexpr int kLinkUp = 1;
inline constexpr int kTerminalNotRun = 9;

struct App {
  App(ui::Application& ui_app, Clock& clk, ChannelFactory factory)
      : ui(ui_app), clock(clk), tnc(settings, clk, std::move(factory)) {
    ui.SetFileSystem(&disk);
  }
  ~App() {
    if (ui.file_system() == &disk) ui.SetFileSystem(nullptr);
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  ui::Application& ui;
  Clock& clock;
  Settings settings;
  TncLink tnc;
  // Tests and headless runs keep the failing printer and silent tunes; the
  // program installs CUPS and ALSA.
  Printer printer;
  std::unique_ptr<SoundOutput> sound = std::make_unique<NoSound>();
  // What the drive, directory and file lists show.
  DiskFileSystem disk;

  int UiLanguage = kEnglish;
  int LinkState = kTerminalNotRun;
  std::string VersionText;
  std::array<std::string, kSettingSlots> SettingBackup{};

  // The terminal's review ring: slot LineBufferPos holds a copy of the row
  // being filled, slots 1 to LineBufferLast are used in turn, slot 0 never.
  // A slot holding one blank is free.
  static constexpr int kLineBufferLast = 180;
  std::array<std::string, kLineBufferLast + 1> LineBuffer{};
  int LineBufferPos = 1;
  int LineBufferLast = kLineBufferLast;

  // A multi-hop connect in progress: the hops still to send, "/"-separated.
  std::string ConnectPath;
  int ConnectPending = 0;
  std::string ConnectReply;

  int PrinterFree = 1;  // 1: no printer echo
  int CaptureOn = 0;
  std::string CaptureFileName = "SKYDRIFT.CAP";
  int CaptureMode = 0;            // 0 append, 1 new file
  CaptureFile CaptureFileHandle;  // open while CaptureOn is 1

  // The buffer dialog's choice (0 Clear, 1 Print, 2 Disk Save) and the save
  // file chosen in the file-name dialog, opened to append (0) or anew (1).
  int BufferAction = 0;
  std::string BufferFileName;
  int BufferFileMode = 0;

  std::string SendTextPath;  // empty: a line of the prepared-text list
  int SendTextState = 0;     // 0 idle, 1 start requested, 2 sending

  int MenuPage = 1;
  int EditorMode = 1;  // 1 edit, 2 view
  int EditorCreateNew = 0;
  std::string EditorFileName;
  // The base name of the password file open in the program settings' editor.
  std::string PwdEditName;

  // The BBS password responder's state. Slot 0 of PwdFileName is always
  // "PWD File"; slots 1 to 10 are the fields of settings line 19.
  static constexpr int kPwdSlots = 10;
  std::array<std::string, kPwdSlots + 1> PwdFileName{};
  std::array<std::vector<std::string>, kPwdSlots + 1> PwdRecord{};
  int PasswordFilesLoaded = 0;
  std::vector<std::string> ActivePwd;
  int PwdReplyCount = 0;
  // Challenges by positions answered on the connection that is up, by slot:
  // a slot answers at most as many a connection as its line 3 says, so no one
  // can collect the password a few characters at a time.
  std::array<int, kPwdSlots + 1> PwdPositionsAnswered{};

  // YAPP: the frame constants and the figures of the transfer in progress.
  YappFrames yapp_frames;
  TransferFigures transfer;
  // What the transfer command dialog chose: the mode list's entry, cut to
  // its first word when the transfer starts, and "Manual" or "SKYDRIFT".
  std::string TransferKind;
  std::string AutoChoice;

  bool italian() const { return UiLanguage == kItalian; }
  // The English or the Italian text, by UiLanguage.
  const char* Tr(const char* english, const char* italian_text) const {
    return italian() ? italian_text : english;
  }
};

}  // namespace core
