#pragma once
// Turns a score of the music-notation framework into the predicate tree the
// MIDI importer makes, in units of four of the score's beats:
//
//   "Score" (or the score's own name)
//     "Score Info"           the score's info note
//     "Part 1", "Part 2"...  one list per part, named by the part when it has
//                            a name: "Part Info", then its notes in time
//                            order, noteOn and noteOff pairs joined
//
// A note becomes "Note", "Note ON", "Note OFF", "Note Update" or "Muted" by
// its type ("Tempo" when it holds a tempo) with "E" (time / 4, tagged with
// the type), "H" (key 0-127, 18), "L" (velocity as text, 16), "D" (duration
// / 4, 257), "C" (release minus attack velocity, 17), "Frequency [Hz]" (29),
// "Amplitude [dB]" (30), then one value for each MIDI parameter it holds
// (docs/score-files.md). Pitch bends move "H". Converting a part sorts and
// joins its notes in place; nothing else of the score changes. Numbers are
// finite: a value that is none gives no predicate.
//
// The reader holds a share of the shared list and value forms for as long as
// it lives; the form manager it is given is not kept.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Application/RealNumberTable.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/String.h"

class CompoundPredicate;
class SimplePredicate;

namespace ns {
class MusicNote;
class MusicPart;
class MusicScore;
}  // namespace ns

class ScoreFileReader : public ns::Object {
  NS_CLASS(ScoreFileReader)
 public:
  ScoreFileReader();

  // The outlet a window layout sets: an object that answers globalFormManager.
  void setOwner(ns::Object* object) { owner = object; }
  // Hands the owner's form manager to setFormManager.
  void awakeFromNib();
  void setFormManager(ns::Object* manager);

  ns::Ref<CompoundPredicate> makePredFromScoreWithName(ns::MusicScore& score, const char* name);
  ns::Ref<CompoundPredicate> makePredFromPartWithName(ns::MusicPart& part, const char* name);
  // A note that is none gives a list named by the name ("Event" without one).
  ns::Ref<CompoundPredicate> makePredFromNoteWithName(const ns::MusicNote* note, const char* name);

 private:
  // A list named by its own name, else the name given, else the fallback,
  // holding its info note's predicate, with room for more children.
  ns::Ref<CompoundPredicate> listWithInfo(const ns::String* fallback, const std::string& own,
                                          const char* name, std::size_t more,
                                          const ns::MusicNote& info, const char* infoName);
  // Sorts and joins a part's notes.
  static void prepare(ns::MusicPart& part);
  // The list of a prepared part; the onsets' numbers are taken from the
  // reals' slots when given (one for each note), else looked up.
  ns::Ref<CompoundPredicate> makePart(const ns::MusicPart& part, const char* name,
                                      const std::uint32_t* onsetSlots);
  // The shared numbers of a note's onset (a reference of its own) and
  // duration; null where it has none.
  struct Values {
    ns::Ref<ns::Number> onset;
    ns::Number* duration = nullptr;
  };
  ns::Number* durationOf(const ns::MusicNote& note);
  // The predicate of a note of those numbers, which it takes.
  ns::Ref<CompoundPredicate> makeNote(const ns::MusicNote* note, const char* name, Values&& values);
  // Turns "H" by each pitch bend of the note, or appends "Pitch Bend".
  void bend(CompoundPredicate& pred, SimplePredicate* key, const ns::MusicNote& note,
            std::int32_t value, std::int64_t tag);

  ns::Weak<ns::Object> owner;
  ns::Ref<CompoundForm> myListForm;
  ns::Ref<SimpleForm> myValueForm;
  RealNumberTable reals_;
  RealNumberTable::Cursor onsets_;
};
