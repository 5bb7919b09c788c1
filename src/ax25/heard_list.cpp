/*
 * Keeps a short list of stations in order of last hearing: each frame yields its source and the
 * digipeater whose transmission was received, and each is moved to the front.
 */
#include "ax25/heard_list.h"

#include <algorithm>

namespace ax25 {

void HeardList::Note(const Address& call, bool via, double now) {
  const auto it = std::find_if(stations_.begin(), stations_.end(),
                               [&](const HeardStation& s) { return s.call == call; });
  // Erasing first keeps one entry per station, and hearing a known one again pushes nobody off the
  // end.
  if (it != stations_.end()) stations_.erase(it);
  Address plain = call;
  plain.flag = false;
  stations_.insert(stations_.begin(), {plain, now, via});
  if (stations_.size() > kSize) stations_.pop_back();
}

void HeardList::Heard(const Frame& frame, const Address& me, double now) {
  const Address* last_digi = nullptr;
  for (const Address& d : frame.digis)
    if (d.flag) last_digi = &d;
  if (!(frame.src == me)) Note(frame.src, last_digi != nullptr, now);
  if (last_digi && !(*last_digi == me)) Note(*last_digi, false, now);
}

}  // namespace ax25
