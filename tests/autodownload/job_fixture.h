// The download job window against the simulated station in virtual time: a
// world file of the test's own, the BBS's files in bbs/files, the job's
// entries typed into the form, and the transfer tests' tap on the line, which
// keeps every byte the program wrote and read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/forms.h"
#include "autodownload/download_form.h"
#include "ax25/frame.h"
#include "ax25/kiss.h"
#include "autodownload/download_job.h"
#include "core/app.h"
#include "core/password_responder.h"
#include "core/window_links.h"
#include "scenarios/transfer_fixture.h"
#include "sim/kiss/kiss_world.h"
#include "sim/world/sim_channel.h"
#include "support/temp_dir.h"
#include "tnc/kiss_channel.h"
#include "ui/headless/driver.h"

namespace job_test {

// A frame the TNC inside the program put on the air, with the time.
struct OnAir {
  double at;
  ax25::Frame frame;
};

// The line to the KISS TNC, every frame the TNC inside wrote noted.
class AirTap final : public core::ChannelWrapper {
 public:
  AirTap(core::Clock& clock, std::unique_ptr<core::ByteChannel> kiss, std::vector<OnAir>& air)
      : ChannelWrapper(std::move(kiss)), clock_(clock), air_(air) {}
  bool Write(std::string_view bytes) override {
    std::vector<ax25::KissReceived> got;
    decoder_.Feed(bytes, got);
    for (const auto& k : got) {
      ax25::Frame f;
      if (k.command == 0 && parser_.Parse(k.payload, f) == ax25::ParseResult::kOk)
        air_.push_back({clock_.Now(), f});
    }
    return inner().Write(bytes);
  }

 private:
  core::Clock& clock_;
  std::vector<OnAir>& air_;
  ax25::KissDecoder decoder_;
  ax25::HeardParser parser_;
};

// Two nodes and the BBS, which asks for an MD2 answer; fast enough lines
// that a test's files cross in seconds.
inline std::string World(const std::string& bbs_extra = "", const std::string& tnc_extra = "") {
  return "[line]\nbaud 9600\n[radio]\nrate 960\npaclen 256\nframe_delay 0.02\n"
         "[tnc]\nmycall N0SKY\n" +
         tnc_extra +
         "[node RELAY-1]\nconnect_delay 1\n[node HILL-2]\nconnect_delay 1\n"
         "[bbs N0BBS-1]\nconnect_delay 1\npassword LIGHTHOUSE7\nchallenge md2\n"
         "challenge_text N0BBS-1 password\nfiles_dir bbs/files\n" +
         bbs_extra;
}

// Bytes of every value, so a lost, added or changed byte shows.
inline std::string FileData(std::size_t size, int salt = 0) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i)
    data += static_cast<char>((i * 31 + static_cast<std::size_t>(salt) * 7 + i / 251) & 0xFF);
  return data;
}

// The file holds exactly `want`; otherwise where it first differs.
inline ::testing::AssertionResult Holds(const std::string& file, const std::string& want) {
  const std::string got = testing_support::ReadFile(file);
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << file << " holds " << got.size() << " bytes, not "
                                       << want.size() << "; first difference at " << at;
}

class JobTest : public ::testing::Test {
 protected:
  JobTest()
      : app_(ui_, clock_,
             [this](const core::PortSettings&,
                    std::string& error) -> std::unique_ptr<core::ByteChannel> {
               sim::WorldConfig config;
               if (!sim::ParseWorld(world_, config, error)) return nullptr;
               std::unique_ptr<core::ByteChannel> channel;
               if (over_kiss_) {
                 // The TNC inside the program, on the world's KISS channel.
                 auto kiss = sim::MakeKissChannel(clock_, config, error);
                 kiss_wire_ = kiss.get();
                 if (kiss)
                   channel = std::make_unique<tnc::KissChannel>(
                       clock_, std::make_unique<AirTap>(clock_, std::move(kiss), air_));
               } else {
                 channel = sim::MakeSimChannel(clock_, config, error);
               }
               if (!channel) return nullptr;
               return std::make_unique<transfer_test::TapChannel>(std::move(channel), log_);
             }),
        driver_(
            ui_, [this] { return clock_.Now() * 1000; },
            [this](double ms) { clock_.Advance(ms / 1000); }) {
    std::filesystem::create_directories("bbs/files");
    testing_support::WriteFile("N0BBS.PWD", "N0BBS-1 password\r\nLIGHTHOUSE7\r\n1\r\n0\r\n");
    RegisterForms(app_);
  }

