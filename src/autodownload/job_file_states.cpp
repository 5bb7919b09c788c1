// The job's file requests: "YD" for each file, the YAPP reception with
// resume and refusals, the progress figures, and the next file.

#include "autodownload/download_job.h"
#include "core/file_names.h"
#include "core/text.h"
#include "core/yappc_setting.h"
#include "yapp/frames.h"
#include "yapp/link_loss.h"
#include "yapp/reception.h"

namespace autodownload {
namespace {

constexpr double kCancelGrace = 0.25;  // seconds
// Longer than the link-loss watch waits for the TNC's report to settle.
constexpr double kBadBlockGrace = yapp::LinkLossWatch::kQuietSeconds + 0.5;

std::string Text(std::int64_t value) {
  return yapp::NumberText(value);
}

}  // namespace

void JobEngine::LogFile(const std::string& result) {
  const std::string& local = FileName(job_.LocalNames);
  std::error_code none;
  const auto path = core::FindFile(local);
  const auto size = path ? std::filesystem::file_size(*path, none) : 0;
  log_.File(FileName(job_.RemoteNames), local,
            std::to_string(none ? 0 : size) + " " + result);
}

void JobEngine::LogInterruptedFile() {
  if (data_begun_) LogFile(app_.Tr("bytes here, interrupted", "byte qui, interrotto"));
  data_begun_ = false;
}

bool JobEngine::TimedOut() const {
  return static_cast<double>(app_.clock.WholeSeconds()) >
         job_.StateTime + app_.settings.YappTimeout;
}

void JobEngine::StepFile() {
  using namespace state;
  const long now = app_.clock.WholeSeconds();
  switch (job_.JobState) {
    case kRequestFile:
      return RequestFile();
    case kAwaitSendInit:
      return AwaitSendInit();
    case kSendReady:
      link_.SendText(frames_.YappRR);
      core::PauseSeconds(app_.clock, 0.1);
      view_.ShowJobMessage(" Waiting for File Header / In attesa della Testata del File");
      job_.StateTime = static_cast<double>(now);
      return EnterState(kAwaitHeader);
    case kAwaitHeader:
    case kAwaitLengthByte:
    case kAwaitName:
    case kAwaitSize:
      // Every wait of the header has the time-out of its start, so a BBS
      // that falls silent inside the header fails the try.
      if (TimedOut()) return Fail(" TimeOut on RX File Header / TimeOut su Rx testata del File");
      if (job_.JobState == kAwaitHeader) {
        if (yapp::TakeHeaderStart(rx_, frames_, false)) EnterState(kAwaitLengthByte);
      } else if (job_.JobState == kAwaitLengthByte) {
        if (!rx_.empty()) EnterState(kTakeLengthByte);
      } else if (job_.JobState == kAwaitName) {
        // Both fields in before either is read, so a header split over ticks
        // is read right.
        if (yapp::HeaderFieldsArrived(rx_)) EnterState(kSkipName);
      } else if (rx_.Contains(std::string(1, '\0'))) {
        EnterState(kReadSize);
      }
      return;
    case kTakeLengthByte:
      rx_.CutFront(1);
      return EnterState(kAwaitName);
    case kSkipName:
      yapp::CutHeaderName(rx_);
      return EnterState(kAwaitSize);
    case kReadSize:
      return ReadSize();
    case kAnswerHeader:
      return AnswerHeader();
    case kOpenRecordFile:
      return OpenRecordFile();
    case kAwaitBlock:
      if (TimedOut())
        return Fail(" ERROR receiving data blocks / Errore di Rx blocchi di dati", true);
      // The length byte is awaited with its start byte.
      if (yapp::BlockStartArrived(rx_, frames_)) EnterState(kTakeBlockLength);
      return;
    case kTakeBlockLength:
      fig_.BlockLength = yapp::TakeBlockStart(rx_, frames_);
      job_.StateTime = static_cast<double>(now);
      return EnterState(kAwaitBlockData);
    case kAwaitBlockData:
      if (TimedOut()) return Fail(" TimeOut on receiving data blocks / TimeOut su Rx blocchi dati");
      if (rx_.size() >= yapp::BlockBytes(fig_)) EnterState(kBlockReady);
      return;
    case kBlockReady:
      if (!rx_.empty()) EnterState(kStoreBlock);
      return;
    case kStoreBlock:
      return StoreBlock();
    case kBadBlock:
      if (app_.clock.Now() - bad_block_at_ < kBadBlockGrace) return;
      link_.SendLine(yapp::CancelFrame(frames_, "Checksum error"));
      return Fail(yapp::kMsgBadChecksum, true);
    case kCloseRecordFile:
      job_.StateTime = static_cast<double>(now);
      // Until EF comes, the last block may hold what the TNC said about a
      // lost link rather than the file's last bytes.
      unconfirmed_ = fig_.ExpectedBytes > 0 ? fig_.BlockLength : 0;
      if (!record_.Close())
        return Fail(record_.Reason(" ERROR writing Disk File / Errore di scrittura del File"), true);
      return EnterState(kAwaitEndOfFile);
    case kAwaitEndOfFile:
      view_.ShowJobMessage(" Waiting for receiving EOF [EF] / In attesa Rx Fine File");
      if (TimedOut()) return Fail(" TimeOut on receiving EOF [EF] / TimeOut su Rx Fine File", true);
      switch (yapp::LookForEndOfFile(rx_, frames_)) {
        case yapp::EndOfFile::kNotYet:
          return;
        case yapp::EndOfFile::kCancelMayFollow:
          // A cancel sent right behind EF may still be on the line.
          if (ef_seen_at_ < 0) ef_seen_at_ = app_.clock.Now();
          if (app_.clock.Now() - ef_seen_at_ < kCancelGrace) return;
          [[fallthrough]];
        case yapp::EndOfFile::kArrived:
          ef_seen_at_ = -1;
          return EnterState(kTakeEndOfFile);
      }
      return;
    case kTakeEndOfFile:
      unconfirmed_ = 0;
      fig_.SenderCancelled = yapp::TakeEndOfFile(rx_, frames_) ? 1 : 0;
      view_.ShowJobMessage(" Received EOF [EF] / Fine File ricevuto");
      return EnterState(kAckEndOfFile);
    case kAckEndOfFile:
      if (fig_.SenderCancelled == 1) return EnterState(kAwaitEndOfTransfer);
      view_.ShowJobMessage(" Sending Acknowledge EOF [AF] / Invio ACK Fine File");
      link_.SendLine(frames_.YappAF);
      job_.StateTime = static_cast<double>(now);
      return EnterState(kAwaitEndOfTransfer);
    case kAwaitEndOfTransfer:
      if (fig_.SenderCancelled == 1) return EnterState(kTakeEndOfTransfer);
      view_.ShowJobMessage(" Waiting for receiving EOT [ET] / In attesa Rx Fine Trasmissione");
      if (TimedOut())
        return Fail(" Waiting for receiving EOT [ET] / In attesa Rx Fine Trasmissione", true);
      if (rx_.Contains(frames_.YappET)) EnterState(kTakeEndOfTransfer);
      return;
    case kTakeEndOfTransfer:
      yapp::CutEndOfTransmission(rx_, frames_);
      view_.ShowJobMessage(" Received EOT [ET] / Ricevuto Fine Trasmissione");
      return EnterState(kAckEndOfTransfer);
    case kAckEndOfTransfer:
      if (fig_.SenderCancelled == 1) return EnterState(kAwaitPromptAfterFile);
      view_.ShowJobMessage(" Sending Acknowledge EOT [AT] / Invio ACK Fine Trasmissione");
      link_.SendLine(frames_.YappAT);
      job_.StateTime = static_cast<double>(now);
      return EnterState(kAwaitPromptAfterFile);
    case kAwaitPromptAfterFile:
    case kAwaitPromptAfterRefusal:
      if (job_.JobState == kAwaitPromptAfterFile)
        view_.ShowJobMessage(" Waiting for MB Prompt / In attesa del PROMPT del MB");
      if (TimedOut())
        return Fail(" TimeOut on Waiting for MB Prompt / TimeOut su Rx Prompt del MB", true);
      if (job_.JobState == kAwaitPromptAfterRefusal) {
        if (rx_.CutAfter(">")) EnterState(kNextFile);
      } else if (yapp::HasPrompt(rx_)) {
        EnterState(kRebuild);
      }
      return;
    case kRebuild:
      CloseRecordFile();
      view_.ShowJobMessage(" File rebuilding / Ricostruzione File");
      // A join that could not be made leaves the file as it was, to be
      // resumed by the next try; it is not done.
      if (!RebuildJobFile())
        return Fail(" ERROR rebuilding File / Errore di ricostruzione del File", true);
      view_.ShowJobMessage(" Transfer: NORMAL END / Trasferimento: FINE NORMALE");
      data_begun_ = false;
      LogFile(app_.Tr("bytes, received", "byte, ricevuto"));
      return EnterState(kNextFile);
    default:
      return;  // not a state of the job
  }
}

void JobEngine::RequestFile() {
  const std::string count =
      core::NumberText(job_.FileIndex) + " /" + core::NumberText(job_.FileCount);
  view_.ShowJobStatus(5, app_.Tr("File # ", "File n.") + RightAligned(count, 16));
  view_.ShowJobMessage(" Sending File Name to Download / Invio Nome del File da Ricevere");
  // Each file starts from clean figures: nothing of an earlier transfer,
  // manual or of the job, is joined into it.
  fig_ = core::TransferFigures{};
  own_resume_ = false;
  unconfirmed_ = 0;
  link_.SendLine("YD " + FileName(job_.RemoteNames));
  core::PauseSeconds(app_.clock, 1);
  job_.StateTime = static_cast<double>(app_.clock.WholeSeconds());
  EnterState(state::kAwaitSendInit);
}

void JobEngine::AwaitSendInit() {
  if (TimedOut()) return Fail(" TimeOut on sending File name / TimOut su invio Nome file");
  if (yapp::TakeSendInit(rx_, frames_, false)) return EnterState(state::kSendReady);
  if (!yapp::HasPrompt(rx_)) return;
  // The BBS answered with its prompt: it has no such file.
  core::PauseSeconds(app_.clock, 15);
  rx_.CutAfter(">");
  view_.ShowJobMessage(" File to donwload NOT found / File da ricevere NON trovato");
  log_.File(FileName(job_.RemoteNames), FileName(job_.LocalNames),
            app_.Tr("not on the BBS", "non presente sul BBS"));
  EnterState(state::kNextFile);
}

void JobEngine::ReadSize() {
  const auto size = yapp::ParseSizeText(yapp::HeaderSizeText(rx_));
  if (!size) return Fail(" Bad File Header / Testata del File errata");
  fig_.FileSize = *size;
  fig_.BlockCount = yapp::BlocksOf(fig_.FileSize, 256);
  fig_.BytesDone = 0;
  fig_.BlocksDone = 0;
  EnterState(state::kAnswerHeader);
}

void JobEngine::AnswerHeader() {
  view_.ShowJobMessage(" Sending Ready to Receive File [RF] / Invio Pronto a Ricevere");
  const std::string& local = FileName(job_.LocalNames);
  current_local_name_ = local;
  fig_.ResumeAllowed.assign(1, 'Y');  // the job always allows a resume
  fig_.ResumeOffset = 0;
  const yapp::HeaderAnswer answer =
      yapp::AnswerHeader(link_, frames_, fig_, local, core::YappcOn(app_.settings));
  own_resume_ = answer == yapp::HeaderAnswer::kResume;
  if (answer == yapp::HeaderAnswer::kAlreadyReceived) {
    view_.ShowJobMessage(" File already received / File gi\x85 ricevuto");
    LogFile(app_.Tr("bytes, already received: not fetched", "byte, gia' ricevuto: non chiesto"));
  }
  if (answer == yapp::HeaderAnswer::kLargerOnDisk) {
    view_.ShowJobMessage(" A more large File still on disk / C'\x8A un file pi\x97 grande");
    LogFile(app_.Tr("bytes, larger than the BBS's ", "byte, piu' grande di quello del BBS di ") +
            std::to_string(fig_.FileSize) + app_.Tr(": not fetched", ": non chiesto"));
  }
  core::QuarterPause(app_.clock);
  if (answer == yapp::HeaderAnswer::kWholeFile || answer == yapp::HeaderAnswer::kResume)
    return EnterState(state::kOpenRecordFile);
  job_.StateTime = static_cast<double>(app_.clock.WholeSeconds());
  EnterState(state::kAwaitPromptAfterRefusal);
}

void JobEngine::OpenRecordFile() {
  view_.ShowJobMessage(" Opening Disk File for Rx / Apertura del File per Rx");
  unconfirmed_ = 0;
  ef_seen_at_ = -1;
  if (!record_.Open(fig_.RecordFile))
    return Fail(record_.Reason(" ERROR opening Disk File / Errore di apertura del File"), true);
  data_begun_ = true;
  yapp::BeginDataPhase(fig_, app_.clock.Now());
  fig_.BlockCount = yapp::BlocksOf(fig_.FileSize, 256);
  job_.StateTime = static_cast<double>(fig_.XferStart);
  view_.ShowJobStatus(6, "Start Download " + core::TimeText(static_cast<double>(fig_.XferStart)));
  const bool it = app_.italian();
  // Nothing of the file before may stay beside this one's figures.
  view_.ClearTransferPanel();
  view_.ShowTransferText(0, 0, "File  " + current_local_name_, false);
  view_.ShowTransferText(0, 1, (it ? "Bytes   " : "Bytes  ") + Text(fig_.FileSize), false);
  view_.ShowTransferText(0, 2, (it ? "Blocchi " : "Blocks ") + Text(fig_.BlockCount), false);
  view_.ShowTransferText(0, 3, (it ? "Resume  " : "Resume ") + Text(fig_.ResumeOffset), false);
  view_.ShowJobMessage(" Decoding Incoming Data Blocks / Decodifica Blocchi in arrivo");
  // An empty file has no block: its EF follows at once.
  EnterState(fig_.ExpectedBytes > 0 ? state::kAwaitBlock : state::kCloseRecordFile);
}

void JobEngine::StoreBlock() {
  // More than the header announced is not this file's data.
  if (fig_.BytesDone + fig_.BlockLength > fig_.ExpectedBytes)
    return Fail(" ERROR receiving data blocks / Errore di Rx blocchi di dati", true);
  const yapp::StoredBlock block = yapp::StoreBlock(rx_, fig_, record_, app_.clock.Now());
  // A damaged block is not stored: the BBS is told, and the next try resumes
  // after what came before it.
  if (!block.checksum_ok) {
    bad_block_at_ = app_.clock.Now();
    return EnterState(state::kBadBlock);
  }
  if (!block.written)
    return Fail(record_.Reason(" ERROR writing Disk File / Errore di scrittura del File"), true);

  const bool it = app_.italian();
  const auto time = [](std::int64_t s) { return core::FormatElapsed(static_cast<long>(s)); };
  // The count follows the blocks' length, which the first block gives.
  view_.ShowTransferText(0, 2, (it ? "Blocchi " : "Blocks ") + Text(fig_.BlockCount), true);
  view_.ShowTransferText(0, 4, (it ? "Tempo T. " : "T.Time  ") + time(fig_.TotalTime), false);
  view_.ShowTransferText(0, 5, "Bytes/s " + (fig_.BytesPerSec > 0 ? Text(fig_.BytesPerSec) : ""),
                         true);
  view_.ShowTransferText(19, 0, "Bytes Rx  " + Text(fig_.BytesDone), true);
  view_.ShowTransferText(19, 1, (it ? "In attesa " : "Waiting   ") + Text(fig_.BytesLeft), true);
  view_.ShowTransferText(19, 2, (it ? "Blocchi Rx" : "Blocks Rx ") + Text(fig_.BlocksDone), true);
  view_.ShowTransferText(
      19, 3, (it ? "In attesa " : "Waiting   ") + Text(fig_.BlockCount - fig_.BlocksDone), true);
  view_.ShowTransferText(19, 4, (it ? "T. passato " : "Elapsed    ") + time(fig_.Elapsed), false);
  view_.ShowTransferText(19, 5, (it ? "T. rimasto " : "To end     ") + time(fig_.TimeToEnd), false);
  // One bar character for each 2.5 %, and the percentage beside it.
  if (const auto bar = yapp::BarWidth(fig_.BytesDone, fig_.FileSize, 40)) view_.ShowProgress(*bar);
  if (const auto percent = yapp::BarWidth(fig_.BytesDone, fig_.FileSize, 100))
    view_.ShowJobStatus(9, Text(*percent) + " %", 10);

  EnterState(fig_.BytesDone == fig_.ExpectedBytes ? state::kCloseRecordFile : state::kAwaitBlock);
}

void JobEngine::NextFile() {
  CloseRecordFile();
  job_.FileIndex += 1;
  if (job_.FileIndex > job_.FileCount) return CompleteJob();
  view_.ClearJobStatus(5);
  view_.HideProgress();
  rx_.Clear();
  EnterState(state::kRequestFile);
}

void JobEngine::CloseRecordFile() {
  record_.Close();
}

void JobEngine::AbandonFile() {
  CloseRecordFile();
  yapp::DropUnconfirmedTail(fig_.RecordFile, unconfirmed_);
  unconfirmed_ = 0;
  RebuildJobFile();
}

bool JobEngine::RebuildJobFile() {
  // Only a resume this job asked for is joined, and only into its own file.
  const bool ours = own_resume_;
  own_resume_ = false;
  const std::string& local = FileName(job_.LocalNames);
  if (!ours || local.empty() || !yapp::NeedsRebuild(fig_)) {
    fig_.Resuming = 0;
    return true;
  }
  const bool joined = yapp::JoinResumedFile(fig_, local);
  fig_.Resuming = 0;
  return joined;
}

const std::string& JobEngine::FileName(const std::array<std::string, kMaxJobFiles + 1>& names) const {
  static const std::string none;
  // Past the last file (a job that has ended) there is no file.
  if (job_.FileIndex < 1 || job_.FileIndex > job_.FileCount || job_.FileIndex > kMaxJobFiles)
    return none;
  return names[static_cast<std::size_t>(job_.FileIndex)];
}

}  // namespace autodownload
