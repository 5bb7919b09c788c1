/*
 * Gathers what happens during a download try and writes it as one log line. BeginTry builds the
 * head, File collects a piece for each file, and EndTry joins them, appends the line and clears
 * both. A head that isn't empty is the mark of a try under way, so File and EndTry do nothing
 * outside one. OneLanguage needs none of this state.
 */
#include "autodownload/job_log.h"

#include <fstream>

#include "autodownload/download_job.h"
#include "core/file_names.h"
#include "core/text.h"

namespace autodownload {

std::string OneLanguage(const std::string& message, bool italian) {
  std::string text = message;
  if (const auto slash = text.find(" / "); slash != std::string::npos) {
    if (italian) {
      text = text.substr(slash + 3);
    } else {
      // Only the second half still ends with the bracket after the cut, so the first half fetches
      // it from the whole message: "A / B (x)" gives "A (x)" or "B (x)".
      const auto reason = text.rfind(" (");
      const bool bracket = reason != std::string::npos && reason > slash && text.ends_with(")");
      text = text.substr(0, slash) + (bracket ? message.substr(reason) : "");
    }
  }
  const auto start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : core::TrimRight(text.substr(start));
}

void JobLog::BeginTry(const DownloadJob& job) {
  std::string path;
  // Hop 0 is skipped and the first empty hop ends the path.
  for (std::size_t k = 1; k < job.Hops.size() && !job.Hops[k].empty(); ++k)
    path += job.Hops[k] + "/";
  path += job.TargetBbs;
  head_ = core::DateText(app_.clock.Today()) + " " + core::TimeText(app_.clock.Now()) + " try " +
          std::to_string(job.TryNumber) + " of " + std::to_string(job.MaxTries) + " " + path;
  files_.clear();
}

void JobLog::File(const std::string& remote, const std::string& local, const std::string& result) {
  if (!under_way()) return;
  std::string name = remote;
  if (!core::EqualNoCase(remote, local)) name += " as " + local;
  files_.push_back(name + " " + result);
}

void JobLog::EndTry(const std::string& result) {
  if (!under_way()) return;
  std::string line = head_ + " to " + core::TimeText(app_.clock.Now()) + ": " + result;
  for (const std::string& f : files_) line += "; " + f;
  head_.clear();
  files_.clear();
  // Binary mode keeps the "\r\n" below as written on every platform.
  std::ofstream out(core::PathForWrite(kJobLogName), std::ios::binary | std::ios::app);
  out << line << "\r\n";
}

}  // namespace autodownload
