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
#include "ui/application.h"

namespace {

class Wire final : public core::ByteChannel {
 public:
  bool Write(std::string_view bytes) override {
    sent += bytes.size();
    return true;
  }
  long Read(char*, std::size_t) override { return 0; }
  void Close() override {}
  std::size_t sent = 0;
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A reply has the shape its kind promises.
void CheckReply(const core::PasswordRecord& record, const core::PasswordReply& reply) {
  Check(reply.extra_returns >= 0 && reply.extra_returns <= core::kMaxExtraReturns);
  if (reply.digest) {
    Check(reply.text.size() == 32 && reply.extra_returns == 0);
    for (char c : reply.text)
      Check(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c));
    return;
  }
  for (char c : reply.text) Check(record.password.find(c) != std::string::npos);
}

std::string work_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The responder reads its files from the current directory.
  work_dir = "/tmp/skydrift-fuzz-XXXXXX";
  if (!mkdtemp(work_dir.data()) || chdir(work_dir.c_str()) != 0) abort();
  atexit([] {
    unlink((work_dir + "/F.PWD").c_str());
    rmdir(work_dir.c_str());
  });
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
    if (auto reply = core::BuildPasswordReply(record, row, in.ConsumeIntegral<int>()))
      CheckReply(record, *reply);
  }
  return 0;
}
