// What the YAPP engines and the download job share: the frame constants and
// the figures of the transfer in progress. Byte counts are exact 64-bit
// integers, so a file of any size keeps its size and offsets.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Built by yapp::InitYappFrames; empty until then.
struct YappFrames {
  std::string YappRR, YappRF, YappAF, YappAT, YappSI, YappHD, YappDT, YappEF, YappET, YappCN,
      YappRE;
  // RF asking for YAPPC: a checksum byte after each data block.
  std::string YappRFChecksum;
};

// One transfer's figures. The receiver, the sender and the download job never
// run at the same time, so they share one set.
struct TransferFigures {
  std::int64_t FileSize = 0;  // announced; reduced by ResumeOffset when resuming
  std::int64_t BlockCount = 0;
  int BlockLength = 256;
  std::int64_t BytesDone = 0;
  std::int64_t BlocksDone = 0;
  std::int64_t BytesLeft = 0;
  std::int64_t ExpectedBytes = 0;
  long XferStart = 0;    // whole-second clock
  double RateStart = 0;  // the clock, with its fraction, when the data began
  long Elapsed = 0;
  std::int64_t BytesPerSec = 0;
  std::int64_t TotalTime = 0;
  std::int64_t TimeToEnd = 0;
  std::string ResumeAllowed = "N";
  int Resuming = 0;
  std::int64_t ResumeOffset = 0;
  std::string RecordFile;
  int SenderCancelled = 0;
  // 1 while each data block is followed by its checksum byte (YAPPC).
  int Checksummed = 0;
};

}  // namespace core
