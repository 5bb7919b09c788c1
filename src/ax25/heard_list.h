// The stations heard, newest first, as a TNC's MHEARD shows them: fed from
// every frame that arrives, whoever it is for.
#pragma once

#include <cstddef>
#include <vector>

#include "ax25/address.h"
#include "ax25/frame.h"

namespace ax25 {

struct HeardStation {
  Address call;
  double time = 0;            // when last heard
  std::vector<Address> path;  // the digipeaters its last frame came through; none: directly
  long frames = 0;            // heard in all
};

class HeardList {
 public:
  static constexpr std::size_t kSize = 20;

  // Notes the frame's source (not `me`), with the digipeaters that repeated
  // it, and the last of them, which was heard directly.
  void Heard(const Frame& frame, const Address& me, double now);
  const std::vector<HeardStation>& stations() const { return stations_; }

 private:
  void Note(const Address& call, std::vector<Address> path, double now);
  std::vector<HeardStation> stations_;
};

}  // namespace ax25
