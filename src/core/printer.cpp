#include "core/printer.h"

namespace core {

PrinterFactory NoPrinter() {
  return [](const std::string&) -> std::unique_ptr<PrintJob> { return nullptr; };
}

bool Printer::Echo(std::string_view bytes) {
  if (!echo_) echo_ = OpenJob("SKYDRIFT echo");
  return echo_ && echo_->Write(bytes);
}

bool Printer::EndEcho() {
  if (!echo_) return true;
  auto job = std::move(echo_);
  return job->Finish();
}

std::unique_ptr<PrintJob> Printer::OpenJob(const std::string& title) {
  return factory_ ? factory_(title) : nullptr;
}

bool Printer::PrintText(const std::string& title, std::string_view text) {
  auto job = OpenJob(title);
  return job && job->Write(text) && job->Finish();
}

}  // namespace core
