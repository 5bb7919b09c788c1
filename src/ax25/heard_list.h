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
  double time = 0;   // when last heard
  bool via = false;  // last heard through a digipeater, not directly
};

class HeardList {
 public:
  static constexpr std::size_t kSize = 20;

  // Notes the frame's source (not `me`) and the last digipeater that repeated it.
  void Heard(const Frame& frame, const Address& me, double now);
  const std::vector<HeardStation>& stations() const { return stations_; }

 private:
  void Note(const Address& call, bool via, double now);
  std::vector<HeardStation> stations_;
};

}  // namespace ax25
