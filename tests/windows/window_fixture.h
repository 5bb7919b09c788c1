// The program's windows in a fresh temporary directory, with a virtual clock,
// the headless driver and fake ports that record what the program writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/forms.h"
#include "core/app.h"
#include "core/byte_channel.h"
#include "core/clock.h"
#include "core/port_settings.h"
#include "core/settings.h"
#include "support/temp_dir.h"
#include "ui/application.h"
#include "ui/headless/driver.h"

namespace window_tests {

// What the fake ports were asked to do.
struct PortLog {
  std::set<std::string> working{"COM1:"};  // devices (settings line 1) that open
  std::vector<std::string> opened;         // port descriptions of the good opens
  std::string sent;                        // every byte written, in order
  int open_channels = 0;
  std::string incoming;  // bytes the TNC sends, read by the program
  bool gone = false;     // the device has gone away: reads and writes fail
  // Each write with the time it was made, when `now` is set.
  std::function<double()> now;
  std::vector<std::pair<double, std::string>> writes;
};

class RecordingChannel final : public core::ByteChannel {
 public:
  explicit RecordingChannel(std::shared_ptr<PortLog> log) : log_(std::move(log)) {
    ++log_->open_channels;
  }
  ~RecordingChannel() override { Close(); }
  bool Write(std::string_view bytes) override {
    if (closed_ || log_->gone) return false;
    log_->sent.append(bytes);
    if (log_->now) log_->writes.emplace_back(log_->now(), std::string(bytes));
    return true;
  }
  long Read(char* out, std::size_t max) override {
    if (closed_ || log_->gone) return -1;
    const std::size_t n = std::min(max, log_->incoming.size());
    log_->incoming.copy(out, n);
    log_->incoming.erase(0, n);
    return static_cast<long>(n);
  }
  void Close() override {
    if (closed_) return;
    closed_ = true;
    --log_->open_channels;
  }

 private:
  std::shared_ptr<PortLog> log_;
  bool closed_ = false;
};

inline core::ChannelFactory FakePorts(std::shared_ptr<PortLog> log) {
  return [log](const core::PortSettings& port,
               std::string& error) -> std::unique_ptr<core::ByteChannel> {
    if (!log->working.count(port.device) || log->gone) {
      error = "no such port";
      return nullptr;
    }
    log->opened.push_back(port.Description());
    return std::make_unique<RecordingChannel>(log);
  };
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest()
      : app_(ui_, clock_, FakePorts(ports_)),
        driver_(
            ui_, [this] { return clock_.Now() * 1000.0; },
            [this](double ms) { clock_.Advance(ms / 1000.0); }) {
    RegisterForms(app_);
  }

  // Shows the start window, as the program does first.
  void Start() { StartProgram(app_); }

  // A settings file holding the defaults except `lines`.
  static void WriteSettings(const std::map<int, std::string>& lines) {
    std::string text;
    for (int n = 1; n <= core::kSettingFileLines; ++n) {
      const auto it = lines.find(n);
      text += Numbered(n) + (it != lines.end() ? it->second : core::DefaultSettingLine(n)) + "\r\n";
    }
    testing_support::WriteFile(core::kSettingsFileName, text);
  }
  static std::string SettingsFile() { return testing_support::ReadFile(core::kSettingsFileName); }
  // The value of line n as the settings file holds it, or "(none)".
  static std::string FileLine(int n) {
    const std::string text = SettingsFile();
    const std::string head = "\r\n" + Numbered(n);
    const std::string padded = "\r\n" + text;
    const auto at = padded.find(head);
    if (at == std::string::npos) return "(none)";
    const auto from = at + head.size();
    return padded.substr(from, padded.find("\r\n", from) - from);
  }
  static std::string Numbered(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d.", n);
    return buf;
  }

  std::string& Line(int n) { return app_.settings[n]; }
  template <typename T>
  T& Get(const char* form, const char* control) {
    return ui_.form(form).get<T>(control);
  }
  bool Enabled(const char* form, const char* control) {
    return ui_.form(form).control(control).enabled();
  }

  // Start, then the terminal; with line 1 not among the working ports the
  // terminal comes up with its port error panel.
  void StartTerminal() {
    Start();
    ASSERT_TRUE(driver_.Click("Skstart", "start"));
    ASSERT_TRUE(ui_.IsLoaded("Skterm"));
  }

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  ui::Application ui_;
  std::shared_ptr<PortLog> ports_ = std::make_shared<PortLog>();
  core::App app_;
  ui::headless::Driver driver_;
};

}  // namespace window_tests
