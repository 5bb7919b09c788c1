/*
 * Joins the program's byte channel to the simulated world, and builds that channel from a config,
 * a world file or the built-in text. Read and Write bring the world up to the clock before they
 * move bytes; once closed, Write gives false and Read gives -1.
 */
#include "sim/world/sim_channel.h"

#include "core/file_names.h"

namespace sim {

bool SimChannel::Write(std::string_view bytes) {
  if (closed_) return false;
  world_->CatchUp(clock_.Now());
  world_->FromTerminal(bytes);
  return true;
}

long SimChannel::Read(char* out, std::size_t max) {
  if (closed_) return -1;
  const double now = clock_.Now();
  world_->CatchUp(now);
  return static_cast<long>(world_->TakeForTerminal(now, out, max));
}

std::unique_ptr<SimChannel> MakeSimChannel(core::Clock& clock, const WorldConfig& config,
                                           std::string& error, const Kinds& kinds) {
  auto world = World::Create(config, clock.Now(), error, kinds);
  if (!world) return nullptr;
  return std::make_unique<SimChannel>(clock, std::move(world));
}

bool LoadDefaultWorld(WorldConfig& config, std::string& error) {
  // ParseWorld adds to what `config` already holds, so stations left from an earlier load could be
  // refused as duplicates.
  config = WorldConfig{};
  // A file that is found but fails to load is an error; the built-in world does not step in for
  // it.
  if (const auto file = core::FindFile(kWorldFileName))
    return LoadWorldFile(file->string(), config, error);
  return ParseWorld(BuiltinWorldText(), config, error);
}

std::unique_ptr<core::ByteChannel> OpenSimChannel(core::Clock& clock, std::string& error) {
  WorldConfig config;
  if (!LoadDefaultWorld(config, error)) return nullptr;
  return MakeSimChannel(clock, config, error);
}

}  // namespace sim
