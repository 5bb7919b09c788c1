// The job's file requests: "YD" for each file, the YAPP reception with
// resume and refusals, the progress figures, and the next file.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "autodownload/download_job.h"
#include "autodownload/job_files.h"
#include "autodownload/yapp_frames.h"
#include "core/file_names.h"
#include "core/text.h"

namespace autodownload {
namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
  const std::string padded = std::string(width, ' ') + text;
  return padded.substr(padded.size() - width);
}

double Blocks(double size, double block) {
  return block > 0 ? std::ceil(size / block) : 0;
}

// Cuts `rx` so that it starts right after the first `frame`; false when
// there is none.
bool CutAfter(std::string& rx, std::string_view frame) {
  const auto at = rx.find(frame);
  if (at == std::string::npos) return false;
  rx.erase(0, at + frame.size());
  return true;
}

}  // namespace

bool JobEngine::TimedOut() const {
  return static_cast<double>(app_.clock.WholeSeconds()) > job_.StateTime + app_.settings.YappTimeout;
}

void JobEngine::StepFile() {
  using namespace state;
  const auto now = static_cast<double>(app_.clock.WholeSeconds());
  switch (job_.JobState) {
    case kRequestFile:
      return RequestFile();
    case kAwaitSendInit:
      return AwaitSendInit();
    case kSendReady:
      app_.tnc.SendText(kYappRR);
      core::PauseSeconds(app_.clock, 0.1);
      view_.ShowJobMessage(" Waiting for File Header / In attesa della Testata del File");
      job_.StateTime = now;
      return EnterState(kAwaitHeader);
    case kAwaitHeader:
    case kAwaitLengthByte:
    case kAwaitName:
    case kAwaitSize:
      // Every wait of the header has the time-out of its start, so a BBS
      // that falls silent inside the header fails the try.
      if (TimedOut()) return Fail(" TimeOut on RX File Header / TimeOut su Rx testata del File");
      if (job_.JobState == kAwaitHeader) {
        // The SI's second byte directly followed by the header's start.
        if (CutAfter(rx_, std::string(1, kYappSI[1]) + kYappHD)) EnterState(kAwaitLengthByte);
      } else if (job_.JobState == kAwaitLengthByte) {
        if (!rx_.empty()) EnterState(kTakeLengthByte);
      } else if (rx_.find('\0') != std::string::npos) {
        // The name is taken only once its 0 is in, so a header split over
        // ticks is read right.
        EnterState(job_.JobState == kAwaitName ? kSkipName : kReadSize);
      }
      return;
    case kTakeLengthByte:
      rx_.erase(0, 1);
      return EnterState(kAwaitName);
    case kSkipName:
      rx_.erase(0, rx_.find('\0') + 1);
      return EnterState(kAwaitSize);
    case kReadSize:
      return ReadSize();
    case kAnswerHeader:
      return AnswerHeader();
    case kOpenRecordFile:
      return OpenRecordFile();
    case kAwaitBlock: {
      if (TimedOut())
        return Fail(" ERROR receiving data blocks / Errore di Rx blocchi di dati", true);
      const auto stx = rx_.find(kYappDT);
      if (stx != std::string::npos && stx + 1 < rx_.size()) EnterState(kTakeBlockLength);
      return;
    }
    case kTakeBlockLength: {
      CutAfter(rx_, kYappDT);
      const auto length = static_cast<unsigned char>(rx_[0]);
      fig_.BlockLength = length == 0 ? 256 : length;
      rx_.erase(0, 1);
      job_.StateTime = now;
      return EnterState(kAwaitBlockData);
    }
    case kAwaitBlockData:
      if (TimedOut())
        return Fail(" TimeOut on receiving data blocks / TimeOut su Rx blocchi dati");
      if (rx_.size() >= static_cast<std::size_t>(fig_.BlockLength)) EnterState(kBlockReady);
      return;
    case kBlockReady:
      if (!rx_.empty()) EnterState(kStoreBlock);
      return;
    case kStoreBlock:
      return StoreBlock();
    case kCloseRecordFile:
      job_.StateTime = now;
      // Until EF comes, the last block may hold what the TNC said about a
      // lost link rather than the file's last bytes.
      unconfirmed_ = fig_.ExpectedBytes > 0 ? fig_.BlockLength : 0;
      if (!record_->Close())
        return Fail(" ERROR writing Disk File / Errore di scrittura del File", true);
      return EnterState(kAwaitEndOfFile);
    case kAwaitEndOfFile:
      view_.ShowJobMessage(" Waiting for receiving EOF [EF] / In attesa Rx Fine File");
      if (TimedOut())
        return Fail(" TimeOut on receiving EOF [EF] / TimeOut su Rx Fine File", true);
      if (rx_.find(kYappEF) != std::string::npos) EnterState(kTakeEndOfFile);
      return;
    case kTakeEndOfFile:
      CutAfter(rx_, kYappEF);
      unconfirmed_ = 0;
      fig_.SenderCancelled = 0;
      if (rx_.size() >= 2 && rx_[0] == kYappCN[0] && rx_[1] == 6) {
        fig_.SenderCancelled = 1;
        rx_.erase(0, 7);
      }
      view_.ShowJobMessage(" Received EOF [EF] / Fine File ricevuto");
      return EnterState(kAckEndOfFile);
    case kAckEndOfFile:
      if (fig_.SenderCancelled == 1) return EnterState(kAwaitEndOfTransfer);
      view_.ShowJobMessage(" Sending Acknowledge EOF [AF] / Invio ACK Fine File");
      app_.tnc.SendLine(kYappAF);
      job_.StateTime = now;
      return EnterState(kAwaitEndOfTransfer);
    case kAwaitEndOfTransfer:
      if (fig_.SenderCancelled == 1) return EnterState(kTakeEndOfTransfer);
      view_.ShowJobMessage(" Waiting for receiving EOT [ET] / In attesa Rx Fine Trasmissione");
      if (TimedOut())
        return Fail(" Waiting for receiving EOT [ET] / In attesa Rx Fine Trasmissione", true);
      if (rx_.find(kYappET) != std::string::npos) EnterState(kTakeEndOfTransfer);
      return;
    case kTakeEndOfTransfer:
      if (!CutAfter(rx_, kYappET) && !rx_.empty()) rx_.erase(0, 1);
      view_.ShowJobMessage(" Received EOT [ET] / Ricevuto Fine Trasmissione");
      return EnterState(kAckEndOfTransfer);
    case kAckEndOfTransfer:
      if (fig_.SenderCancelled == 1) return EnterState(kAwaitPromptAfterFile);
      view_.ShowJobMessage(" Sending Acknowledge EOT [AT] / Invio ACK Fine Trasmissione");
      app_.tnc.SendLine(kYappAT);
      job_.StateTime = now;
      return EnterState(kAwaitPromptAfterFile);
    case kAwaitPromptAfterFile:
    case kAwaitPromptAfterRefusal:
      if (job_.JobState == kAwaitPromptAfterFile)
        view_.ShowJobMessage(" Waiting for MB Prompt / In attesa del PROMPT del MB");
      if (TimedOut())
        return Fail(" TimeOut on Waiting for MB Prompt / TimeOut su Rx Prompt del MB", true);
      if (job_.JobState == kAwaitPromptAfterRefusal) {
        if (CutAfter(rx_, ">")) EnterState(kNextFile);
      } else if (rx_.find('>') != std::string::npos) {
        EnterState(kRebuild);
      }
      return;
    case kRebuild:
      CloseRecordFile();
      view_.ShowJobMessage(" File rebuilding / Ricostruzione File");
      RebuildJobFile();
      view_.ShowJobMessage(" Transfer: NORMAL END / Trasferimento: FINE NORMALE");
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
  app_.tnc.SendLine("YD " + job_.RemoteNames.at(static_cast<std::size_t>(job_.FileIndex)));
  core::PauseSeconds(app_.clock, 1);
  job_.StateTime = static_cast<double>(app_.clock.WholeSeconds());
  EnterState(state::kAwaitSendInit);
}

void JobEngine::AwaitSendInit() {
  if (TimedOut()) return Fail(" TimeOut on sending File name / TimOut su invio Nome file");
  if (rx_.find(kYappSI) != std::string::npos) return EnterState(state::kSendReady);
  const auto prompt = rx_.find('>');
  if (prompt == std::string::npos) return;
  // The BBS answered with its prompt: it has no such file.
  core::PauseSeconds(app_.clock, 15);
  rx_.erase(0, prompt + 1);
  view_.ShowJobMessage(" File to donwload NOT found / File da ricevere NON trovato");
  EnterState(state::kNextFile);
}

void JobEngine::ReadSize() {
  fig_.FileSize = std::floor(core::NumericValue(rx_.substr(0, rx_.find('\0'))));
  if (fig_.FileSize < 0) fig_.FileSize = 0;
  fig_.BlockCount = Blocks(fig_.FileSize, 256);
  fig_.BytesDone = 0;
  fig_.BlocksDone = 0;
  EnterState(state::kAnswerHeader);
}

void JobEngine::AnswerHeader() {
  view_.ShowJobMessage(" Sending Ready to Receive File [RF] / Invio Pronto a Ricevere");
  const std::string& local = job_.LocalNames.at(static_cast<std::size_t>(job_.FileIndex));
  fig_.Resuming = 0;
  fig_.CurrentLocalName = local;
  fig_.ResumeAllowed = "Y";
  fig_.ResumeOffset = 0;
  const auto have = static_cast<double>(LocalFileLength(local));
  if (have == 0) {
    fig_.RecordFile = local;
    app_.tnc.SendText(kYappRF);
    core::QuarterPause(app_.clock);
    return EnterState(state::kOpenRecordFile);
  }
  if (have >= fig_.FileSize) {
    if (have == fig_.FileSize) {
      app_.tnc.SendLine(kYappCN + std::string(1, 16) + "Already Received");
      view_.ShowJobMessage(" File already received / File gi\x85 ricevuto");
    } else {
      app_.tnc.SendLine(kYappCN + std::string(1, 22) + "Have a more large file");
      view_.ShowJobMessage(" A more large File still on disk / C'\x8A un file pi\x97 grande");
    }
    core::QuarterPause(app_.clock);
    job_.StateTime = static_cast<double>(app_.clock.WholeSeconds());
    return EnterState(state::kAwaitPromptAfterRefusal);
  }
  fig_.Resuming = 1;
  std::error_code ec;
  std::filesystem::remove(kResumeFileName, ec);
  fig_.RecordFile = kResumeFileName;
  fig_.ResumeOffset = std::max(0.0, (std::floor(have / 256) - 1) * 256);
  app_.tnc.SendText(ResumeFrame(fig_.ResumeOffset));
  core::QuarterPause(app_.clock);
  fig_.FileSize -= fig_.ResumeOffset;
  fig_.BlockCount = Blocks(fig_.FileSize, 256);
  EnterState(state::kOpenRecordFile);
}

void JobEngine::OpenRecordFile() {
  view_.ShowJobMessage(" Opening Disk File for Rx / Apertura del File per Rx");
  record_->Close();
  unconfirmed_ = 0;
  if (!record_->Open(fig_.RecordFile, disk_room))
    return Fail(" ERROR opening Disk File / Errore di apertura del File", true);
  fig_.BytesLeft = fig_.FileSize;
  fig_.ExpectedBytes = fig_.FileSize;
  fig_.BlockCount = Blocks(fig_.FileSize, 256);
  fig_.XferStart = static_cast<double>(app_.clock.WholeSeconds());
  job_.StateTime = fig_.XferStart;
  view_.ShowJobStatus(6, "Start Download " + core::TimeText(fig_.XferStart));
  const bool it = app_.italian();
  view_.ShowTransferText(0, 0, "File  " + fig_.CurrentLocalName, false);
  view_.ShowTransferText(0, 1, (it ? "Bytes   " : "Bytes  ") + core::NumberText(fig_.FileSize),
                         false);
  view_.ShowTransferText(0, 2, (it ? "Blocchi " : "Blocks ") + core::NumberText(fig_.BlockCount),
                         false);
  view_.ShowTransferText(0, 3, (it ? "Resume  " : "Resume ") + core::NumberText(fig_.ResumeOffset),
                         false);
  view_.ShowJobMessage(" Decoding Incoming Data Blocks / Decodifica Blocchi in arrivo");
  // An empty file has no block: its EF follows at once.
  EnterState(fig_.ExpectedBytes > 0 ? state::kAwaitBlock : state::kCloseRecordFile);
}

void JobEngine::StoreBlock() {
  const auto length = static_cast<std::size_t>(fig_.BlockLength);
  // More than the header announced is not this file's data.
  if (fig_.BytesDone + fig_.BlockLength > fig_.ExpectedBytes)
    return Fail(" ERROR receiving data blocks / Errore di Rx blocchi di dati", true);
  const std::string block = rx_.substr(0, length);
  rx_.erase(0, length);
  fig_.BytesDone += fig_.BlockLength;
  fig_.BytesLeft -= fig_.BlockLength;
  if (fig_.FileSize - fig_.BytesDone > fig_.BlockLength)
    fig_.BlockCount = Blocks(fig_.FileSize, fig_.BlockLength);
  if (!record_->Write(block))
    return Fail(" ERROR writing Disk File / Errore di scrittura del File", true);

  fig_.BlocksDone += 1;
  const auto now = static_cast<double>(app_.clock.WholeSeconds());
  fig_.Elapsed = now - fig_.XferStart;
  fig_.BytesPerSec = std::floor(fig_.BytesDone / (fig_.Elapsed + 0.1));
  if (fig_.BytesPerSec > 0) fig_.TotalTime = std::floor(fig_.FileSize / fig_.BytesPerSec);
  fig_.TimeToEnd = std::max(
      0.0, std::floor(fig_.Elapsed * (fig_.BlockCount - fig_.BlocksDone) / fig_.BlocksDone));

  const bool it = app_.italian();
  const auto time = [](double s) { return core::FormatElapsed(static_cast<long>(s)); };
  view_.ShowTransferText(0, 4, (it ? "Tempo T. " : "T.Time  ") + time(fig_.TotalTime), false);
  view_.ShowTransferText(0, 5, "Bytes/s " + core::NumberText(fig_.BytesPerSec), true);
  view_.ShowTransferText(19, 0, "Bytes Rx  " + core::NumberText(fig_.BytesDone), true);
  view_.ShowTransferText(19, 1, (it ? "In attesa " : "Waiting   ") + core::NumberText(fig_.BytesLeft),
                         true);
  view_.ShowTransferText(19, 2, (it ? "Blocchi Rx" : "Blocks Rx ") + core::NumberText(fig_.BlocksDone),
                         true);
  view_.ShowTransferText(
      19, 3,
      (it ? "In attesa " : "Waiting   ") + core::NumberText(fig_.BlockCount - fig_.BlocksDone), true);
  view_.ShowTransferText(19, 4, (it ? "T. passato " : "Elapsed    ") + time(fig_.Elapsed), false);
  view_.ShowTransferText(19, 5, (it ? "T. rimasto " : "To end     ") + time(fig_.TimeToEnd), false);

  const double bar = std::floor(fig_.BytesDone / (fig_.FileSize * 2.5) * 100) + 1;
  view_.ShowProgress(static_cast<int>(std::min(bar, 40.0)));
  const double percent = std::min(std::floor(fig_.BytesDone / fig_.FileSize * 100) + 1, 100.0);
  view_.ShowJobStatus(9, core::NumberText(percent) + " %", 10);

  EnterState(fig_.BytesDone == fig_.ExpectedBytes ? state::kCloseRecordFile : state::kAwaitBlock);
}

void JobEngine::NextFile() {
  CloseRecordFile();
  job_.FileIndex += 1;
  if (job_.FileIndex > job_.FileCount) return CompleteJob();
  view_.ClearJobStatus(5);
  view_.HideProgress();
  rx_.clear();
  EnterState(state::kRequestFile);
}

void JobEngine::CloseRecordFile() {
  record_->Close();
}

void JobEngine::AbandonFile() {
  CloseRecordFile();
  if (unconfirmed_ > 0) {
    if (const auto path = core::FindFile(fig_.RecordFile)) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(*path, ec);
      if (!ec && size >= static_cast<std::uintmax_t>(unconfirmed_))
        std::filesystem::resize_file(*path, size - static_cast<std::uintmax_t>(unconfirmed_), ec);
    }
    unconfirmed_ = 0;
  }
  RebuildJobFile();
}

void JobEngine::RebuildJobFile() {
  if (fig_.ResumeAllowed != "Y" || fig_.Resuming == 0) return;
  fig_.Resuming = 0;
  JoinResumedFile(job_.LocalNames.at(static_cast<std::size_t>(job_.FileIndex)), kResumeFileName,
                  static_cast<long>(fig_.ResumeOffset), disk_room);
}

}  // namespace autodownload
