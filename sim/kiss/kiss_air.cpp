/*
 * Works out when each frame starts and ends on the air and hands it to the listeners at its
 * arrival time. Transmit does not wait: it books future times in free_at_ and sender_free_, so
 * later calls queue behind earlier ones. One seeded generator decides loss and damage, so the same
 * calls in the same order repeat a run.
 */
#include "sim/kiss/kiss_air.h"

#include <algorithm>

namespace sim {

unsigned Fcs(const std::string& frame) {
  unsigned crc = 0xFFFF;
  for (char c : frame) {
    crc ^= static_cast<unsigned char>(c);
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return ~crc & 0xFFFF;
}

KissAir::KissAir(Scheduler& scheduler, const KissAirSettings& settings)
    : scheduler_(scheduler), s_(settings), rng_(settings.seed) {
  s_.bit_rate = std::max(s_.bit_rate, 1.0);
}

// At 1200 bit/s a frame of 146 bytes takes (146 + 4) * 8 / 1200 = 1 second.
double KissAir::FrameTime(std::size_t bytes) const {
  // Opening and closing flag and the FCS; bit stuffing is left out.
  return static_cast<double>(bytes + 4) * 8 / s_.bit_rate;
}

void KissAir::Transmit(int from, const std::string& frame) {
  if (from < 0) return;
  if (sender_free_.size() <= static_cast<std::size_t>(from)) sender_free_.resize(from + 1, 0);
  // Zero means nothing sent yet; keyed tests mine > 0 so that a first frame at time 0 still keys
  // up.
  double& mine = sender_free_[static_cast<std::size_t>(from)];
  const double now = scheduler_.now();
  const double ready = std::max(now, mine);
  // Frames queued while the transmitter is keyed go out in the same
  // transmission; after a pause it keys up again.
  const bool keyed = mine >= now && mine > 0;
  double start = s_.full_duplex ? ready : std::max(ready, free_at_);
  // When a keyed sender's start lies past its own last end, another station has booked the channel
  // in between, so a new key-up is due.
  if (!keyed || start > mine) {
    start += s_.txdelay;
    ++counts_.keyups;
  }
  const double end = start + FrameTime(frame.size());
  counts_.busy += end - start;
  mine = end;
  if (!s_.full_duplex) free_at_ = end;
  ++counts_.sent;

  std::uniform_real_distribution<double> chance(0, 1);
  if (s_.loss > 0 && chance(rng_) < s_.loss) {
    ++counts_.lost;
    return;
  }
  std::string heard = frame;
  const unsigned fcs = Fcs(frame);
  if (s_.corrupt > 0 && chance(rng_) < s_.corrupt && !heard.empty()) {
    std::uniform_int_distribution<std::size_t> bit(0, heard.size() * 8 - 1);
    const std::size_t b = bit(rng_);
    heard[b / 8] = static_cast<char>(heard[b / 8] ^ (1 << (b % 8)));
  }
  scheduler_.After(end + s_.delay - now, [this, from, heard, fcs] {
    if (Fcs(heard) != fcs) {
      ++counts_.corrupted;
      return;
    }
    for (const Listener& l : listeners_) l(from, heard);
  });
}

}  // namespace sim
