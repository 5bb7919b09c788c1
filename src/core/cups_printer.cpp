// CUPS's default destination as the program's printer.
#include <cups/cups.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/printer.h"

namespace core {
namespace {

// cupsFreeDests takes an array; the count of 1 fits the single destination that cupsGetNamedDest
// returns.
struct DestDeleter {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct InfoDeleter {
  void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

// Gathers the text in a temporary file and contacts CUPS for the job in Finish, so a job dropped
// earlier never reaches the queue. Finish takes the spool away, and from then on Write and Finish
// return false.
class CupsJob final : public PrintJob {
 public:
  CupsJob(DestPtr dest, std::string title, FilePtr spool)
      : dest_(std::move(dest)), title_(std::move(title)), spool_(std::move(spool)) {}

  bool Write(std::string_view bytes) override {
    if (!spool_) return false;
    // NUL is the program's printer test, not text.
    for (std::size_t from = 0; from < bytes.size();) {
      // Without a further NUL, npos is cut to the size and the rest goes out as one piece. "ab",
      // NUL, "cd" is written as "abcd"; two NULs in a row give an empty piece, which is skipped.
      const std::size_t nul = std::min(bytes.find('\0', from), bytes.size());
      if (nul > from && std::fwrite(bytes.data() + from, 1, nul - from, spool_.get()) != nul - from)
        return false;
      from = nul + 1;
    }
    return true;
  }

  bool Finish() override {
    if (!spool_) return false;
    // Held locally, the spool is closed on every return below, and closing a tmpfile deletes it.
    FilePtr spool = std::move(spool_);
    if (std::fflush(spool.get()) != 0) return false;
    if (std::ftell(spool.get()) <= 0) return true;  // nothing to print
    std::rewind(spool.get());
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info(
        cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_.get()));
    int job_id = 0;
    // The statuses up to this one are successes, including those where CUPS ignored or replaced
    // some attributes.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_.get(), info.get(), &job_id, title_.c_str(), 0,
                          nullptr) > IPP_STATUS_OK_CONFLICTING)
      return false;
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_.get(), info.get(), job_id, title_.c_str(),
                              CUPS_FORMAT_TEXT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
      // The job already exists in the queue here, so a failure has to cancel it or an empty job
      // would stay behind.
      cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_.get(), job_id);
      return false;
    }
    char buf[8192];
    bool written = true;
    for (std::size_t n; written && (n = std::fread(buf, 1, sizeof buf, spool.get())) > 0;)
      written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buf, n) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write, which ends the open request before the
    // job is cancelled.
    const bool finished =
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_.get(), info.get()) == IPP_STATUS_OK;
    if (!(written && finished)) {
      cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_.get(), job_id);
      return false;
    }
    return true;
  }

 private:
  DestPtr dest_;
  std::string title_;
  FilePtr spool_;
};

}  // namespace

PrinterFactory CupsPrinter() {
  return [](const std::string& title, std::string& error) -> std::unique_ptr<PrintJob> {
    // A null name asks for the default destination. The lookup runs for each job, so a changed
    // default takes effect without a restart.
    DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest) {
      error = "no default printer";
      return nullptr;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A destination that does not report this option is taken as accepting.
    if (accepting && std::strcmp(accepting, "false") == 0) {
      error = std::string(dest->name) + " does not accept jobs";
      return nullptr;
    }
    FilePtr spool(std::tmpfile());
    if (!spool) {
      error = std::string("no spool file: ") + std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<CupsJob>(std::move(dest), title, std::move(spool));
  };
}

}  // namespace core
