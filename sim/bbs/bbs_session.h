// One connection to the BBS: banner, password challenge, prompt, commands and
// the transfers they start. Input is read from one buffer in every phase, so
// what arrives while the BBS is busy (a transfer, the pause before a prompt)
// is read in order once it gets there.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "sim/air/station.h"
#include "sim/bbs/bbs_options.h"
#include "sim/bbs/bbs_password.h"
#include "sim/bbs/bbs_port.h"
#include "sim/bbs/bbs_yapp_receive.h"
#include "sim/bbs/bbs_yapp_send.h"

namespace sim {

class BbsSession final : public Station, private BbsPort {
 public:
  BbsSession(std::shared_ptr<const BbsOptions> options, unsigned seed);

  void OnConnected(Link& link, const std::string& from) override;
  void OnData(std::string_view bytes) override;
  void OnDisconnected() override;

 private:
  enum class Phase {
    kIdle,         // not connected yet
    kLogin,        // a password challenge at login
    kSys,          // a password challenge after SYS
    kCommand,      // reading command lines
    kWaiting,      // before the prompt that follows a transfer; input waits
    kDescription,  // reading the one line after the upload's question
    kYappSend,
    kYappReceive,
    kTextReceive,  // a text upload, up to Ctrl-Z
    kGone,         // hung up, or hanging up
  };

  // BbsPort, for the transfer engines.
  void Send(std::string_view bytes) override;
  double Now() const override;
  std::string Fill(std::string_view text, const TextArgs& args = {}) const override;
  int Later(double delay, std::function<void()> action) override;
  void Cancel(int id) override;
  void Finish(double delay, std::string message, bool drop_input) override;
  void FallSilent() override;

  BbsPort& AsPort() { return *this; }
  void EnterPhase(Phase next);
  void Pump();
  bool TakeLine(std::string& line);
  // The text with its placeholders filled, sent as lines.
  void SendText(std::string_view text, const TextArgs& args = {});
  void ShowPrompt(bool after_transfer);
  void HangUp();
  void HangUpWhenSent(int tries_left);

  void AskChallenge();
  void OnChallengeAnswer(const std::string& line);

  // bbs_commands.cpp
  void OnCommand(const std::string& line);
  bool CheckName(const std::string& name);
  // The file offered for download, read into `data`; or, when there is none,
  // `before`, the error line and the prompt.
  std::optional<std::filesystem::path> ReadOffered(const std::string& name, std::string& data,
                                                   std::string_view before = {});
  void StartYappDownload(const std::string& name);
  void StartTextDownload(const std::string& name);
  void StartUpload(const std::string& name, bool yapp);
  void OnDescription();
  void TakeText();
  void ListFiles();

  std::shared_ptr<const BbsOptions> options_;
  const BbsOptions& o_;
  Link* link_ = nullptr;
  std::string user_;
  std::mt19937 rng_;
  Phase phase_ = Phase::kIdle;
  std::string input_;
  bool pumping_ = false;
  bool file_mode_ = false;
  bool silent_ = false;
  bool upload_too_large_ = false;
  int rounds_left_ = 0;
  Challenge challenge_;
  std::string upload_name_;
  bool upload_yapp_ = false;
  std::string text_;
  std::unique_ptr<BbsYappSender> sender_;
  std::unique_ptr<BbsYappReceiver> receiver_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace sim
