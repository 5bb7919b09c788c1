// The simulated world served over KISS: the same stations (nodes, the BBS,
// echo stations) speaking AX.25 on an air of their own (kiss_air.h), and a
// KISS TNC between that air and the terminal, which gets every frame heard
// as a KISS data frame and sends frames the same way. World stations named
// in a frame's path repeat it as digipeaters. The nodes still reach onwards
// over the world's own radio.
//
// Like the TNC2 world it runs no thread: whoever drives it catches it up to
// the present before passing bytes in or taking them out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/kiss.h"
#include "core/byte_channel.h"
#include "core/clock.h"
#include "sim/kiss/kiss_air.h"
#include "sim/kiss/kiss_station.h"
#include "sim/world/world.h"

namespace sim {

class KissWorld {
 public:
  // The world as it stands at clock value `now`, with the air of
  // `config.kiss`; null and `error` when a station's kind or options are bad.
  static std::unique_ptr<KissWorld> Create(const WorldConfig& config, double now,
                                           std::string& error, const Kinds& kinds = BuiltinKinds());
  ~KissWorld();

  void CatchUp(double now) { world_->CatchUp(now); }
  // KISS bytes from the terminal (after CatchUp).
  void FromTerminal(std::string_view bytes);
  // KISS bytes for the terminal: every frame heard so far.
  std::size_t TakeForTerminal(double now, char* out, std::size_t max);
  double NextEvent() const { return world_->NextEvent(); }
  // Now when bytes wait for the terminal, else negative.
  double NextForTerminal() const { return to_terminal_.empty() ? -1 : world_->scheduler().now(); }

  Scheduler& scheduler() { return world_->scheduler(); }
  const KissAir& air() const { return *air_; }
  // The last value of each parameter frame (TXDELAY, P, SLOTTIME, ...) the
  // terminal sent, by command number.
  const std::map<int, int>& parameters() const { return parameters_; }
  // The AX.25 frames the terminal sent, the first kMaxKept of them.
  const std::vector<std::string>& sent_by_terminal() const { return sent_by_terminal_; }
  // KISS frames from the terminal that were dropped (bad escapes, too long).
  std::size_t dropped() const { return decoder_.dropped(); }

 private:
  explicit KissWorld(std::unique_ptr<World> world, const KissAirSettings& air);
  void Heard(int from, const std::string& frame);

  // Bytes for a terminal that does not read are kept up to this many.
  static constexpr std::size_t kMaxWaiting = 1 << 20;
  static constexpr std::size_t kMaxKept = 10000;

  std::unique_ptr<World> world_;
  std::unique_ptr<KissAir> air_;
  std::vector<std::unique_ptr<KissStation>> stations_;
  std::map<std::string, int> by_call_;  // index into stations_
  ax25::KissDecoder decoder_;
  std::map<int, int> parameters_;
  std::string to_terminal_;
  std::vector<std::string> sent_by_terminal_;
};

// The world as a TNC channel of the program, like SimChannel.
class KissChannel final : public core::ByteChannel {
 public:
  KissChannel(core::Clock& clock, std::unique_ptr<KissWorld> world)
      : clock_(clock), world_(std::move(world)) {}

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override { closed_ = true; }
  // The world's next event: a frame for the terminal may come then.
  double NextInput() const override;

  KissWorld& world() { return *world_; }

 private:
  core::Clock& clock_;
  std::unique_ptr<KissWorld> world_;
  bool closed_ = false;
};

// A channel to `config` over KISS at the clock's present time; null and
// `error` when the world cannot be built.
std::unique_ptr<KissChannel> MakeKissChannel(core::Clock& clock, const WorldConfig& config,
                                             std::string& error,
                                             const Kinds& kinds = BuiltinKinds());

}  // namespace sim
