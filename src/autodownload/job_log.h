// The job's log: SKYDRIFT.LOG in the station folder, one line appended for
// each try when it ends, so that what an unattended night did can be read
// the morning after: when the try ran, the path, how it ended (or why it
// failed) and each file it dealt with, with its size and what became of it.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"

namespace autodownload {

struct DownloadJob;

inline constexpr const char* kJobLogName = "SKYDRIFT.LOG";

class JobLog {
 public:
  explicit JobLog(core::App& app) : app_(app) {}

  void BeginTry(const DownloadJob& job);
  // What became of one file, as a few words after its name.
  void File(const std::string& remote, const std::string& local, const std::string& result);
  // Appends the try's line; nothing when no try is under way. A log that
  // cannot be written costs the job nothing.
  void EndTry(const std::string& result);
  bool under_way() const { return !head_.empty(); }

 private:
  core::App& app_;
  std::string head_;  // date, start time, try number and path
  std::vector<std::string> files_;
};

// One language's half of a bilingual message ("TimeOut on ... / TimeOut
// su ..."), without its leading blank; the system's reason in brackets at
// the end stays with either.
std::string OneLanguage(const std::string& message, bool italian);

}  // namespace autodownload
