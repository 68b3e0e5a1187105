#include "Application/MSScoreReader.h"

#include <optional>

#include "Application/MidiMetaText.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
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

ns::Ref<ns::String> decimal(int value) { return ns::String::with(ns::format("%d", value)); }

}  // namespace

MSScoreReader::MSScoreReader()
    : myListForm(CompoundForm::listForm()), myValueForm(SimpleForm::valueForm()) {}

MSScoreReader::~MSScoreReader() = default;

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromMusicSequenceDataWithName(
    std::span<const std::uint8_t> bytes, const char* name) {
  ns::MusicSequence sequence;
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
  ns::Ref<CompoundPredicate> score = makeList("Score");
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
  ns::Ref<CompoundPredicate> list = makeList(name ? name : "Part");
  ns::MusicEventIterator it(track);
  for (bool more = it.hasCurrentEvent(); more; it.nextEvent()) {
    list->addValue(makePredFromEventWithName(it, nullptr));
    more = it.hasNextEvent();
  }
  return list;
}

ns::Ref<CompoundPredicate> MSScoreReader::makePredFromEventWithName(
    const ns::MusicEventIterator& iterator, const char* name) {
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

  const char* kind = tag == mutedTag ? "Muted" : tag == noteTag ? "Note" : "Event";
  ns::Ref<CompoundPredicate> pred = makeList(name ? name : kind);
  addValue(*pred, "E", tag)->setDoubleValue(event.timeStamp / beatDivident);
  if (note) {
    addValue(*pred, "H", keyNumberTag)->setIntValue(note->key);
    if (note->velocity != 0)
      addValue(*pred, "L", velocityTag)->setStringValue(decimal(note->velocity));
    if (note->duration != 0)  // NaN counts as not 0
      addValue(*pred, "D", noteTag)->setDoubleValue(note->duration / beatDivident);
    if (note->releaseVelocity != 0) {
      SimplePredicate* c = addValue(*pred, "C", releaseVelocityTag);
      if (note->velocity != 0)
        c->setDoubleValue(note->releaseVelocity - note->velocity);
      else
        c->setStringValue(decimal(note->releaseVelocity));
    }
  }
  if (noteMessage)
    addValue(*pred, "Midi Channel", midiChannelTag)->setIntValue(noteMessage->channel + 1);
  if (tempo) addValue(*pred, "BPM", tempoTag)->setDoubleValue(tempo->bpm);
  if (meta) {
    const MidiMetaText text = MidiMetaText::of(meta->metaEventType, meta->data);
    if (meta->metaEventType == MidiMetaText::tempoType && !name) pred->setNameString("Tempo");
    addValue(*pred, text.name.c_str(), meta->metaEventType)
        ->setStringValue(ns::String::with(text.text));
  }
  return pred;
}

ns::Ref<CompoundPredicate> MSScoreReader::makeList(const char* name) const {
  ns::Ref<CompoundPredicate> list = ns::as<CompoundPredicate>(myListForm->makePredicate());
  list->setNameString(name);
  return list;
}

SimplePredicate* MSScoreReader::addValue(CompoundPredicate& list, const char* name,
                                         std::int64_t tag) const {
  ns::Ref<SimplePredicate> value = ns::as<SimplePredicate>(myValueForm->makePredicate());
  value->setNameString(name);
  value->setTag(tag);
  // Fresh children: appending without the duplicate scan gives the order of
  // insertion at each child's index.
  list.addValue(value);
  return value.get();
}
