#include "app/transcript_channel.h"

#include <optional>
#include <utility>

#include "ax25/agw.h"
#include "ax25/frame.h"
#include "ax25/monitor.h"
#include "core/agw_address.h"
#include "core/port_settings.h"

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

// A message to or from an AGW server that stands for frames on the air of
// `radio_port`, in the same form: a raw frame as the frame itself, a connect
// ('C', 'v' with its digipeaters), data ('D') and a disconnect ('d') as
// "N0SKY>N0BBS-1 <AGW D>: text". Nothing for the rest (registrations, the
// counts asked for while data is out), which no frame goes with.
std::optional<std::string> DescribeAgw(ax25::HeardParser& parser, int radio_port,
                                       std::string_view bytes) {
  ax25::AgwMessage m;
  if (!ax25::AgwDecode(bytes, m) || m.port != radio_port) return std::nullopt;
  std::string_view data = m.data;
  if (m.kind == 'K') return Describe(parser, data.substr(data.empty() ? 0 : 1));
  if (m.kind != 'C' && m.kind != 'v' && m.kind != 'D' && m.kind != 'd') return std::nullopt;
  std::string text = m.from + '>' + m.to;
  if (m.kind == 'v' && !data.empty()) {
    std::size_t via = static_cast<unsigned char>(data.front());
    data.remove_prefix(1);
    for (; via > 0 && data.size() >= ax25::kAgwCallField; --via) {
      const std::string_view field = data.substr(0, ax25::kAgwCallField);
      text += ',' + std::string(field.substr(0, field.find('\0')));
      data.remove_prefix(ax25::kAgwCallField);
    }
  }
  text += " <AGW ";
  text += m.kind;
  text += '>';
  if (!data.empty()) text += ": " + std::string(data);
  return text;
}

// Everything else the channel tells (its pacing, a TNC inside it) passes on.
class TranscriptChannel final : public core::ChannelWrapper {
 public:
  TranscriptChannel(std::unique_ptr<core::ByteChannel> inner, const core::PortSettings& port,
                    sim::Transcript& log, core::Clock& clock)
      : ChannelWrapper(std::move(inner)), log_(log), clock_(clock) {
    core::AgwAddress agw;
    if (core::IsAgwDevice(port.device) && core::ParseAgwDevice(port.device, agw).empty()) {
      this->inner().SetFrameLog([this, radio = agw.radio_port](bool sent, std::string_view bytes) {
        if (auto text = DescribeAgw(parser_, radio, bytes)) log_.Frame(sent, *text, clock_.Now());
      });
      return;
    }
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
    return std::make_unique<TranscriptChannel>(std::move(channel), port, log, clock);
  };
}
