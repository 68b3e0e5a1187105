#include "Application/MSScoreReader.h"

#include <optional>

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
  return makePredFromMusicSequenceWithName(sequence, name);
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicSequenceWithName(
    const ns::MusicSequence& sequence, const char* /*name*/) {
  const std::size_t count = sequence.trackCount();
  ns::Ref<CompoundPredicate> score = makeList(shared().score);
  score->addValue(makePredFromMusicTrackWithName(sequence.tempoTrack(), "Score Info"));
  for (std::size_t i = 0; i < count; ++i) {
    const ns::MusicTrack* track = sequence.track(i);
    if (!track) {
      ns::log::error(ns::format("Cannot get track %zu.", i));
      return nullptr;
    }
    score->addValue(makePredFromMusicTrackWithName(*track, ns::format("Part %zu", i + 1).c_str()));
  }
  return score;
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicTrackWithName(
    const ns::MusicTrack& track, const char* name) {
  ns::Ref<CompoundPredicate> list = makeList(nullptr);
  list->setNameString(name ? name : "Part");
  list->reserveValues(track.size());
  ns::MusicEventIterator it(track);
  for (bool more = it.hasCurrentEvent(); more; it.nextEvent()) {
    list->addValue(makePredFromEventWithName(it, nullptr));
    more = it.hasNextEvent();
  }
  return list;
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromEventWithName(
    const ns::MusicEventIterator& iterator, const char* name) {
  const Models& m = models();
  const ns::MusicEvent& event = iterator.eventInfo();
  const auto* noteMessage = event.as<ns::MIDINoteMessage>();
  const auto* channelMessage = event.as<ns::MIDIChannelMessage>();
  const auto* meta = event.as<ns::MIDIMetaEvent>();
  const auto* tempo = event.as<ns::ExtendedTempoEvent>();

  std::optional<NoteRecord> note;
  if (noteMessage)
    note = NoteRecord{noteMessage->note, noteMessage->velocity, noteMessage->releaseVelocity,
                      noteMessage->duration};
  else if (channelMessage)
    note = noteRecordOf(*channelMessage);
  const std::int64_t tag = noteMessage ? noteTag : (channelMessage || meta) ? mutedTag : 0;
  const bool isTempo = meta && meta->metaEventType == MidiMetaText::tempoType;

  ns::Ref<CompoundPredicate> pred =
      CompoundPredicate::like(tag == mutedTag  ? (isTempo ? *m.tempo : *m.muted)
                              : tag == noteTag ? *m.note
                                               : *m.event);
  if (name) pred->setNameString(name);
  const bool velocity = note && note->velocity != 0;
  const bool duration = note && note->duration != 0;  // NaN counts as not 0
  const bool release = note && note->releaseVelocity != 0;
  pred->reserveValues(1 + (note ? 1 : 0) + velocity + duration + release + (noteMessage ? 1 : 0) +
                      (tempo ? 1 : 0) + (meta ? 1 : 0));
  addValue(*pred, m.onsetOf(tag), reals_.numberFor(event.timeStamp / beatDivident, onsets_));
  if (note) {
    addValue(*pred, *m.key, ScoreTreeModels::integer(note->key));
    if (velocity) addValue(*pred, *m.velocity, ScoreTreeModels::decimal(note->velocity));
    if (duration)
      addValue(*pred, *m.duration, reals_.numberFor(note->duration / beatDivident, durations_));
    if (release)
      addValue(*pred, *m.release,
               note->velocity != 0
                   ? reals_.numberFor(note->releaseVelocity - note->velocity, releases_)
                   : static_cast<ns::Object*>(ScoreTreeModels::decimal(note->releaseVelocity)));
  }
  if (noteMessage) addValue(*pred, *m.channel, ScoreTreeModels::integer(noteMessage->channel + 1));
  if (tempo) addValue(*pred, *m.bpm, reals_.numberFor(tempo->bpm, tempi_));
  if (meta) {
    const MidiMetaText text = MidiMetaText::of(meta->metaEventType, meta->data);
    auto value =
        ns::Ref<SimplePredicate>(static_cast<SimplePredicate*>(myValueForm->makePredicate().get()));
    value->setName0(ns::String::with(text.name));
    value->setTag(meta->metaEventType);
    // Every data byte, zero bytes too: the text is the bytes decoded.
    value->setValueAtTo(0, ns::String::with(text.text));
    pred->addValue(value);
  }
  return pred;
}

ns::Ref<CompoundPredicate> MSScoreReader::makeList(const ns::String* name) const {
  // The list form makes compound predicates only.
  ns::Ref<CompoundPredicate> list = ns::Ref<CompoundPredicate>(
      static_cast<CompoundPredicate*>(myListForm->makePredicate().get()));
  if (name) list->setName0(name);
  return list;
}

void MSScoreReader::addValue(CompoundPredicate& list, const SimplePredicate& model,
                             ns::Object* value) {
  // Values are immutable, so the predicate takes a share of this one; the
  // value form permits every value.
  ns::Ref<SimplePredicate> predicate = SimplePredicate::like(model, value);
  // Fresh children: appending without the duplicate scan gives the order of
  // insertion at each child's index.
  list.addValue(predicate);
}
