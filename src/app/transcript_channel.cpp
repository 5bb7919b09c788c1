#include "app/transcript_channel.h"

#include <utility>

#include "ax25/frame.h"
#include "ax25/monitor.h"

namespace {

// A frame in the monitor's form, its information field on the same line.
std::string Describe(ax25::HeardParser& parser, std::string_view bytes) {
  ax25::Frame f;
  if (parser.Parse(bytes, f) != ax25::ParseResult::kOk)
    return "(not an AX.25 frame, " + std::to_string(bytes.size()) + " bytes)";
  std::string text = ax25::MonitorHeader(f);
  if (ax25::MonitorShowsInfo(f)) text += ": " + f.info;
  return text;
}

// Everything else the channel tells (its pacing, a TNC inside it) passes on.
class TranscriptChannel final : public core::ChannelWrapper {
 public:
  TranscriptChannel(std::unique_ptr<core::ByteChannel> inner, sim::Transcript& log,
                    core::Clock& clock)
      : ChannelWrapper(std::move(inner)), log_(log), clock_(clock) {
    this->inner().SetFrameLog([this](bool sent, std::string_view bytes) {
      log_.Frame(sent, Describe(parser_, bytes), clock_.Now());
    });
  }
  ~TranscriptChannel() override { log_.Flush(clock_.Now(), true); }

  bool Write(std::string_view bytes) override {
    log_.Add(true, bytes, clock_.Now());
    return inner().Write(bytes);
  }
  long Read(char* out, std::size_t max) override {
    const long n = inner().Read(out, max);
    const double now = clock_.Now();
    if (n > 0) log_.Add(false, std::string_view(out, static_cast<std::size_t>(n)), now);
    log_.Flush(now);
    return n;
  }
  void Close() override {
    log_.Flush(clock_.Now(), true);
    inner().Close();
  }

 private:
  sim::Transcript& log_;
  core::Clock& clock_;
  ax25::HeardParser parser_;
};

}  // namespace

core::ChannelFactory WithTranscript(core::ChannelFactory inner, sim::Transcript& log,
                                    core::Clock& clock) {
  return [inner = std::move(inner), &log, &clock](
             const core::PortSettings& port, std::string& error) -> std::unique_ptr<core::ByteChannel> {
    auto channel = inner(port, error);
    if (!channel) return nullptr;
    return std::make_unique<TranscriptChannel>(std::move(channel), log, clock);
  };
}
