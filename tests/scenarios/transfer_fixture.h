// The program against the simulated station in virtual time, set up for file
// transfers: a world of its own (a BBS without password on a quick radio), a
// tap on the port that records every byte written and read, and the steps a
// user takes to connect and to open the transfer windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/channels.h"
#include "app/forms.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/window_links.h"
#include "support/temp_dir.h"
#include "ui/headless/driver.h"
#include "yapp/transfer_view.h"

namespace transfer_test {

struct Tap {
  std::string written;
  std::string read;
};

class TapChannel final : public core::ChannelWrapper {
 public:
  TapChannel(std::unique_ptr<core::ByteChannel> inner, std::shared_ptr<Tap> tap)
      : ChannelWrapper(std::move(inner)), tap_(std::move(tap)) {}
  bool Write(std::string_view bytes) override {
    const bool ok = inner().Write(bytes);
    if (ok) tap_->written.append(bytes);
    return ok;
  }
  long Read(char* out, std::size_t max) override {
    const long n = inner().Read(out, max);
    if (n > 0) tap_->read.append(out, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::shared_ptr<Tap> tap_;
};

inline std::string World(const std::string& bbs_lines) {
  return "[line]\nbaud 19200\n[radio]\nrate 4000\npaclen 256\nframe_delay 0.05\n"
         "[tnc]\nmycall N0SKY\n[echo N0ECHO]\nconnect_delay 1\n"
         "[bbs N0BBS-1]\nconnect_delay 1\nfiles_dir bbs/files\nupload_dir bbs/upload\n" +
         bbs_lines;
}

// Bytes by value: Bytes({1, 9}) + "NAME".
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Every byte value, NUL, Ctrl-Z, XON and XOFF included.
inline std::string BinaryData(std::size_t size) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

inline const std::string kBbsPrompt = "N0BBS-1 BBS (H for help) >";

class TransferTest : public ::testing::Test {
 protected:
  explicit TransferTest(const std::string& bbs_lines = "")
      : app_(ui_, clock_, Tapped()),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [this](double ms) { clock_.Advance(ms / 1000); }) {
    testing_support::WriteFile("skydrift.sim", World(bbs_lines));
    std::filesystem::create_directories("bbs/files");
    std::string settings;
    const std::map<int, std::string> lines{{1, "SIM:"}, {2, "19200"}, {13, "NOT"}};
    for (int n = 1; n <= core::kSettingFileLines; ++n) {
      char head[8];
      std::snprintf(head, sizeof head, "%03d.", n);
      const auto it = lines.find(n);
      settings += head + (it != lines.end() ? it->second : core::DefaultSettingLine(n)) + "\r\n";
    }
    testing_support::WriteFile(core::kSettingsFileName, settings);
    RegisterForms(app_);
    StartProgram(app_);
    EXPECT_TRUE(driver_.Click(core::kStartWindow, "start"));
    driver_.Tick();
  }

  core::ChannelFactory Tapped() {
    return [this](const core::PortSettings& port,
                  std::string& error) -> std::unique_ptr<core::ByteChannel> {
      auto inner = MakeChannelFactory(clock_)(port, error);
      if (!inner) return nullptr;
      return std::make_unique<TapChannel>(std::move(inner), tap_);
    };
  }

  // What arrived up to and including the next `text`, read from the port as
  // the terminal would, waiting up to `seconds` of virtual time.
  std::string ReadUntil(const std::string& text, double seconds = 60) {
    const double end = clock_.Now() + seconds;
    for (;;) {
      while (app_.tnc.RxPending()) received_ += app_.tnc.ReadChar();
      if (const auto at = received_.find(text); at != std::string::npos) {
        std::string part = received_.substr(0, at + text.size());
        received_.erase(0, at + text.size());
        return part;
      }
      if (clock_.Now() >= end) break;
      clock_.Advance(0.05);
    }
    ADD_FAILURE() << "never saw \"" << text << "\"; got:\n" << received_;
    return {};
  }

  void Connect(const std::string& call = "N0BBS-1", const std::string& until = kBbsPrompt) {
    app_.tnc.SendLine("c " + call);
    ReadUntil(until);
    app_.LinkState = core::kLinkUp;
  }

  // The command dialog, the direction, the mode's row and OK; then the
  // window's names (and the description of an FBB upload).
  void Open(bool send, int mode_row) {
    ui_.Reload(core::kTransferDialog);
    ASSERT_TRUE(driver_.Click(core::kTransferDialog, send ? "TXDownOPT" : "RXDownOpt"));
    ASSERT_TRUE(driver_.Select(core::kTransferDialog, "ModeList", mode_row));
    ASSERT_TRUE(driver_.Click(core::kTransferDialog, "DownOKCMD"));
    driver_.Tick();
    ASSERT_TRUE(driver_.Visible(core::kTransferWindow));
  }
  void Names(const std::string& remote, const std::string& local) {
    ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2RemFileText", remote));
    ASSERT_TRUE(driver_.Type(core::kTransferWindow, "D2LocFileText", local));
  }
  // Lets time pass until the transfer window is hidden or its start buttons
  // are back (after WAIT the window stays); false when it is still running.
  bool RunToEnd(double seconds = 600) {
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end) {
      driver_.Wait(0.5);
      if (!driver_.Visible(core::kTransferWindow) || !TransferRunning()) return true;
    }
    return false;
  }
  bool TransferRunning() {
    ui::Form& w = ui_.form(core::kTransferWindow);
    for (const char* t : {"D2Timer", "D2YappRxTimer", "D2YappTxTimer"})
      if (w.control(t).enabled()) return true;
    return false;
  }
  std::string Status() { return driver_.Caption(core::kTransferWindow, "D2MsgLAB"); }
  std::string Shown(const char* picture, int row) {
    return driver_.PictureRow(core::kTransferWindow, picture, row);
  }
  bool TermTimerOn() { return ui_.form(core::kTerminalWindow).control("TermTimer").enabled(); }
  // The terminal's receive area, row by row.
  std::string Screen() {
    std::string s;
    for (int r = 0; r < 18; ++r)
      s += core::TrimRight(driver_.PictureRow(core::kTerminalWindow, "AreaRX", r)) + "\n";
    return s;
  }

  testing_support::TempDir dir_;
  std::shared_ptr<Tap> tap_ = std::make_shared<Tap>();
  core::VirtualClock clock_;
  ui::Application ui_;
  core::App app_;
  ui::headless::Driver driver_;
  std::string received_;
};

}  // namespace transfer_test
