#pragma once
// A part of a score: its notes, an info note (what the file says of the part
// as a whole, such as its instrument and channel) and its name.

#include <cstddef>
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
    notes_.emplaceBack(MusicNote::mute, 0) = std::move(note);
  }
  // A note added at the end, which stays where it is while notes are added.
  // Its time stays the one given.
  MusicNote& newNote(int type, double time) {
    keepOrder(time);
    return notes_.emplaceBack(type, time);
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

  std::string name_;
  MusicNote info_;
  NoteBlocks notes_;
  bool inOrder_ = true;  // known to be sorted by time
};

}  // namespace ns
