/*
 * Takes a station's old entry out and puts a new one at the front, which keeps the list newest
 * first with one entry a callsign. The source is noted before the digipeater, so the digipeater
 * ends up ahead of it.
 */
#include "ax25/heard_list.h"

#include <algorithm>

namespace ax25 {

void HeardList::Note(const Address& call, std::vector<Address> path, double now) {
  const auto it = std::find_if(stations_.begin(), stations_.end(),
                               [&](const HeardStation& s) { return s.call == call; });
  // Carried over, since the old entry is erased.
  long frames = 0;
  if (it != stations_.end()) {
    frames = it->frames;
    stations_.erase(it);
  }
  Address plain = call;
  plain.flag = false;
  for (Address& d : path) d.flag = false;
  stations_.insert(stations_.begin(), {plain, now, std::move(path), frames + 1});
  if (stations_.size() > kSize) stations_.pop_back();
}

void HeardList::Heard(const Frame& frame, const Address& me, double now) {
  std::vector<Address> path;
  for (const Address& d : frame.digis)
    if (d.flag) path.push_back(d);
  if (!(frame.src == me)) Note(frame.src, path, now);
  if (!path.empty() && !(path.back() == me)) Note(path.back(), {}, now);
}

}  // namespace ax25
