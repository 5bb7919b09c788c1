// The program as a user works it, over a KISS TNC: the start window, the
// terminal typing lines and showing what comes, the password responder, and
// the transfer window for YD and YU. Time is the test's: virtual in the
// scenarios, the machine's against Direwolf.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "app/channels.h"
#include "app/forms.h"
#include "autodownload/download_form.h"
#include "autodownload/download_job.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/window_links.h"
#include "support/temp_dir.h"
#include "ui/headless/driver.h"

namespace testing_support {

// Writes the settings file with `lines` over the defaults.
inline void WriteSettings(const std::map<int, std::string>& lines) {
  std::string settings;
  for (int n = 1; n <= core::kSettingFileLines; ++n) {
    char head[8];
    std::snprintf(head, sizeof head, "%03d.", n);
    const auto it = lines.find(n);
    settings += head + (it != lines.end() ? it->second : core::DefaultSettingLine(n)) + "\r\n";
  }
  WriteFile(core::kSettingsFileName, settings);
}

class KissSession {
 public:
  static constexpr int kYdRow = 3;  // "YD (+ RESUME) (FBB)"
  static constexpr int kYuRow = 3;  // "YU (FBB)"

  // `advance` lets `seconds` pass on `clock`.
  KissSession(core::Clock& clock, std::function<void(double)> advance,
              core::ChannelFactory factory = {})
      : clock_(clock),
        app_(ui_, clock, factory ? std::move(factory) : MakeChannelFactory(clock)),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [advance](double ms) { advance(ms / 1000); }) {}

  // The start window's Start: the terminal opens the port and sends the
  // start-up file.
  bool Start() {
    RegisterForms(app_);
    StartProgram(app_);
    if (!driver_.Click(core::kStartWindow, "start")) return false;
    driver_.Tick();
    EXPECT_EQ(app_.tnc.ComOpenFailed, 0) << app_.tnc.open_error();
    return app_.tnc.ComOpenFailed == 0;
  }

  std::string Screen() {
    std::string s;
    for (int r = 0; r < 18; ++r)
      s += core::TrimRight(driver_.PictureRow(core::kTerminalWindow, "AreaRX", r)) + "\n";
    return s;
  }
  // Lets time pass until the receive area shows `text`.
  bool WaitFor(const std::string& text, double seconds) {
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      driver_.Wait(0.1);
    }
    ADD_FAILURE() << "never saw \"" << text << "\" within " << seconds << " s on\n" << Screen();
    return false;
  }
  void TypeLine(const std::string& line) {
    EXPECT_TRUE(driver_.Type(core::kTerminalWindow, "AreaTX", line + "\r"));
    driver_.Tick();
  }

  // A YAPP transfer through the command dialog and the transfer window; true
  // when it ended normally within `seconds`.
  bool Transfer(bool send, const std::string& remote, const std::string& local, double seconds,
                const std::string& description = "test") {
    const bool done = RunTransfer(send, remote, local, seconds, description);
    const bool normal = last_status_.find("NORMAL END") != std::string::npos;
    EXPECT_TRUE(done) << "the transfer of " << remote << " still ran after " << seconds << " s";
    EXPECT_TRUE(normal) << last_status_;
    return done && normal;
  }
  // The same, however it ends: true when it ended within `seconds`, its last
  // status in last_status().
  bool RunTransfer(bool send, const std::string& remote, const std::string& local, double seconds,
                   const std::string& description = "test") {
    last_status_.clear();
    ui_.Reload(core::kTransferDialog);
    if (!driver_.Click(core::kTransferDialog, send ? "TXDownOPT" : "RXDownOpt") ||
        !driver_.Select(core::kTransferDialog, "ModeList", send ? kYuRow : kYdRow) ||
        !driver_.Click(core::kTransferDialog, "DownOKCMD"))
      return false;
    driver_.Tick();
    if (!driver_.Visible(core::kTransferWindow)) return false;
    driver_.Type(core::kTransferWindow, "D2RemFileText", remote);
    driver_.Type(core::kTransferWindow, "D2LocFileText", local);
    if (send) driver_.Type(core::kTransferWindow, "D2DesFiltext", description);
    if (!driver_.Click(core::kTransferWindow, "D2GObyCMD")) return false;
    const double end = clock_.Now() + seconds;
    bool done = false;
    while (clock_.Now() < end && !done) {
      driver_.Wait(0.2);
      done = !Running();
    }
    last_status_ = driver_.Caption(core::kTransferWindow, "D2MsgLAB");
    driver_.Click(core::kTransferWindow, "D2QuitCMD");
    driver_.Tick();
    return done;
  }
  const std::string& last_status() const { return last_status_; }

  // The download job from its window, while no link is up: `path`, the
  // files, GO; true when it ended within `seconds`. Its message line is in
  // last_status().
  bool RunJob(const std::string& path, const std::string& remote, const std::string& local,
              double seconds) {
    const char* form = core::kDownloadJobWindow;
    ui_.Unload(form);
    ui_.Show(form);
    driver_.Replace(form, "YappBBS", path);
    driver_.Replace(form, "YappRem", remote);
    driver_.Replace(form, "YappLoc", local);
    if (!driver_.Click(form, "YappGoCMD")) return false;
    auto& job = ui_.form_as<autodownload::DownloadForm>(form).engine().job();
    const double end = clock_.Now() + seconds;
    do {
      driver_.Wait(0.2);
    } while (clock_.Now() < end && job.JobState != autodownload::state::kIdle);
    last_status_ = driver_.PictureRow(form, "Mlab", 0);
    return job.JobState == autodownload::state::kIdle;
  }

  core::App& app() { return app_; }
  ui::headless::Driver& driver() { return driver_; }

 private:
  bool Running() {
    if (!driver_.Visible(core::kTransferWindow)) return false;
    ui::Form& w = ui_.form(core::kTransferWindow);
    for (const char* t : {"D2Timer", "D2YappRxTimer", "D2YappTxTimer"})
      if (w.control(t).enabled()) return true;
    return false;
  }

  core::Clock& clock_;
  ui::Application ui_;
  core::App app_;
  ui::headless::Driver driver_;
  std::string last_status_;
};

}  // namespace testing_support
