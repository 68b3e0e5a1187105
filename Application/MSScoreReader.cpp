#include "Application/MSScoreReader.h"

#include <optional>
#include <string>
#include <vector>

#include "Application/MidiMetaText.h"
#include "Application/ScoreTreeModels.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace {

// Parameter numbers and note types of the notation framework.
constexpr std::int64_t velocityTag = 16;
constexpr std::int64_t releaseVelocityTag = 17;
constexpr std::int64_t keyNumberTag = 18;
constexpr std::int64_t midiChannelTag = 143;
constexpr std::int64_t tempoTag = 148;
constexpr std::int64_t noteTag = 257;
constexpr std::int64_t mutedTag = 261;

// What an event says of a note: a note message, or a note-on or note-off
// that stayed a channel message.
struct NoteRecord {
  int key = 0;
  int velocity = 0;
  int releaseVelocity = 0;
  double duration = 0;
};

std::optional<NoteRecord> noteRecordOf(const ns::MIDIChannelMessage& m) {
  // By the upper four bits, so that every channel counts.
  switch (m.status & 0xF0) {
    case 0x90:
      return NoteRecord{m.data1, m.data2, 0, 0};
    case 0x80:
      // 64 is the release velocity of devices that have none.
      return NoteRecord{m.data1, 0, m.data2 == 64 ? 0 : m.data2, 0};
    default:
      return std::nullopt;
  }
}

// Inline: the tree asks it of every event.
[[gnu::always_inline]] inline std::optional<NoteRecord> noteOf(const ns::MusicEvent& event) {
  if (const auto* n = event.as<ns::MIDINoteMessage>())
    return NoteRecord{n->note, n->velocity, n->releaseVelocity, n->duration};
  if (const auto* c = event.as<ns::MIDIChannelMessage>()) return noteRecordOf(*c);
  return std::nullopt;
}

// How many events ahead the table's entries are fetched.
constexpr std::size_t lookAhead = 8;

void prefetchForWriting(const void* object) {
  if (object) __builtin_prefetch(object, 1);
}

// The names that every tree shares, made once for the run, so that a note
// costs its own predicates and its onset and duration only.
struct SharedValues {
  ns::Ref<ns::String> score = ns::String::with("Score");
  ns::Ref<ns::String> scoreInfo = ns::String::with("Score Info");
  ns::Ref<ns::String> note = ns::String::with("Note");
  ns::Ref<ns::String> muted = ns::String::with("Muted");
  ns::Ref<ns::String> tempo = ns::String::with("Tempo");
  ns::Ref<ns::String> event = ns::String::with("Event");
  ns::Ref<ns::String> onset = ns::String::with("E");
  ns::Ref<ns::String> key = ns::String::with("H");
  ns::Ref<ns::String> velocity = ns::String::with("L");
  ns::Ref<ns::String> duration = ns::String::with("D");
  ns::Ref<ns::String> release = ns::String::with("C");
  ns::Ref<ns::String> channel = ns::String::with("Midi Channel");
  ns::Ref<ns::String> bpm = ns::String::with("BPM");
};

// A predicate of each kind the importer makes many of, named and tagged:
// the predicates of a tree share its name, form and tag (its heading).
struct Models {
  ns::Ref<CompoundPredicate> note, muted, tempo, event;
  // Onsets by the event's tag: note, muted, other.
  ns::Ref<SimplePredicate> noteOnset, mutedOnset, onset;
  ns::Ref<SimplePredicate> key, velocity, duration, release, channel, bpm;

  explicit Models(const SharedValues& v)
      : note(ScoreTreeModels::list(v.note)),
        muted(ScoreTreeModels::list(v.muted)),
        tempo(ScoreTreeModels::list(v.tempo)),
        event(ScoreTreeModels::list(v.event)),
        noteOnset(ScoreTreeModels::value(v.onset, noteTag)),
        mutedOnset(ScoreTreeModels::value(v.onset, mutedTag)),
        onset(ScoreTreeModels::value(v.onset, 0)),
        key(ScoreTreeModels::value(v.key, keyNumberTag)),
        velocity(ScoreTreeModels::value(v.velocity, velocityTag)),
        duration(ScoreTreeModels::value(v.duration, noteTag)),
        release(ScoreTreeModels::value(v.release, releaseVelocityTag)),
        channel(ScoreTreeModels::value(v.channel, midiChannelTag)),
        bpm(ScoreTreeModels::value(v.bpm, tempoTag)) {}

  const SimplePredicate& onsetOf(std::int64_t tag) const {
    return tag == noteTag ? *noteOnset : tag == mutedTag ? *mutedOnset : *onset;
  }
};

