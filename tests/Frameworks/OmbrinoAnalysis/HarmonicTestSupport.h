#pragma once
// Helpers shared by the analysis tests.

#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ScriptBlock.h"

// The reason of the ns::Exception the call raises, or "" when it raises none.
inline std::string reasonOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    return e.reason();
  }
  return "";
}

// A script block that answers what the function makes of its arguments.
class RecordingBlock : public ScriptBlock {
 public:
  RecordingBlock(int args, std::function<ns::Ref<ns::Object>(ns::Args)> f)
      : args_(args), f_(std::move(f)) {}
  int numArgs() const override { return args_; }
  ns::Ref<ns::Object> evaluate(ns::Args args) override { return f_(args); }

 private:
  int args_;
  std::function<ns::Ref<ns::Object>(ns::Args)> f_;
};

// An onset-pitch event, with a duration when d >= 0.
inline ns::Ref<MatrixEvent> noteEvent(double e, double h, double d = -1) {
  auto event = ns::make<MatrixEvent>();
  event->initWithSpace(d >= 0 ? 1 | 2 | 8 : 1 | 2);
  event->setDoubleValueAtIndex(e, 0);
  event->setDoubleValueAtIndex(h, 1);
  if (d >= 0) event->setDoubleValueAtIndex(d, 3);
  return event;
}

// A chord of the owner (none: a chord without space) holding the pitches
// at the onset.
inline ns::Ref<Chord> chordOf(ChordSequence* owner, std::initializer_list<double> pitches,
                              double onset = 0) {
  auto c = ns::make<Chord>(owner);
  for (double p : pitches) c->addToneEventPitchesFromMacroNotes(noteEvent(onset, p), false);
  return c;
}

struct ChordNotes {
  double onset;
  std::vector<double> pitches;
};

// A standard sequence with one chord per entry, made from events.
inline ns::Ref<ChordSequence> sequenceOf(const std::vector<ChordNotes>& chords) {
  auto seq = ns::make<ChordSequence>();
  auto events = ns::make<OrderedList>();
  for (const auto& c : chords)
    for (double h : c.pitches) events->addObject(noteEvent(c.onset, h).get());
  seq->generateChordsFromEHList(events.get());
  return seq;
}
