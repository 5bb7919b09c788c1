// The automatic download job: its record, its states and the engine that
// steps it. The engine does no I/O of its own: it talks to the TNC through a
// yapp::Link, measures time on the program's clock and reports through a
// JobView, so it runs the same on screen, headless and in virtual time. Its
// only files are the local ones it receives into.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "autodownload/job_log.h"
#include "autodownload/job_view.h"
#include "core/app.h"
#include "core/review_ring.h"
#include "yapp/link.h"
#include "yapp/link_loss.h"
#include "yapp/reception.h"
#include "yapp/rx_buffer.h"

namespace autodownload {

inline constexpr int kMaxJobFiles = 10;
inline constexpr int kMaxHops = 10;

// The job's states, numbered as the design numbers them.
namespace state {
inline constexpr int kIdle = 0;
inline constexpr int kPrepare = 1;
inline constexpr int kAnnounceTry = 2;
inline constexpr int kWaitTryTime = 2222;
inline constexpr int kResetTnc = 3;
inline constexpr int kWaitReset = 4;
inline constexpr int kCheckReset = 5;
inline constexpr int kCallHop = 6;
inline constexpr int kAwaitHop = 61;
inline constexpr int kCallBbs = 62;
inline constexpr int kAwaitBbs = 7;
inline constexpr int kLogIn = 8;
inline constexpr int kTransparent = 9;
inline constexpr int kRequestFile = 10;
inline constexpr int kAwaitSendInit = 11;
inline constexpr int kSendReady = 12;
inline constexpr int kAwaitHeader = 13;
inline constexpr int kAwaitLengthByte = 14;
inline constexpr int kTakeLengthByte = 15;
inline constexpr int kAwaitName = 16;
inline constexpr int kSkipName = 17;
inline constexpr int kAwaitSize = 18;
inline constexpr int kReadSize = 19;
inline constexpr int kAnswerHeader = 20;
inline constexpr int kOpenRecordFile = 21;
inline constexpr int kAwaitBlock = 22;
inline constexpr int kTakeBlockLength = 23;
inline constexpr int kAwaitBlockData = 24;
inline constexpr int kBlockReady = 25;
inline constexpr int kStoreBlock = 26;
inline constexpr int kCloseRecordFile = 27;
inline constexpr int kAwaitEndOfFile = 28;
inline constexpr int kTakeEndOfFile = 29;
inline constexpr int kAckEndOfFile = 30;
inline constexpr int kAwaitEndOfTransfer = 31;
inline constexpr int kTakeEndOfTransfer = 32;
inline constexpr int kAckEndOfTransfer = 33;
inline constexpr int kAwaitPromptAfterFile = 34;
// A refused file: the BBS shows its prompt a few seconds after CA and reads
// a command typed meanwhile only after it, so the next request waits for it.
inline constexpr int kAwaitPromptAfterRefusal = 35;
// A block whose checksum is wrong: a moment for the TNC to report a lost
// link (whose words may have filled the block), then CN and the try fails.
inline constexpr int kBadBlock = 36;
inline constexpr int kRebuild = 73;
inline constexpr int kNextFile = 88;
inline constexpr int kFailTry = 99;
}  // namespace state

// What the job keeps between its ticks and across openings of its window.
struct DownloadJob {
  int JobState = state::kIdle;
  std::string TargetBbs;
  std::array<std::string, kMaxHops + 2> Hops{};  // slots 1 to 11; slot 11 stays empty
  std::array<std::string, kMaxJobFiles + 1> RemoteNames{};
  std::array<std::string, kMaxJobFiles + 1> LocalNames{};
  int FileCount = 0;
  int MaxTries = 1;
  int TryNumber = 1;
  int StartHour = 0;
  int StartMinute = 0;
  double RetryInterval = 0;  // minutes
  double NextTryTime = 0;    // clock value; counts past midnight
  std::string NextTryText;
  int HopIndex = 0;
  int FileIndex = 1;
  double StateTime = 0;
};

// `text` with blanks before it to `width` characters; a longer text whole.
inline std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}


