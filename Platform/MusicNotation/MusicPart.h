#pragma once
// A part of a score: its notes, an info note (what the file says of the part
// as a whole, such as its instrument and channel) and its name.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/MusicNotation/MusicNote.h"
#include "Platform/MusicNotation/NoteBlocks.h"

namespace ns {

class MusicPart {
 public:
  MusicPart() = default;
  explicit MusicPart(std::string name) : name_(std::move(name)) {}

  // Empty when the part has no name of its own.
  const std::string& objectName() const { return name_; }
  const MusicNote& infoNote() const { return info_; }
  MusicNote& infoNote() { return info_; }

  std::size_t noteCount() const { return notes_.size(); }
  // Only below noteCount.
  const MusicNote& noteAt(std::size_t index) const { return notes_[index]; }
  void addNote(MusicNote note) {
    keepOrder(note.timeTag());
    keepEnd(note.noteType(), note.noteTag(), note.timeTag());
    notes_.emplaceBack(MusicNote::mute, 0) = std::move(note);
  }
  // A note added at the end, which stays where it is while notes are added.
  // Its type, tag and time stay the ones given.
  MusicNote& newNote(int type, double time, int tag) {
    keepOrder(time);
    keepEnd(type, tag, time);
    MusicNote& note = notes_.emplaceBack(type, time);
    note.setNoteTag(tag);
    return note;
  }

  // Orders the notes by time; notes of one time keep their order.
  void sortNotes();
  // Each noteOn and the next noteOff of its tag that is not earlier in time
  // and that no earlier noteOn took become one noteDur at the noteOn's place,
  // with its time, tag and parameters and the time between them as its
  // duration. Every other note stays as it was.
  void combineNotes();

 private:
  // Whether the notes stay in time order with a note of that time added.
  void keepOrder(double time) {
    if (notes_.size() > 0 && time < notes_[notes_.size() - 1].timeTag()) inOrder_ = false;
  }

  // A noteOn or noteOff as it was added, so that joining reads no note it
  // leaves as it is.
  struct End {
    static constexpr std::uint32_t none = ~0u;
    double time;
    int tag;
    std::uint32_t index;
    bool on;
    // While joining: whether joined, and a noteOn's next waiting noteOn of
    // its tag, then the noteOff it is joined to (scratch, not compared).
    bool joined = false;
    std::uint32_t link = none;
    bool operator==(const End& o) const {
      return std::bit_cast<std::uint64_t>(time) == std::bit_cast<std::uint64_t>(o.time) &&
             tag == o.tag && index == o.index && on == o.on && joined == o.joined;
    }
  };
  static_assert(sizeof(End) == 24);
  static std::optional<End> endOf(int type, int tag, double time, std::size_t index) {
    if (type != MusicNote::noteOn && type != MusicNote::noteOff) return std::nullopt;
    return End{time, tag, static_cast<std::uint32_t>(index), type == MusicNote::noteOn};
  }
  void keepEnd(int type, int tag, double time) {
    if (const auto end = endOf(type, tag, time, notes_.size())) ends_.push_back(*end);
  }
  // Makes each joined noteOn a noteDur and drops the noteOffs joined to
  // one, keeping the other notes' order.
  void joinAndDropNoteOffs();
  // The ends found from the notes themselves.
  std::vector<End> endsOfNotes() const;

  std::string name_;
  MusicNote info_;
  NoteBlocks notes_;
  bool inOrder_ = true;    // known to be sorted by time
  std::vector<End> ends_;  // by place; every noteOn and noteOff while endsKnown_
  bool endsKnown_ = true;
};

}  // namespace ns
