#pragma once
// Turns the bytes of a standard MIDI file into one predicate tree:
//
//   "Score"
//     "Score Info"         the tempo track's events
//     "Part 1", "Part 2"   one list per track, its events in order
//
// Every event is a list predicate named by its kind ("Note", "Muted",
// "Tempo", "Event") whose value predicates come in this order when present:
// "E" (onset in beats), "H" (key), "L" (velocity, as text), "D" (duration in
// beats), "C" (release minus attack velocity), then "Midi Channel", "BPM" or
// the meta event's value. Each value predicate carries a tag: the parameter
// numbers 16 velocity, 17 release velocity, 18 key, 143 channel, 148 tempo,
// the note types 257 (note) and 261 (muted) on "E" and "D", the meta type on
// a meta value.
//
// A reader serves one import; the trees it makes belong to the caller. Names
// and small values (keys, channels, velocity texts) are immutable objects
// that every tree shares, the predicates of one kind share their name, form
// and tag, and equal onsets, durations and other real values of one reader
// share one number: values are replaced, never changed, so sharing them
// changes no answer.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Application/RealNumberTable.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/String.h"
#include "Platform/MusicSequence/MusicEventIterator.h"
#include "Platform/MusicSequence/MusicSequence.h"

class CompoundForm;
class CompoundPredicate;
class SimpleForm;
class SimplePredicate;

class MSScoreReader {
 public:
  MSScoreReader();
  ~MSScoreReader();
  MSScoreReader(const MSScoreReader&) = delete;
  MSScoreReader& operator=(const MSScoreReader&) = delete;

  // Onsets and durations in beats are divided by it (1.0 at first).
  void setBeatDivident(double divident) { beatDivident = divident; }
  // A file of more events is refused (the sequence's default at first).
  void setEventLimit(std::size_t limit) { eventLimit_ = limit; }

  // The score of the file. A file that cannot be read logs "Cannot load SMF
  // data into music sequence." and raises the reader's ns::Exception
  // (ParseErrorException), whose reason says what is wrong and at which
  // byte offset, for the caller to show.
  ns::Ref<CompoundPredicate> makePredFromMusicSequenceDataWithName(
      std::span<const std::uint8_t> bytes, const char* name);
  // The score of a sequence (always named "Score"; the name is not used), or
  // null when a track cannot be had.
  ns::Ref<CompoundPredicate> makePredFromMusicSequenceWithName(const ns::MusicSequence& sequence,
                                                               const char* name);
  // The list of a track's events, named by the name, "Part" without one.
  ns::Ref<CompoundPredicate> makePredFromMusicTrackWithName(const ns::MusicTrack& track,
                                                            const char* name);
  // The predicate of the event the iterator stands on; a name given
  // replaces the name of the event's kind.
  ns::Ref<CompoundPredicate> makePredFromEventWithName(const ns::MusicEventIterator& iterator,
                                                       const char* name);

 private:
  // The score of the sequence. Given a sequence to empty (the sequence
  // itself, which the caller owns), each track's events are freed once its
  // part is made, while they are still in the caches.
  ns::Ref<CompoundPredicate> makeScore(const ns::MusicSequence& sequence,
                                       ns::MusicSequence* emptying);
  // The list of a track's events; the onsets' numbers are taken from the
  // reals' slots when given, else looked up.
  ns::Ref<CompoundPredicate> makeTrack(const ns::MusicTrack& track, const char* name,
                                       const std::uint32_t* onsetSlots);
  // The shared values of an event's predicate: a reference to the onset's
  // number, a note's duration and release difference, a tempo; null where
  // absent.
  struct EventValues {
    ns::Ref<ns::Object> onset;
    ns::Object* duration = nullptr;
    ns::Object* release = nullptr;
    ns::Object* bpm = nullptr;
  };
  // Sets values to those of the event, of that onset.
  void findValuesOf(const ns::MusicEvent& event, ns::Ref<ns::Object> onset, EventValues& values);
  // The predicate of an event of those values, which it takes.
  ns::Ref<CompoundPredicate> makeEvent(const ns::MusicEvent& event, const char* name,
                                       EventValues&& values);
  // Appends a note's "H", "L", "D" and "C", those it has.
  void addNoteValues(CompoundPredicate& pred, int key, int velocity, const EventValues& values);
  // A list predicate of the list form, named by the name when one is given.
  ns::Ref<CompoundPredicate> makeList(const ns::String* name) const;

  std::int32_t musicSequenceFlags = ns::MusicSequenceLoadDefaults;
  double beatDivident = 1.0;
  std::size_t eventLimit_ = ns::MusicSequence::defaultEventLimit;
  ns::Ref<CompoundForm> myListForm;
  ns::Ref<SimpleForm> myValueForm;
  RealNumberTable reals_;
  // For the kinds of real value that come in order: each repeats in its own.
  RealNumberTable::Cursor onsets_, tempi_;
};