class JobEngine {
 public:
  // The transfer figures are the program's shared ones (app.transfer).
  JobEngine(core::App& app, yapp::Link& link, DownloadJob& job, JobView& view);
  JobEngine(const JobEngine&) = delete;
  JobEngine& operator=(const JobEngine&) = delete;

  // One tick of ComTimer: drain the port (up to the receive buffer's bound),
  // then one state's step, and in the data phase the next ones while
  // complete blocks wait.
  void JobTick();
  // Every change of state goes through here.
  void EnterState(int next);

  // A file left half-way (a failed try, the window's Quit): the record file
  // closed, a last block that no EF confirmed taken off again, and a resumed
  // file joined with what has come.
  void AbandonFile();
  // The window's Quit: the file left as AbandonFile leaves it, and a link
  // that a try holds taken down as a failed try does, so the TNC is left as
  // the program then shows it.
  void QuitJob();

  const DownloadJob& job() const { return job_; }
  const yapp::RxBuffer& rx_buffer() const { return rx_; }
  const core::TransferFigures& figures() const { return fig_; }
  // Called on each change of state, with the old and the new state.
  std::function<void(int, int)> on_state;

 private:
  void Step();
  // Link and login.
  void Prepare();
  void AnnounceTry();
  void WaitTryTime();
  void ResetTnc();
  void CheckReset();
  void CallHop();
  void AwaitHop();
  void CallBbs();
  void AwaitBbs();
  void AwaitBbsPrompt();
  void AnswerJobPasswordRequest();
  void SwitchToTransparent();
  void ResetTncLink();
  enum class LinkReply { kNone, kConnected, kFailed };
  LinkReply CheckLinkReply();
  void CompleteJob();
  void FailTry();
  void ShowJobEnd();
  // The file requests.
  void StepFile();
  void RequestFile();
  void AwaitSendInit();
  void ReadSize();
  void AnswerHeader();
  void OpenRecordFile();
  void StoreBlock();
  void NextFile();
  void CloseRecordFile();
  // False when a resumed file could not be joined (it stays as it was).
  bool RebuildJobFile();
  // The name of the file in hand in `names`; empty when FileIndex is past
  // the job's files.
  const std::string& FileName(const std::array<std::string, kMaxJobFiles + 1>& names) const;
  // The file in hand's line in the log: its local size now and `result`.
  void LogFile(const std::string& result);
  // A file whose data had begun to come, left part-way by a failed try or Quit.
  void LogInterruptedFile();
  bool TimedOut() const;
  void Fail(const std::string& message, bool beep = false);
  void SendByte(int code);
  std::string Now() const;  // the time of day as text

  core::App& app_;
  yapp::Link& link_;
  DownloadJob& job_;
  JobView& view_;
  core::TransferFigures& fig_;
  const core::YappFrames& frames_;
  yapp::RxBuffer rx_;
  std::string current_local_name_;
  yapp::RecordFile record_;
  // Bytes of the last block while no EF has confirmed the data.
  int unconfirmed_ = 0;
  // This job's own resume of the file in hand waits to be joined.
  bool own_resume_ = false;
  double ef_seen_at_ = -1;
  double bad_block_at_ = 0;  // when a block's checksum was found wrong  // when EF came with a cancel perhaps behind it
  // Why the try failed, shown once it has; one try's alone.
  std::string try_failure_;
  JobLog log_;
  // What the TNC and the BBS say while the job calls and logs in goes to the
  // review, as the terminal would have put it there.
  core::ReviewWriter review_;
  // The data of the file in hand has begun to come: a failed try leaves it
  // part-way.
  bool data_begun_ = false;
  yapp::LinkLossWatch link_watch_;
};

}  // namespace autodownload
