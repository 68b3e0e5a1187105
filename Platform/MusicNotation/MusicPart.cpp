#include "Platform/MusicNotation/MusicPart.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ns {

namespace {

bool earlier(const MusicNote& a, const MusicNote& b) { return a.timeTag() < b.timeTag(); }

}  // namespace

void MusicPart::sortNotes() {
  if (inOrder_) return;  // scores are mostly read in time order already
  inOrder_ = true;
  notes_.stableSort(earlier);
  endsKnown_ = false;
}

std::vector<MusicPart::End> MusicPart::endsOfNotes() const {
  std::vector<End> ends;
  for (std::size_t i = 0; i < notes_.size(); ++i)
    if (const auto end = endOf(notes_[i].noteType(), notes_[i].noteTag(), notes_[i].timeTag(), i))
      ends.push_back(*end);
  return ends;
}

void MusicPart::combineNotes() {
  if (!endsKnown_) {
    ends_ = endsOfNotes();
    endsKnown_ = true;
  }
  assert(ends_ == endsOfNotes());
  if (std::none_of(ends_.begin(), ends_.end(), [](const End& e) { return !e.on; })) return;
  // The ends by tag, each tag's in their order: tags are matched one after
  // the other, with no table of waiting notes per tag.
  struct ByTag {
    int tag;
    std::uint32_t end;
    bool operator<(const ByTag& o) const { return tag != o.tag ? tag < o.tag : end < o.end; }
  };
  std::vector<ByTag> byTag(ends_.size());
  for (std::size_t e = 0; e < ends_.size(); ++e)
    byTag[e] = {ends_[e].tag, static_cast<std::uint32_t>(e)};
  std::sort(byTag.begin(), byTag.end());
  std::vector<std::uint32_t> waiting;  // the tag's noteOns not yet ended
  bool any = false;
  for (std::size_t k = 0; k < byTag.size(); ++k) {
    if (k > 0 && byTag[k].tag != byTag[k - 1].tag) waiting.clear();
    End& end = ends_[byTag[k].end];
    if (end.on) {
      waiting.push_back(byTag[k].end);
      continue;
    }
    // An off earlier than a noteOn (in a part not sorted) ends none of them.
    const auto on = std::find_if(waiting.begin(), waiting.end(),
                                 [&](std::uint32_t o) { return !(end.time < ends_[o].time); });
    if (on == waiting.end()) continue;
    End& begin = ends_[*on];
    MusicNote& begun = notes_[begin.index];
    begun.setNoteType(MusicNote::noteDur);
    begun.setDuration(end.time - begin.time);
    begin.joined = end.joined = any = true;
    waiting.erase(on);
  }
  if (any) dropJoinedNoteOffs();
}

void MusicPart::dropJoinedNoteOffs() {
  // The ends left keep their order; each moves up by the noteOffs dropped
  // before it.
  std::vector<std::uint32_t> dropped;
  std::size_t left = 0;
  for (const End& end : ends_) {
    if (!end.joined) {
      ends_[left] = end;
      ends_[left++].index -= static_cast<std::uint32_t>(dropped.size());
    } else if (!end.on) {
      dropped.push_back(end.index);
    }
  }
  notes_.erase(dropped);
  ends_.resize(left);
}

}  // namespace ns