const SharedValues& shared() {
  static const SharedValues* values = new SharedValues();
  return *values;
}

const Models& models() {
  static const Models* made = new Models(shared());
  return *made;
}

}  // namespace

MSScoreReader::MSScoreReader()
    : myListForm(CompoundForm::listForm()), myValueForm(SimpleForm::valueForm()) {}

MSScoreReader::~MSScoreReader() = default;

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicSequenceDataWithName(
    std::span<const std::uint8_t> bytes, const char* name) {
  ns::MusicSequence sequence;
  sequence.setEventLimit(eventLimit_);
  try {
    sequence.loadSMFData(bytes, static_cast<ns::MusicSequenceLoadFlags>(musicSequenceFlags));
  } catch (const ns::Exception&) {
    ns::log::error("Cannot load SMF data into music sequence.");
    throw;
  }
  return makeScore(sequence, &sequence);
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicSequenceWithName(
    const ns::MusicSequence& sequence, const char* /*name*/) {
  return makeScore(sequence, nullptr);
}

ns::Ref<CompoundPredicate> MSScoreReader::makeScore(const ns::MusicSequence& sequence,
                                                    ns::MusicSequence* emptying) {
  const std::size_t count = sequence.trackCount();
  std::vector<const ns::MusicTrack*> tracks{&sequence.tempoTrack()};
  for (std::size_t i = 0; i < count; ++i) {
    tracks.push_back(sequence.track(i));
    if (!tracks.back()) {
      ns::log::error(ns::format("Cannot get track %zu.", i));
      return nullptr;
    }
  }
  // The onsets of every track at once: merged, equal ones are found without
  // a probe of the table for each.
  std::vector<std::uint32_t> onsetSlots;
  {
    std::size_t events = 0;
    for (const ns::MusicTrack* track : tracks) events += track->size();
    std::vector<double> values;
    values.reserve(events);
    for (const ns::MusicTrack* track : tracks)
      for (const ns::MusicEvent& event : track->events())
        values.push_back(event.timeStamp / beatDivident);
    onsetSlots = reals_.merge(values);
  }
  ns::Ref<CompoundPredicate> score = makeList(shared().score);
  const std::uint32_t* slots = onsetSlots.data();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string name = i == 0 ? "Score Info" : ns::format("Part %zu", i);
    score->adoptValue(makeTrack(*tracks[i], name.c_str(), slots));
    slots += tracks[i]->size();
    if (emptying) (i == 0 ? &emptying->tempoTrack() : emptying->track(i - 1))->clear();
  }
  return score;
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicTrackWithName(
    const ns::MusicTrack& track, const char* name) {
  return makeTrack(track, name, nullptr);
}

ns::Ref<CompoundPredicate> MSScoreReader::makeTrack(const ns::MusicTrack& track, const char* name,
                                                    const std::uint32_t* onsetSlots) {
  ns::Ref<CompoundPredicate> list = makeList(nullptr);
  list->setNameString(name ? name : "Part");
  list->reserveValues(track.size());
  const std::span<const ns::MusicEvent> events = track.events();
  const auto findValues = [&](std::size_t i, EventValues& values) {
    const ns::MusicEvent& event = events[i];
    findValuesOf(event,
                 onsetSlots ? ns::Ref<ns::Object>(reals_.takeAtSlot(onsetSlots[i]))
                            : reals_.numberFor(event.timeStamp / beatDivident, onsets_),
                 values);
  };
  // An event's numbers are found while the one before is made, so that
  // fetching them (shared by notes all over the score, out of the caches)
  // overlaps that work. They are found in place, not copied: a copy read
  // wider than it was written waits for every store before it, and the
  // stores to a new tree's cells wait for memory.
  EventValues values[2];
  if (!events.empty()) findValues(0, values[0]);
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Further ahead, the table's entries those numbers are found in.
    if (i + lookAhead < events.size()) {
      if (onsetSlots) reals_.prefetchSlot(onsetSlots[i + lookAhead]);
      if (const auto* note = events[i + lookAhead].as<ns::MIDINoteMessage>())
        reals_.prefetchValue(note->duration / beatDivident);
    }
    EventValues& current = values[i & 1];
    if (i + 1 < events.size()) {
      EventValues& next = values[(i + 1) & 1];
      findValues(i + 1, next);
      // Not the onset: its reference is taken already.
      for (const ns::Object* value : {next.duration, next.release}) prefetchForWriting(value);
    }
    list->adoptValue(makeEvent(events[i], nullptr, std::move(current)));
  }
  return list;
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromEventWithName(
    const ns::MusicEventIterator& iterator, const char* name) {
  const ns::MusicEvent& event = iterator.eventInfo();
  EventValues values;
  findValuesOf(event, reals_.numberFor(event.timeStamp / beatDivident, onsets_), values);
  return makeEvent(event, name, std::move(values));
}

// Inline in the tree's loop, which finds an event's values while it makes
// the one before.
[[gnu::always_inline]] inline void MSScoreReader::findValuesOf(const ns::MusicEvent& event,
                                                               ns::Ref<ns::Object> onset,
                                                               EventValues& values) {
  values.onset = std::move(onset);
  values.duration = values.release = values.bpm = nullptr;
  if (const std::optional<NoteRecord> record = noteOf(event)) {
    if (record->duration != 0)  // NaN counts as not 0
      values.duration = reals_.numberOf(record->duration / beatDivident);
    if (record->releaseVelocity != 0)
      values.release =
          record->velocity != 0
              ? reals_.numberOf(record->releaseVelocity - record->velocity)
              : static_cast<ns::Object*>(ScoreTreeModels::decimal(record->releaseVelocity));
    return;
  }
  if (const auto* tempo = event.as<ns::ExtendedTempoEvent>())
    values.bpm = reals_.numberFor(tempo->bpm, tempi_);
}

ns::Ref<CompoundPredicate> MSScoreReader::makeEvent(const ns::MusicEvent& event, const char* name,
                                                    EventValues&& values) {
  const Models& m = models();
  if (const auto* note = event.as<ns::MIDINoteMessage>()) {
    // Most events: one path with nothing to decide but what a note lacks.
    ns::Ref<CompoundPredicate> pred = CompoundPredicate::like(*m.note);
    if (name) pred->setNameString(name);
    pred->reserveValues(3 + (note->velocity != 0) + (values.duration != nullptr) +
                        (values.release != nullptr));
    pred->adoptValue(SimplePredicate::likeTaking(*m.noteOnset, std::move(values.onset)));
    addNoteValues(*pred, note->note, note->velocity, values);
    ScoreTreeModels::add(*pred, *m.channel, ScoreTreeModels::integer(note->channel + 1));
    return pred;
  }
  const std::optional<NoteRecord> note = noteOf(event);
  const auto* meta = event.as<ns::MIDIMetaEvent>();
  const std::int64_t tag = event.as<ns::MIDIChannelMessage>() || meta ? mutedTag : 0;
  const bool isTempo = meta && meta->metaEventType == MidiMetaText::tempoType;

  ns::Ref<CompoundPredicate> pred =
      CompoundPredicate::like(tag == mutedTag ? (isTempo ? *m.tempo : *m.muted) : *m.event);
  if (name) pred->setNameString(name);
  pred->reserveValues(1 + (note ? 1 + (note->velocity != 0) : 0) + (values.duration ? 1 : 0) +
                      (values.release ? 1 : 0) + (values.bpm ? 1 : 0) + (meta ? 1 : 0));
  pred->adoptValue(SimplePredicate::likeTaking(m.onsetOf(tag), std::move(values.onset)));
  if (note) addNoteValues(*pred, note->key, note->velocity, values);
  if (values.bpm) ScoreTreeModels::add(*pred, *m.bpm, values.bpm);
  if (meta) {
    const MidiMetaText text = MidiMetaText::of(meta->metaEventType, meta->data);
    auto value =
        ns::Ref<SimplePredicate>(static_cast<SimplePredicate*>(myValueForm->makePredicate().get()));
    value->setName0(ns::String::with(text.name));
    value->setTag(meta->metaEventType);
    // Every data byte, zero bytes too: the text is the bytes decoded.
    value->setValueAtTo(0, ns::String::with(text.text));
    pred->adoptValue(std::move(value));
  }
  return pred;
}

[[gnu::always_inline]] inline void MSScoreReader::addNoteValues(CompoundPredicate& pred, int key,
                                                                int velocity,
                                                                const EventValues& values) {
  const Models& m = models();
  ScoreTreeModels::add(pred, *m.key, ScoreTreeModels::integer(key));
  if (velocity != 0) ScoreTreeModels::add(pred, *m.velocity, ScoreTreeModels::decimal(velocity));
  if (values.duration) ScoreTreeModels::add(pred, *m.duration, values.duration);
  if (values.release) ScoreTreeModels::add(pred, *m.release, values.release);
}

ns::Ref<CompoundPredicate> MSScoreReader::makeList(const ns::String* name) const {
  // The list form makes compound predicates only.
  ns::Ref<CompoundPredicate> list = ns::Ref<CompoundPredicate>(
      static_cast<CompoundPredicate*>(myListForm->makePredicate().get()));
  if (name) list->setName0(name);
  return list;
}
