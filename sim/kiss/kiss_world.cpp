/*
 * Joins the terminal's KISS byte stream to the air and routes the frames heard there. Data frames
 * from the terminal go out on transmitter 0. Heard queues what others sent for the terminal, then
 * either has the next digipeater on the path repeat the frame or gives it to the addressed
 * station. A repeat is a new transmission, so a frame covers its path one hop at a time.
 * KissChannel catches the world up before each read and write, so bytes enter and leave at the
 * present time.
 */
#include "sim/kiss/kiss_world.h"

#include <algorithm>
#include <cstring>

#include "ax25/frame.h"

namespace sim {
namespace {

constexpr int kTerminal = 0;  // the transmitter of the terminal's TNC

}  // namespace

KissWorld::KissWorld(std::unique_ptr<World> world, const KissAirSettings& air)
    : world_(std::move(world)), air_(std::make_unique<KissAir>(world_->scheduler(), air)) {}

KissWorld::~KissWorld() {
  // The stations go before the agenda they have timers on.
  stations_.clear();
}

std::unique_ptr<KissWorld> KissWorld::Create(const WorldConfig& config, double now,
                                             std::string& error, const Kinds& kinds) {
  auto world = World::Create(config, now, error, kinds);
  if (!world) return nullptr;
  std::unique_ptr<KissWorld> k(new KissWorld(std::move(world), config.kiss));
  KissWorld& w = *k;
  w.world_->ForEachStation([&w](const StationConfig& s, const StationFactory& factory) {
    if (s.answer == Answer::kNo || !ax25::ParseAddress(s.call)) return;
    const int transmitter = static_cast<int>(w.stations_.size()) + 1;
    // The size before push_back is the new station's index, and its transmitter is one more
    // because 0 is the terminal's: the first station has index 0 and transmitter 1. Heard relies
    // on that offset.
    w.by_call_[s.call] = static_cast<int>(w.stations_.size());
    w.stations_.push_back(
        std::make_unique<KissStation>(w.scheduler(), *w.air_, transmitter, s, factory));
  });
  // The captured reference outlives this call: the world is on the heap and only the pointer to it
  // moves.
  w.air_->Listen([&w](int from, const std::string& frame) { w.Heard(from, frame); });
  return k;
}

void KissWorld::FromTerminal(std::string_view bytes) {
  std::vector<ax25::KissReceived> frames;
  decoder_.Feed(bytes, frames);
  for (const auto& f : frames) {
    if (f.port != 0) continue;
    if (f.command == static_cast<int>(ax25::KissCommand::kData)) {
      if (f.payload.empty()) continue;
      if (sent_by_terminal_.size() < kMaxKept) sent_by_terminal_.push_back(f.payload);
      air_->Transmit(kTerminal, f.payload);
    } else if (f.command != 0x0F && !f.payload.empty()) {
      // Only the first byte counts; the cast keeps values above 127 from turning negative.
      parameters_[f.command] = static_cast<unsigned char>(f.payload[0]);
    }
  }
}

std::size_t KissWorld::TakeForTerminal(double, char* out, std::size_t max) {
  const std::size_t n = std::min(max, to_terminal_.size());
  std::memcpy(out, to_terminal_.data(), n);
  to_terminal_.erase(0, n);
  return n;
}

void KissWorld::Heard(int from, const std::string& bytes) {
  // The limit is tested before a frame is added, so a frame is queued whole or not at all, and the
  // queue may pass the limit by one frame.
  if (from != kTerminal && to_terminal_.size() < kMaxWaiting) to_terminal_ += ax25::KissData(bytes);
  // Only the addresses matter here: the control field of a link that runs
  // modulo 128 does not read modulo 8, and the frame goes on as it is.
  ax25::Frame f;
  const ax25::ParseResult parsed = ax25::ParseFrame(bytes, f);
  if (parsed == ax25::ParseResult::kTruncated || parsed == ax25::ParseResult::kBadAddress) return;
  for (std::size_t i = 0; i < f.digis.size(); ++i) {
    if (f.digis[i].flag) continue;
    // The next digipeater on the path repeats it, if it is on the air, with
    // its has-been-repeated bit set.
    const auto digi = by_call_.find(f.digis[i].Text());
    if (digi == by_call_.end()) return;
    std::string repeated = bytes;
    // Addresses take 7 bytes each, destination and source first, and the bit is the top one of the
    // last byte. For the second digipeater i is 1, so the byte is (2 + 1) * 7 + 6 = 27.
    repeated[(2 + i) * 7 + 6] = static_cast<char>(repeated[(2 + i) * 7 + 6] | 0x80);
    air_->Transmit(digi->second + 1, repeated);
    return;
  }
  const auto to = by_call_.find(f.dest.Text());
  // A station is not given a frame that its own transmitter sent.
  if (to != by_call_.end() && to->second + 1 != from) stations_[to->second]->Receive(bytes, f.src);
}

bool KissChannel::Write(std::string_view bytes) {
  if (closed_) return false;
  world_->CatchUp(clock_.Now());
  world_->FromTerminal(bytes);
  return true;
}

long KissChannel::Read(char* out, std::size_t max) {
  if (closed_) return -1;
  const double now = clock_.Now();
  world_->CatchUp(now);
  return static_cast<long>(world_->TakeForTerminal(now, out, max));
}

double KissChannel::NextInput() const {
  if (closed_) return kNoInput;
  if (world_->NextForTerminal() >= 0) return clock_.Now();
  const double next = world_->NextEvent();
  return next < 0 ? kNoInput : next;
}

std::unique_ptr<KissChannel> MakeKissChannel(core::Clock& clock, const WorldConfig& config,
                                             std::string& error, const Kinds& kinds) {
  auto world = KissWorld::Create(config, clock.Now(), error, kinds);
  if (!world) return nullptr;
  return std::make_unique<KissChannel>(clock, std::move(world));
}

}  // namespace sim
