#include "Platform/MusicNotation/MusicPart.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
  // The noteOns and noteOffs by tag, each tag's in their order: tags are
  // matched one after the other, with no table of waiting notes per tag.
  struct Event {
    int tag;
    std::uint32_t index;
    bool operator<(const Event& o) const { return tag != o.tag ? tag < o.tag : index < o.index; }
  };
  std::vector<Event> events;
  bool offs = false;
  for (std::size_t i = 0; i < notes_.size(); ++i) {
    const int type = notes_[i].noteType();
    if (type != MusicNote::noteOn && type != MusicNote::noteOff) continue;
    offs = offs || type == MusicNote::noteOff;
    events.push_back({notes_[i].noteTag(), static_cast<std::uint32_t>(i)});
  }
  if (!offs) return;
  std::sort(events.begin(), events.end());
  std::vector<bool> ended(notes_.size(), false);  // noteOffs taken
  std::vector<std::uint32_t> waiting;             // the tag's noteOns not yet ended
  bool any = false;
  for (std::size_t e = 0; e < events.size(); ++e) {
    if (e > 0 && events[e].tag != events[e - 1].tag) waiting.clear();
    const std::uint32_t i = events[e].index;
    const MusicNote& note = notes_[i];
    if (note.noteType() == MusicNote::noteOn) {
      waiting.push_back(i);
      continue;
    }
    // An off earlier than a noteOn (in a part not sorted) ends none of them.
    const auto on = std::find_if(waiting.begin(), waiting.end(), [&](std::uint32_t o) {
      return !(note.timeTag() < notes_[o].timeTag());
    });
    if (on == waiting.end()) continue;
    MusicNote& begun = notes_[*on];
    begun.setNoteType(MusicNote::noteDur);
    begun.setDuration(note.timeTag() - begun.timeTag());
    ended[i] = any = true;
    waiting.erase(on);
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < notes_.size(); ++i)
    if (!ended[i]) {
      if (kept != i) notes_[kept] = std::move(notes_[i]);
      ++kept;
    }
  notes_.shrink(kept);
}

}  // namespace ns
