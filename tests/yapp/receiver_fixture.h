// The receiver against the simulated station in virtual time: the program's
// TNC link on a simulated serial line, the TNC connected to the FBB-style BBS
// and a window that records what the receiver shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/settings.h"
#include "core/tnc_link.h"
#include "sim/world/sim_channel.h"
#include "support/temp_dir.h"
#include "yapp/frames.h"
#include "yapp/receiver.h"

namespace yapp_test {

class RecordingView final : public yapp::TransferView {
 public:
  void D2MsgLAB(std::string_view text) override {
    if (messages.empty() || messages.back() != text) messages.emplace_back(text);
  }
  void D2BytesShow(int row, std::string_view value) override { bytes[row] = value; }
  void D2BytesDes(int row, std::string_view label) override { labels[row] = label; }
  void D2TimeShow(int row, std::string_view text) override { times[row] = text; }
  void D2WorkLa3(int width) override { bars.push_back(width); }
  void DisableStartButtons() override { buttons_disabled = true; }
  void SetTimer(yapp::TransferTimer timer, bool enabled) override { timers[timer] = enabled; }
  void HideWindow() override { hidden = true; }
  void Beep() override { ++beeps; }

  const std::string& status() const {
    static const std::string none;
    return messages.empty() ? none : messages.back();
  }
  bool Showed(std::string_view text) const {
    for (const auto& m : messages)
      if (m == text) return true;
    return false;
  }

  std::vector<std::string> messages;  // the status line's texts in turn
  std::map<int, std::string> bytes, labels, times;
  std::vector<int> bars;
  std::map<yapp::TransferTimer, bool> timers;
  bool buttons_disabled = false;
  bool hidden = false;
  int beeps = 0;
};

// The program's link, with every byte the engine wrote kept for the test.
class TappedLink final : public yapp::Link {
 public:
  explicit TappedLink(core::TncLink& tnc) : port_(tnc) {}
  bool SendLine(std::string_view text) override {
    sent += std::string(text) + '\r';
    return port_.SendLine(text);
  }
  bool SendText(std::string_view bytes) override {
    sent += bytes;
    return port_.SendText(bytes);
  }
  bool RxPending() override { return port_.RxPending(); }
  std::string ReadChar() override { return port_.ReadChar(); }
  void PutBack(std::string_view bytes) override { port_.PutBack(bytes); }
  void ReturnToConverse() override {
    sent += "<converse>";
    port_.ReturnToConverse();
  }
  void EscapeTransparent() override {
    sent += "<command mode>";
    port_.EscapeTransparent();
  }
  int& TransparentOn() override { return port_.TransparentOn(); }

  std::string sent;

 private:
  yapp::TncLinkPort port_;
};

// The BBS of these tests: no password, files in "files", uploads in "upload".
inline constexpr std::string_view kWorld = R"([line]
baud 9600
[radio]
rate 4000
paclen 256
frame_delay 0
[tnc]
mycall N0SKY
[bbs N0BBS-1]
connect_delay 0.5
files_dir files
upload_dir upload
)";

// A file's bytes: every value in turn, so a shifted or lost byte shows.
inline std::string Pattern(std::size_t size, int seed = 0) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xff);
  return s;
}

// Whether two byte strings are equal; when not, their sizes and where they
// first differ (a file's bytes would swamp the output).
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes where " << want.size()
                                       << " were expected, first difference at " << at;
}

class ReceiverTest : public ::testing::Test {
 protected:
  // `bbs_keys` are more keys of the BBS's section.
  void SetUpWorld(std::string_view bbs_keys = {}, double baud = 9600) {
    std::string text(kWorld);
    text.replace(text.find("baud 9600"), 9, "baud " + std::to_string(static_cast<long>(baud)));
    text += bbs_keys;
    std::string error;
    ASSERT_TRUE(sim::ParseWorld(text, config_, error)) << error;
    std::filesystem::create_directory("files");
    settings_.YappTimeout = 180;
    settings_[15] = "180";
    settings_[16] = "ENG";
    yapp::InitYappFrames(frames_);
    tnc_.OpenTncPort();
    ASSERT_TRUE(tnc_.is_open());
  }

  void OfferFile(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile("files/" + name, bytes);
  }

  // Connected to the BBS and past its prompt, in converse mode.
  void Connect() {
    seen_.clear();
    tnc_.SendLine("c N0BBS-1");
    ASSERT_TRUE(ReadUntil(">\r", 60)) << seen_;
  }

  bool ReadUntil(std::string_view text, double seconds) {
    const double end = clock_.Now() + seconds;
    while (seen_.find(text) == std::string::npos) {
      if (clock_.Now() > end) return false;
      clock_.Advance(0.01);
      while (tnc_.RxPending()) seen_ += tnc_.ReadChar();
    }
    return true;
  }

  bool Start(int variant, const std::string& remote, const std::string& local, int stay = 1) {
    const std::string word = variant == yapp::kPlainYapp ? "Yapp" : "YD";
    return receiver_.Start({variant, word + " " + remote, local, stay});
  }
  // Ticks as the program's loop does until the receiver stops, at most
  // `seconds` of virtual time. Each tick's pauses advance the clock too.
  void Run(double seconds = 600, double tick = 1.0 / 190) {
    const double end = clock_.Now() + seconds;
    while (receiver_.running() && clock_.Now() < end) {
      receiver_.ReceiverTick();
      clock_.Advance(tick);
    }
  }
  // Ticks until the receiver is in `state`.
  bool RunUntilState(double state, double seconds = 600) {
    const double end = clock_.Now() + seconds;
    while (receiver_.running() && receiver_.RxState() != state && clock_.Now() < end) {
      receiver_.ReceiverTick();
      clock_.Advance(1.0 / 190);
    }
    return receiver_.RxState() == state;
  }
  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  core::Settings settings_;
  sim::WorldConfig config_;
  sim::SimChannel* channel_ = nullptr;
  core::TncLink tnc_{settings_, clock_, [this](const core::PortSettings&, std::string& error) {
                       auto channel = sim::MakeSimChannel(clock_, config_, error);
                       channel_ = channel.get();
                       return std::unique_ptr<core::ByteChannel>(std::move(channel));
                     }};
  TappedLink link_{tnc_};
  core::YappFrames frames_;
  core::TransferFigures figures_;
  RecordingView view_;
  yapp::Receiver receiver_{link_, clock_, view_, settings_, frames_, figures_};
  std::string seen_;
};

}  // namespace yapp_test
