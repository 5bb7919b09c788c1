// The radio channel of the KISS world: one frequency shared by every station
// (one transmitter at a time, unless set to full duplex), a bit rate, a key-up
// time before each transmission, a delay after it, and faults: frames lost
// outright and bits that flip on the way, which the receiving modem's FCS
// check turns into frames lost as well. Everything happens on the world's
// agenda, so it runs in virtual time as in real time.
#pragma once

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ax25/data_link.h"
#include "sim/air/station.h"

namespace sim {

struct KissAirSettings {
  double bit_rate = 1200;  // bits a second on the air
  double txdelay = 0.1;    // seconds of key-up before a transmission
  double delay = 0.02;     // seconds from the end of a frame to its arrival (modem, propagation)
  double loss = 0;         // chance that a frame is not heard at all
  double corrupt = 0;      // chance that a frame arrives with a bit flipped (and fails its FCS)
  unsigned seed = 1;       // of loss and corruption, so a run can be repeated
  bool full_duplex = false;
  // The simulated stations' own link settings.
  int maxframe = 7;
  int emaxframe = 32;  // the window of a modulo-128 link
  // 2.2 takes a caller's SABME (and calls with it), as Direwolf does; a 2.0
  // station answers SABME with DM.
  ax25::Version version = ax25::Version::k22;
  int paclen = 256;
  double frack = 3;
  int retry = 10;
  double resptime = 0.3;
};

struct KissAirCounts {
  std::size_t sent = 0;       // frames transmitted
  std::size_t lost = 0;       // not heard
  std::size_t corrupted = 0;  // heard with a bad FCS and dropped by the modem
  double busy = 0;            // seconds the air carried a signal
  std::size_t keyups = 0;     // transmissions (each keyed up for TXDELAY)
};

class KissAir {
 public:
  // `heard` gets every frame that arrives intact, with the number of the
  // transmitter that sent it.
  using Listener = std::function<void(int from, const std::string& frame)>;

  KissAir(Scheduler& scheduler, const KissAirSettings& settings);

  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Transmitter `from` sends `frame` (an AX.25 frame without FCS) as soon as
  // the channel is free; a transmitter's frames follow one another in order.
  void Transmit(int from, const std::string& frame);
  // Seconds a frame of `bytes` occupies the air, key-up excluded.
  double FrameTime(std::size_t bytes) const;

  const KissAirSettings& settings() const { return s_; }
  const KissAirCounts& counts() const { return counts_; }

 private:
  Scheduler& scheduler_;
  KissAirSettings s_;
  std::mt19937 rng_;
  std::vector<Listener> listeners_;
  double free_at_ = 0;               // the shared channel
  std::vector<double> sender_free_;  // each transmitter, for full duplex and key-up
  KissAirCounts counts_;
};

// The FCS of an AX.25 frame (CRC-16 as in X.25).
unsigned Fcs(const std::string& frame);

}  // namespace sim
