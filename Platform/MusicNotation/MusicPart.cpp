#include "Platform/MusicNotation/MusicPart.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace ns {

namespace {

bool earlier(const MusicNote& a, const MusicNote& b) { return a.timeTag() < b.timeTag(); }

}  // namespace

void MusicPart::sortNotes() {
  if (inOrder_) return;  // scores are mostly read in time order already
  inOrder_ = true;
  const std::size_t n = notes_.size();
  std::vector<MusicNote> all;
  all.reserve(n);
  for (std::size_t i = 0; i < n; ++i) all.push_back(std::move(notes_[i]));
  std::stable_sort(all.begin(), all.end(), earlier);
  for (std::size_t i = 0; i < n; ++i) notes_[i] = std::move(all[i]);
}

void MusicPart::combineNotes() {
  std::unordered_map<int, std::deque<std::size_t>> open;  // noteOns waiting, by tag
  std::vector<bool> ended;                                // noteOffs taken, once one is
  for (std::size_t i = 0; i < notes_.size(); ++i) {
    MusicNote& note = notes_[i];
    if (note.noteType() == MusicNote::noteOn) {
      open[note.noteTag()].push_back(i);
      continue;
    }
    if (note.noteType() != MusicNote::noteOff) continue;
    const auto waiting = open.find(note.noteTag());
    if (waiting == open.end()) continue;
    auto& ons = waiting->second;
    // An off earlier than a noteOn (in a part not sorted) ends none of them.
    const auto on = std::find_if(ons.begin(), ons.end(), [&](std::size_t o) {
      return !(note.timeTag() < notes_[o].timeTag());
    });
    if (on == ons.end()) continue;
    MusicNote& begun = notes_[*on];
    begun.setNoteType(MusicNote::noteDur);
    begun.setDuration(note.timeTag() - begun.timeTag());
    if (ended.empty()) ended.assign(notes_.size(), false);
    ended[i] = true;
    ons.erase(on);
  }
  if (ended.empty()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < notes_.size(); ++i)
    if (!ended[i]) notes_[kept++] = std::move(notes_[i]);
  notes_.shrink(kept);
}

}  // namespace ns
