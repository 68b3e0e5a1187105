#include "Platform/MusicNotation/MusicPart.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>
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
  const auto ons = static_cast<std::size_t>(
      std::count_if(ends_.begin(), ends_.end(), [](const End& e) { return e.on; }));
  // Nothing to join without both kinds.
  if (ons == 0 || ons == ends_.size()) return;
  // The ends in their order, each noteOn waiting in its tag's list (found
  // by hashing the tag, linked through the ends) until a noteOff takes it:
  // no sort of the ends by tag. Only noteOns enter a tag, so the table
  // stays at most half full.
  constexpr std::uint32_t unused = End::none - 1;  // a place no tag took
  struct Waiting {
    int tag = 0;
    std::uint32_t first = unused, last = End::none;
  };
  const int bits = std::bit_width(2 * ons);
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<Waiting> tags(mask + 1);
  // The tag's entry, or the unused one where it would go.
  const auto entryOf = [&](int tag) -> Waiting& {
    for (std::size_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tag)) *
                          0x9E3779B97F4A7C15ull) >>
                         (64 - bits);
         ; h = (h + 1) & mask) {
      Waiting& w = tags[h];
      if (w.first == unused || w.tag == tag) return w;
    }
  };
  bool any = false;
  for (std::uint32_t e = 0; e < ends_.size(); ++e) {
    End& end = ends_[e];
    Waiting& waiting = entryOf(end.tag);
    if (waiting.first == unused) {
      // A noteOff of a tag no noteOn had ends nothing.
      if (!end.on) continue;
      waiting = {end.tag, End::none};
    }
    if (end.on) {
      (waiting.last == End::none ? waiting.first : ends_[waiting.last].link) = e;
      waiting.last = e;
      end.link = End::none;
      continue;
    }
    // An off earlier than a noteOn (in a part not sorted) ends none of them.
    std::uint32_t before = End::none, on = waiting.first;
    while (on != End::none && end.time < ends_[on].time) before = std::exchange(on, ends_[on].link);
    if (on == End::none) continue;
    (before == End::none ? waiting.first : ends_[before].link) = ends_[on].link;
    if (waiting.last == on) waiting.last = before;
    ends_[on].link = e;
    ends_[on].joined = end.joined = any = true;
  }
  if (any) joinAndDropNoteOffs();
}

void MusicPart::joinAndDropNoteOffs() {
  // In the ends' order, so that the notes are read and written in theirs.
  // The ends left keep their order; each moves up by the noteOffs dropped
  // before it.
  std::vector<std::uint32_t> dropped;
  std::size_t left = 0;
  for (const End& end : ends_) {
    if (!end.joined) {
      ends_[left] = end;
      ends_[left++].index -= static_cast<std::uint32_t>(dropped.size());
    } else if (end.on) {
      MusicNote& begun = notes_[end.index];
      begun.setNoteType(MusicNote::noteDur);
      begun.setDuration(ends_[end.link].time - end.time);
    } else {
      dropped.push_back(end.index);
    }
  }
  notes_.erase(dropped);
  ends_.resize(left);
}

}  // namespace ns
