// fuzz-links: skydrift_core
//
// Random bytes as a password file, as settings line 19 and as received rows:
// loading and answering must never crash, and every reply keeps its shape.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/password_responder.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/application.h"

namespace {

using fuzz_support::Check;
using Wire = fuzz_support::CountingWire;

// A reply has the shape its kind promises.
void CheckReply(const core::PasswordRecord& record, const core::PasswordReply& reply) {
  Check(reply.extra_returns >= 0 && reply.extra_returns <= core::kMaxExtraReturns);
  if (reply.digest) {
    // A digest is 16 bytes written as two lower-case hex digits each, hence 32 characters.
    Check(reply.text.size() == 32 && reply.extra_returns == 0);
    // Without the cast, bytes above 0x7F could reach isxdigit as negative values, which is
    // undefined.
    for (char c : reply.text)
      Check(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c));
    return;
  }
  // Tests membership only: with password ABC, CAA passes and ABD fails, and empty text passes too.
  for (char c : reply.text) Check(record.password.find(c) != std::string::npos);
}

}  // namespace

// libFuzzer calls this once before the first input, so all inputs of a run share the directory and
// each overwrites F.PWD.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The responder reads its files from the current directory.
  fuzz_support::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ui::Application ui_app;
  core::VirtualClock clock;
  Wire* wire = nullptr;
  core::App app(ui_app, clock, [&wire](const core::PortSettings&, std::string&) {
    auto w = std::make_unique<Wire>();
    wire = w.get();
    return w;
  });
  for (int n = 1; n <= core::kSettingFileLines; ++n) app.settings[n] = core::DefaultSettingLine(n);
  app.tnc.OpenTncPort();

  const std::string file = in.ConsumeRandomLengthString(8192);
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // LoadPasswordFiles runs.
  std::ofstream("F.PWD", std::ios::binary) << file;
  app.settings[19] = in.ConsumeBool() ? in.ConsumeRandomLengthString(200) : "F       *NOPWD   *";
  core::LoadPasswordFiles(app);

  const auto lines = core::ReadPasswordFile("F.PWD");
  Check(lines && lines->size() <= 5);
  for (const auto& l : *lines) Check(l.size() <= core::kMaxPasswordLine);
  const core::PasswordRecord record = core::ParsePasswordRecord(*lines);

  while (in.remaining_bytes() > 0) {
    const std::string row = in.ConsumeRandomLengthString(4096);
    if (!row.empty() && row.back() == '>') app.PwdReplyCount = 0;
    core::AnswerPasswordRequest(app, row);
    Check(app.PwdReplyCount >= 0);
    // Calling the builder directly lets the reply itself be checked, and the int may be any value,
    // negative ones included.
    if (auto reply = core::BuildPasswordReply(record, row, in.ConsumeIntegral<int>()))
      CheckReply(record, *reply);
  }
  return 0;
}
