#include "Platform/MusicSequence/MusicTrack.h"

#include <algorithm>

namespace ns {

void MusicTrack::add(MusicEvent event) {
  // Files deliver their events in time order, so this is almost always an append.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.timeStamp,
                             [](double t, const MusicEvent& e) { return t < e.timeStamp; });
  events_.insert(at, std::move(event));
}

}  // namespace ns
