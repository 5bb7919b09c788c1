// The simulated station as a TNC channel of the program. It runs no thread:
// every Read and Write first catches the world up to the clock, so what the
// station sent while the program was busy or paused waits to be read, as the
// bytes of a real TNC wait in the serial port's buffer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/byte_channel.h"
#include "core/clock.h"
#include "sim/world/world.h"

namespace sim {

// The world file looked for (in any case) in the current directory.
inline constexpr const char* kWorldFileName = "skydrift.sim";

class SimChannel final : public core::ByteChannel {
 public:
  SimChannel(core::Clock& clock, std::unique_ptr<World> world)
      : clock_(clock), world_(std::move(world)) {}

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override { closed_ = true; }

  World& world() { return *world_; }

 private:
  core::Clock& clock_;
  std::unique_ptr<World> world_;
  bool closed_ = false;
};

// A channel to `config` at the clock's present time; null and `error` when
// the world cannot be built.
std::unique_ptr<SimChannel> MakeSimChannel(core::Clock& clock, const WorldConfig& config,
                                           std::string& error, const Kinds& kinds = BuiltinKinds());

// The world of skydrift.sim in the current directory, or the built-in world
// when there is none.
bool LoadDefaultWorld(WorldConfig& config, std::string& error);

// The device "SIM:".
std::unique_ptr<core::ByteChannel> OpenSimChannel(core::Clock& clock, std::string& error);

}  // namespace sim
