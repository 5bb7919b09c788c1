/*
 * Runs one echo job, opened on demand, beside one-shot print jobs, all obtained from a replaceable
 * factory. Echo keeps a copy of the text it passes on, and EndEcho falls back on that copy when
 * the job cannot finish. A job that does not open, a failed echo write and a refused echo each
 * leave their reason in error_.
 */
#include "core/printer.h"

#include "core/file_write.h"

namespace core {

PrinterFactory NoPrinter() {
  return [](const std::string&, std::string& error) -> std::unique_ptr<PrintJob> {
    error = "no printer";
    return nullptr;
  };
}

bool Printer::Echo(std::string_view bytes) {
  if (!echo_) {
    echo_ = OpenJob("SKYDRIFT echo");
    echo_text_.clear();
  }
  if (!echo_) return false;
  // NUL is the printer test, not text.
  for (char c : bytes)
    if (c != '\0') echo_text_ += c;
  if (echo_->Write(bytes)) return true;
  error_ = "the printer took no more";
  return false;
}

bool Printer::EndEcho() {
  if (!echo_) return true;
  // Moving the job out first makes echo_ null, so the echo counts as closed whatever Finish
  // returns.
  auto job = std::move(echo_);
  std::string text = std::move(echo_text_);
  echo_text_.clear();
  if (job->Finish()) return true;
  error_ = "the printer refused the echo";
  if (text.empty()) return false;
  std::string why;
  if (WriteFileSafely(kEchoKeepFile, text, WriteMode::kAppend, why))
    error_ += std::string("; its text is kept in ") + kEchoKeepFile;
  else
    error_ += std::string("; ") + kEchoKeepFile + ": " + why;
  return false;
}

std::unique_ptr<PrintJob> Printer::OpenJob(const std::string& title) {
  if (!factory_) {
    error_ = "no printer";
    return nullptr;
  }
  std::string why;
  auto job = factory_(title, why);
  if (!job) error_ = why.empty() ? "no printer" : why;
  return job;
}

bool Printer::PrintText(const std::string& title, std::string_view text) {
  auto job = OpenJob(title);
  return job && job->Write(text) && job->Finish();
}

}  // namespace core
