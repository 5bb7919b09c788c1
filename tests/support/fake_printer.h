// A printer for tests: it records every job, or fails like a printer that is
// missing or refuses jobs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/printer.h"

namespace testing_support {

struct FakeJobRecord {
  std::string title;
  std::string bytes;
  bool finished = false;   // printed
  bool cancelled = false;  // dropped unfinished
};

struct PrinterLog {
  bool working = true;            // false: no job opens and writes fail
  bool refuse_at_finish = false;  // true: Finish fails
  std::vector<FakeJobRecord> jobs;

  // The bytes of every finished job, in order.
  std::vector<std::string> printed() const {
    std::vector<std::string> out;
    for (const auto& j : jobs)
      if (j.finished) out.push_back(j.bytes);
    return out;
  }
};

class FakePrintJob final : public core::PrintJob {
 public:
  FakePrintJob(std::shared_ptr<PrinterLog> log, std::size_t index)
      : log_(std::move(log)), index_(index) {}
  ~FakePrintJob() override {
    if (!done_) log_->jobs[index_].cancelled = true;
  }
  bool Write(std::string_view bytes) override {
    if (!log_->working || done_) return false;
    log_->jobs[index_].bytes.append(bytes);
    return true;
  }
  bool Finish() override {
    done_ = true;
    if (log_->refuse_at_finish || !log_->working) {
      log_->jobs[index_].cancelled = true;
      return false;
    }
    log_->jobs[index_].finished = true;
    return true;
  }

 private:
  std::shared_ptr<PrinterLog> log_;
  std::size_t index_;
  bool done_ = false;
};

inline core::PrinterFactory FakePrinter(std::shared_ptr<PrinterLog> log) {
  return [log](const std::string& title, std::string& error) -> std::unique_ptr<core::PrintJob> {
    if (!log->working) {
      error = "the fake printer is off";
      return nullptr;
    }
    log->jobs.push_back({title, {}, false, false});
    return std::make_unique<FakePrintJob>(log, log->jobs.size() - 1);
  };
}

}  // namespace testing_support
