// The YAPP frames the job writes and looks for.
#pragma once

#include <string>

#include "core/text.h"

namespace autodownload {

inline const std::string kYappRR = "\x06\x01";
inline const std::string kYappRF = "\x06\x02";
inline const std::string kYappAF = "\x06\x03";
inline const std::string kYappAT = "\x06\x04";
inline const std::string kYappSI = "\x05\x01";
inline const std::string kYappHD = "\x01";
inline const std::string kYappDT = "\x02";
inline const std::string kYappEF = "\x03\x01";
inline const std::string kYappET = "\x04\x01";
inline const std::string kYappCN = "\x18";

// The FBB resume frame: NAK, length, "R", 0, the offset as text, 0.
inline std::string ResumeFrame(double offset) {
  const std::string text = core::NumberText(offset);
  return std::string(1, '\x15') + static_cast<char>(text.size() + 3) + "R" + '\0' + text + '\0';
}

}  // namespace autodownload