  void PutBbsFile(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile("bbs/files/" + name, bytes);
  }

  // The settings a terminal would have left: no start-up file (unless
  // `startup_file`), the password file N0BBS, a YAPP time-out of `timeout`
  // seconds.
  void OpenForm(double timeout = 60, bool startup_file = false) {
    std::string text;
    for (int n = 1; n <= core::kSettingFileLines; ++n) {
      std::string value = core::DefaultSettingLine(n);
      if (n == 13) value = startup_file ? "INI" : "NOT";
      if (n == 15) value = std::to_string(static_cast<int>(timeout));
      if (n == 19) {
        value = "N0BBS   *";
        for (int k = 2; k <= 10; ++k) value += "NOPWD   *";
      }
      char head[8];
      std::snprintf(head, sizeof head, "%03d.", n);
      text += head + value + "\r\n";
    }
    testing_support::WriteFile(core::kSettingsFileName, text);
    core::LoadSettings(app_.settings);
    core::LoadPasswordFiles(app_);
    ui_.Show(core::kDownloadJobWindow);
  }

  // Types the entries and presses GO.
  void Go(const std::string& path, const std::string& remote, const std::string& local = "",
          const std::string& tries = "", const std::string& start = "",
          const std::string& interval = "") {
    const char* form = core::kDownloadJobWindow;
    driver_.Replace(form, "YappBBS", path);
    driver_.Replace(form, "YappRem", remote);
    driver_.Replace(form, "YappLoc", local);
    driver_.Replace(form, "YappTent", tries);
    driver_.Replace(form, "YappStart", start);
    driver_.Replace(form, "YappInt", interval);
    ASSERT_TRUE(driver_.Click(form, "YappGoCMD"));
    driver_.Tick();
  }

  autodownload::DownloadForm& Form() {
    return ui_.form_as<autodownload::DownloadForm>(core::kDownloadJobWindow);
  }
  const autodownload::DownloadJob& Job() { return Form().engine().job(); }
  int State() { return Form().engine().job().JobState; }

  // Lets time pass, 50 ms a tick, until the job has ended or `seconds` are up.
  void RunJob(double seconds) {
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end && State() != autodownload::state::kIdle) driver_.Wait(0.05, 50);
  }
  // Lets time pass until `done` holds or `seconds` are up.
  template <typename Done>
  bool RunUntil(Done done, double seconds) {
    const double end = clock_.Now() + seconds;
    while (clock_.Now() < end) {
      if (done()) return true;
      driver_.Wait(0.05, 50);
    }
    return done();
  }

  std::string Status(int row) { return driver_.PictureRow(core::kDownloadJobWindow, "Stat", row); }
  std::string Message() { return driver_.PictureRow(core::kDownloadJobWindow, "Mlab", 0); }

  testing_support::TempDir dir_;
  core::VirtualClock clock_{8 * 3600.0};
  ui::Application ui_;
  std::string world_ = World();
  bool over_kiss_ = false;  // KISS: instead of the simulated TNC2
  sim::KissChannel* kiss_wire_ = nullptr;  // over KISS: the KISS TNC's end of the line
  std::vector<OnAir> air_;                 // over KISS: what the TNC inside sent
  std::shared_ptr<transfer_test::Tap> log_ = std::make_shared<transfer_test::Tap>();
  core::App app_;
  ui::headless::Driver driver_;
};

}  // namespace job_test
