// A BBS session driven directly, as a scripted client would: a link that
// records what the BBS sends, segment by segment, and a virtual-time agenda.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sim/air/station.h"
#include "sim/bbs/bbs.h"
#include "support/temp_dir.h"

namespace bbs_test {

class RecordingLink final : public sim::Link {
 public:
  void Send(std::string_view bytes) override { segments.emplace_back(bytes); }
  void Disconnect() override { ++disconnects; }
  std::size_t Unsent() const override { return 0; }
  sim::Scheduler& scheduler() override { return agenda; }

  std::vector<std::string> segments;
  int disconnects = 0;
  sim::Scheduler agenda;
};

// Bytes by value, for frames: Bytes({1, 9}) + "NAME".
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

inline const std::string kPrompt = "(1) N0BBS-1 BBS (H for help) >\r";

class BbsTest : public ::testing::Test {
 protected:
  BbsTest() {
    options.files_dir = "files";
    options.upload_dir = "upload";
    std::filesystem::create_directory("files");
  }

  void Connect() {
    station = sim::MakeBbsFactory(options)();
    station->OnConnected(link, "AB1CDE");
  }
  // Connected and past the banner and prompt.
  void Login() {
    Connect();
    const std::string banner = Take();
    ASSERT_TRUE(banner.ends_with(kPrompt)) << banner;
  }
  // Everything sent since the last call, joined.
  std::string Take() {
    std::string all;
    for (const auto& s : link.segments) all += s;
    link.segments.clear();
    return all;
  }
  void Type(const std::string& line) { station->OnData(line + "\r"); }
  void Feed(const std::string& bytes) { station->OnData(bytes); }
  void FeedByteByByte(const std::string& bytes) {
    for (char c : bytes) station->OnData(std::string(1, c));
  }
  void Run(double seconds) { link.agenda.AdvanceTo(link.agenda.now() + seconds); }
  void PutFile(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile("files/" + name, bytes);
  }

  testing_support::TempDir dir;
  sim::BbsOptions options;
  RecordingLink link;
  std::unique_ptr<sim::Station> station;
};

// 780 bytes holding every byte value, NUL, Ctrl-Z and 0xFF included.
inline std::string SampleData(std::size_t size = 780) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

}  // namespace bbs_test
