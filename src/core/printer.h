// The printer: CUPS's default destination, written byte by byte as a line
// printer is. Whether a write fails is the only status. No default
// destination, or one that refuses jobs, is the failing printer: every job
// fails to open and every write returns false.
//
// The terminal's printer echo is one job that opens at its first write and is
// finished (printed) by EndEcho; a "Print" of a text is one job of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// One print job. Nothing prints until Finish; a job destroyed unfinished is
// cancelled.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // False when the bytes could not be taken.
  virtual bool Write(std::string_view bytes) = 0;
  // Hands the job to the printer. False when the printer refused it.
  virtual bool Finish() = 0;
};

// Opens a job named `title`; null when the printer fails, with the reason in
// `error`.
using PrinterFactory =
    std::function<std::unique_ptr<PrintJob>(const std::string& title, std::string& error)>;

// The failing printer.
PrinterFactory NoPrinter();
// CUPS's default destination. A job gathers its bytes in a temporary file
// and is sent to CUPS as one plain-text document when it finishes, so an
// echo left on for hours never meets a server time-out; whether the
// destination exists and accepts jobs is asked when the job opens. NUL bytes
// (the program's printer test) are not put into the document.
PrinterFactory CupsPrinter();

// Where the text of an echo that the printer refused is kept.
inline constexpr const char* kEchoKeepFile = "SKYDRIFT.PRN";

// The program's printer: the echo job and the jobs of "Print".
class Printer {
 public:
  explicit Printer(PrinterFactory factory = NoPrinter()) : factory_(std::move(factory)) {}
  ~Printer() { EndEcho(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void SetFactory(PrinterFactory factory) { factory_ = std::move(factory); }

  // Writes to the echo job, opening it first when none is open. False when
  // the printer fails (no job opens, or the write failed).
  bool Echo(std::string_view bytes);
  // Finishes the echo job, if one is open. False when the printer refused
  // it: its text is then appended to kEchoKeepFile, so nothing is lost
  // (error() says whether that worked).
  bool EndEcho();
  bool echo_open() const { return echo_ != nullptr; }

  // A job of its own, for one printout; null when the printer fails.
  std::unique_ptr<PrintJob> OpenJob(const std::string& title);
  // `text` as one job. False when the printer fails.
  bool PrintText(const std::string& title, std::string_view text);

  // Why the last job that failed did: no printer, or what it refused.
  const std::string& error() const { return error_; }

 private:
  PrinterFactory factory_;
  std::unique_ptr<PrintJob> echo_;
  std::string echo_text_;  // what the echo job holds, kept until it is printed
  std::string error_;
};

}  // namespace core
