/*
 * Joins a caller and a station through two pipes, one for each direction, and moves from calling
 * to up to closed without going back. Data and disconnects pass through the pipes, so an orderly
 * end arrives behind the data before it; an abort or a failed link clears both pipes at once.
 * Corruption and stray bytes are put in before the station's pipe, while the drop limit counts
 * what comes out of it.
 */
#include "sim/air/radio_link.h"

namespace sim {

RadioLink::RadioLink(Scheduler& scheduler, const RadioSettings& radio, int transmissions,
                     CallerPeer& caller, PathFaults faults)
    : scheduler_(scheduler),
      caller_(caller),
      faults_(std::move(faults)),
      rng_(faults_.seed),
      up_(
          scheduler, radio, transmissions,
          [this](std::string_view bytes) {
            if (station_) station_->OnData(bytes);
          },
          [this] { CallerGone(); }),
      down_(
          scheduler, radio, transmissions, [this](std::string_view bytes) { FromStation(bytes); },
          [this] { StationGone(); }) {
  // Send() takes a remainder by this value, so zero must not get through.
  if (faults_.extra_every < 1) faults_.extra_every = 1;
}

void RadioLink::Open(std::unique_ptr<Station> station, const std::string& from) {
  if (state_ != State::kCalling) return;
  state_ = State::kUp;
  station_ = std::move(station);
  caller_.OnAnswer(CallOutcome::kConnected);
  // The caller may have aborted inside OnAnswer, so the state is checked again before the station
  // is told.
  if (station_ && state_ == State::kUp) station_->OnConnected(*this, from);
}

void RadioLink::Refuse(CallOutcome outcome) {
  if (state_ != State::kCalling) return;
  Close();
  caller_.OnAnswer(outcome);
}

void RadioLink::CallerSend(std::string_view bytes) {
  if (state_ == State::kUp) up_.Send(bytes);
}

void RadioLink::CallerDisconnect() {
  if (state_ == State::kUp) up_.EndAfterPending();
}

void RadioLink::CallerAbort() {
  if (state_ == State::kClosed) return;
  const bool was_up = state_ == State::kUp;
  Close();
  // The station learns of it a moment later, not inside the caller's call.
  if (was_up && station_)
    scheduler_.After(down_.FrameTime(0), [this] { station_->OnDisconnected(); });
}

void RadioLink::Send(std::string_view bytes) {
  if (state_ != State::kUp || bytes.empty()) return;
  std::string out(bytes);
  if (faults_.corrupt > 0) {
    std::uniform_real_distribution<double> chance(0, 1);
    // Zero is left out because XOR with it would leave the byte unchanged.
    std::uniform_int_distribution<int> flip(1, 255);
    for (char& c : out)
      if (chance(rng_) < faults_.corrupt) c = static_cast<char>(c ^ flip(rng_));
  }
  down_.Send(out);
  if (!faults_.extra_bytes.empty() && ++sends_ % faults_.extra_every == 0)
    down_.Send(faults_.extra_bytes);
}

void RadioLink::Disconnect() {
  if (state_ == State::kUp) down_.EndAfterPending();
}

void RadioLink::FromStation(std::string_view bytes) {
  if (state_ != State::kUp) return;
  if (faults_.drop_after >= 0 &&
      delivered_ + static_cast<long>(bytes.size()) >= faults_.drop_after) {
    // With drop_after 1000 and 900 delivered, a 128-byte frame reaches the limit and its first 100
    // bytes still go through.
    const auto keep = static_cast<std::size_t>(faults_.drop_after - delivered_);
    delivered_ = faults_.drop_after;
    if (keep > 0) caller_.OnReceived(bytes.substr(0, keep));
    // The caller may abort while receiving these bytes; it must then get no OnHangUp.
    if (state_ != State::kUp) return;
    Close();
    if (station_) station_->OnDisconnected();
    caller_.OnHangUp(HangUp::kLost);
    return;
  }
  delivered_ += static_cast<long>(bytes.size());
  caller_.OnReceived(bytes);
}

// The station's disconnect has come through to the caller.
void RadioLink::StationGone() {
  if (state_ != State::kUp) return;
  Close();
  caller_.OnHangUp(HangUp::kFarEnd);
}

// The caller's disconnect has reached the station; its acknowledgement takes
// one more frame back.
void RadioLink::CallerGone() {
  if (state_ != State::kUp) return;
  // Closing comes first, so anything the station sends from OnDisconnected is ignored.
  Close();
  if (station_) station_->OnDisconnected();
  scheduler_.After(down_.FrameTime(0), [this] { caller_.OnHangUp(HangUp::kConfirmed); });
}

// station_ is kept, since callers of this still notify it afterwards, in one case from a timer.
void RadioLink::Close() {
  state_ = State::kClosed;
  up_.Clear();
  down_.Clear();
}

}  // namespace sim
