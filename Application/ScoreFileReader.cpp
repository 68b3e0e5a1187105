/*
 * Builds predicate trees from the notes of a score, a part or a single note. For a score, the
 * parts are sorted and joined first, then the onsets of all their notes are merged into the number
 * table, and then each part's list is built while a pointer moves through the resulting slots in
 * the same order. A part or note converted alone has its onset looked up by value instead. In each
 * case makeNote sorts a note's parameters by compile-time tables in one walk, then appends its
 * children from shared models. Notes must not be added, removed or reordered between the merge and
 * the building, as slots match notes by position alone.
 */
#include "Application/ScoreFileReader.h"

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Application/MidiMetaText.h"
#include "Application/ScoreTreeModels.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicNotation/MusicScore.h"

NS_REGISTER_CLASS_WITH(ScoreFileReader, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setOwner:", &ScoreFileReader::setOwner);
  NS_OPERATION(c, "awakeFromNib", &ScoreFileReader::awakeFromNib);
  NS_OPERATION(c, "setFormManager:", &ScoreFileReader::setFormManager);
})

namespace {

using ns::MusicNote;
using ns::MusicValue;
namespace par = ns::par;

// Dividing a natural logarithm by this gives a count of octaves, which bend multiplies by 12 for
// semitones.
constexpr double ln2 = 0.6931471805599453;
// Onsets and durations count in units of four of the framework's beats.
constexpr double quarter = 0.25;

// How a parameter of the MIDI table becomes a child of its note.
enum class Shape : std::uint8_t { None, Integer, Text, Bend, TimeSignature, KeySignature };
// A default entry stands for a parameter that adds no child. Models makes a model where there is a
// name, while the role table goes by the shape, so an entry needs both or neither: a shape without
// a name would leave makeNote with a null model.
struct ChildOfParameter {
  const char* name = nullptr;
  Shape shape = Shape::None;
};

// Bounds every table indexed by parameter number. A parameter entered below with a higher number
// than instrumentName would index past the array, which stops the compile because the tables are
// constant expressions.
constexpr std::size_t tableEnd = par::instrumentName + 1;

constexpr std::array<ChildOfParameter, tableEnd> childTable() {
  std::array<ChildOfParameter, tableEnd> t{};
  t[par::keyPressure] = {"Key Pressure", Shape::Integer};
  t[par::afterTouch] = {"After Touch", Shape::Integer};
  t[par::controlChange] = {"Control Change", Shape::Integer};
  t[par::pitchBend] = {"Pitch Bend", Shape::Bend};
  t[par::programChange] = {"Program Change", Shape::Integer};
  for (int n = par::timeCodeQ; n <= par::controlVal; ++n) t[n] = {"Pitch Bend", Shape::Integer};
  t[par::monoChans] = {"Mono Channels", Shape::Integer};
  t[par::midiChan] = {"Midi Channel", Shape::Integer};
  t[par::track] = {"Midi Track", Shape::Integer};
  t[par::title] = {"Title", Shape::Text};
  t[par::tempo] = {"BPM", Shape::Text};
  t[par::sequence] = {"Midi Sequence", Shape::Integer};
  t[par::text] = {"Text", Shape::Text};
  t[par::copyright] = {"Copyright Notice", Shape::Text};
  t[par::lyric] = {"Lyric", Shape::Text};
  t[par::marker] = {"Marker", Shape::Text};
  t[par::timeSignature] = {"Time Signature", Shape::TimeSignature};
  t[par::keySignature] = {"Key Signature", Shape::KeySignature};
  t[par::instrumentName] = {"Instrument", Shape::Text};
  return t;
}
constexpr std::array<ChildOfParameter, tableEnd> children = childTable();
// The most parameters of a note that the table adds children for: a note
// holds each number once.
constexpr std::size_t tabledCount = [] {
  // The comparison counts as 1 or 0.
  std::size_t n = 0;
  for (const ChildOfParameter& c : children) n += c.shape != Shape::None;
  return n;
}();

// What a note's walk over its parameters keeps of one of the table: the
// value of the first children it comes from (none for the others), and
// whether the table adds a child for it.
enum Role : std::uint8_t {
  // Must stay 0, the value of entries given no role. Parameters without one all write their value
  // to this place in makeNote's found array, which nobody reads, so the walk needs no test for
  // them.
  other,
  velocityRole,
  releaseRole,
  keyRole,
  freqRole,
  ampRole,
  tempoRole
};
// Counts the roles by the last of them, so a new role goes before tempoRole or this line changes
// with it.
constexpr std::size_t roleCount = tempoRole + 1;
// Lies just above the three bits that hold a role, so one byte answers both questions. The tempo
// has role 6 and a child of its own, giving 14: 14 & 7 is 6 and 14 / 8 is 1. The velocity is 1:
// its role is 1 and 1 / 8 is 0, as makeNote adds its child separately.
constexpr std::uint8_t tabledBit = 8;
constexpr std::array<std::uint8_t, tableEnd> roleTable() {
  std::array<std::uint8_t, tableEnd> t{};
  for (std::size_t n = 0; n < tableEnd; ++n)
    t[n] = children[n].shape != Shape::None ? tabledBit : 0;
  // Or, not plain assignment, so that the tabled bit set above survives; the tempo needs both.
  t[par::velocity] |= velocityRole;
  t[par::relVelocity] |= releaseRole;
  t[par::keyNum] |= keyRole;
  t[par::freq] |= freqRole;
  t[par::amp] |= ampRole;
  t[par::tempo] |= tempoRole;
  return t;
}
constexpr std::array<std::uint8_t, tableEnd> roles = roleTable();
// A role that reached the tabled bit would be read as a tabled parameter and lose its own value in
// the mask.
static_assert(roleCount < tabledBit);

ns::Ref<ns::String> name(const char* text) { return ns::String::with(text); }

// The names of a tree and a model of each predicate it makes many of: the
// predicates of a tree share their model's name, form and tag.
struct Models {
  // Types index the arrays by their distance from noteDur, so the framework's numbers from noteDur
  // to mute must be consecutive and listNames must follow their order.
  static constexpr int firstType = MusicNote::noteDur;
  static constexpr int types = MusicNote::mute - MusicNote::noteDur + 1;

  ns::Ref<ns::String> score = name("Score"), scoreInfo = name("Score Info"), part = name("Part"),
                      partInfo = name("Part Info"), tempo = name("Tempo"), event = name("Event"),
                      onsetName = name("E");
  // By note type from noteDur on; others are events.
  std::array<ns::Ref<CompoundPredicate>, types> lists;
  std::array<ns::Ref<SimplePredicate>, types> onsets;
  // Initialized from event, so it must be declared after it: members are initialized in the order
  // they are declared.
  ns::Ref<CompoundPredicate> eventList = ScoreTreeModels::list(event);
  ns::Ref<SimplePredicate> key = ScoreTreeModels::value(name("H"), par::keyNum),
                           velocity = ScoreTreeModels::value(name("L"), par::velocity),
                           duration = ScoreTreeModels::value(name("D"), MusicNote::noteDur),
                           release = ScoreTreeModels::value(name("C"), par::relVelocity),
                           frequency = ScoreTreeModels::value(name("Frequency [Hz]"), par::freq),
                           amplitude = ScoreTreeModels::value(name("Amplitude [dB]"), par::amp);
  // By parameter number, for those of the table.
  std::array<ns::Ref<SimplePredicate>, tableEnd> parameters;

  Models() {
    static constexpr const char* listNames[types] = {"Note", "Note ON", "Note OFF", "Note Update",
                                                     "Muted"};
    for (int t = 0; t < types; ++t) {
      lists[t] = ScoreTreeModels::list(name(listNames[t]));
      // The tag is the note type itself, which is why one name needs a model for each type.
      onsets[t] = ScoreTreeModels::value(onsetName, firstType + t);
    }
    for (std::size_t n = 0; n < tableEnd; ++n)
      if (children[n].name) parameters[n] = ScoreTreeModels::value(name(children[n].name), n);
  }

  static bool known(int type) { return type >= firstType && type < firstType + types; }
  const CompoundPredicate& listOf(int type) const {
    return known(type) ? *lists[type - firstType] : *eventList;
  }
};

// Inline: every note asks.
[[gnu::always_inline]] inline const Models& models() {
  // Made at the first call and never deleted, so the names and models are not torn down at exit
  // while trees may still use them.
  static const Models* made = new Models();
  return *made;
}

// A hexadecimal integer as the C library reads one: blanks, a sign and "0x"
// may stand before its digits. Moves at past it; none without a digit or
// beyond 32 bits.
std::optional<int> hexInteger(std::string_view text, std::size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // The prefix is skipped only when a digit follows it. In "0x" alone the 0 is read as the number
  // and reading stops at the x, so the answer is 0 and not none.
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 2])))
    at += 2;
  // Wider than the result, so the limit can be tested after each digit: a value that passed is at
  // most 0x80000000, and sixteen times that plus 15 still fits easily.
  std::int64_t value = 0;
  const std::size_t first = at;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    // Lets 0x80000000 itself through, because with a minus sign it is the smallest int. Without
    // the sign the test after the loop refuses it: "-80000000" gives -2147483648, "80000000" gives
    // none.
    if (value > 0x80000000ll) return std::nullopt;
  }
  if (at == first) return std::nullopt;
  value = negative ? -value : value;
  if (value > 0x7FFFFFFFll) return std::nullopt;
  return static_cast<int>(value);
}

// The second number is read from where the first stopped, its leading blanks skipped by
// hexInteger. So "6 3" gives 6 and 3, while "63" is one number, 99, and gives none. Text after the
// second number is ignored.
std::optional<std::pair<int, int>> twoHexIntegers(std::string_view text) {
  std::size_t at = 0;
  const auto first = hexInteger(text, at);
  if (!first) return std::nullopt;
  const auto second = hexInteger(text, at);
  if (!second) return std::nullopt;
  return std::pair{*first, *second};
}

// "n/2^d"; the text as it stands when it holds no numerator and power that fit.
std::string timeSignatureText(const std::string& text) {
  // Both numbers are hexadecimal: "c 3" becomes "12/8". The power stops at 30 because 1 << 31 does
  // not fit a positive int.
  const auto both = twoHexIntegers(text);
  if (!both || both->second < 0 || both->second > 30) return text;
  return ns::format("%d/%d", both->first, 1 << both->second);
}

// The key's name; empty when the text holds no count from -7 to 7 and mode.
std::string keySignatureText(const std::string& text) {
  // The first number is the signed count and any second number but 0 selects the other mode, so
  // "-3 0" asks for count -3 with the flag false.
  const auto both = twoHexIntegers(text);
  if (!both) return {};
  return keySignatureName(both->first, both->second != 0).value_or("");
}

// Whether a note at that time has an onset.
bool timed(double time) { return std::isfinite(time) && time != MusicNote::endOfTime; }

// How many notes ahead the table's entries are fetched.
constexpr std::size_t lookAhead = 8;

// An integer child: a shared number for the small values. Inline, as
// every note adds some.
[[gnu::always_inline]] inline SimplePredicate* addInteger(CompoundPredicate& list,
                                                          const SimplePredicate& model,
                                                          std::int32_t v) {
  // Small values use a number that already exists; others get a new one, whose reference passes to
  // the child.
  if (ScoreTreeModels::isSmall(v))
    return ScoreTreeModels::add(list, model, ScoreTreeModels::integer(v));
  return ScoreTreeModels::addTaking(list, model, ns::Number::withInt(v));
}

// The text of a parameter; small integers have shared texts.
ns::Ref<ns::String> textValue(const MusicValue& v) {
  // The same choice as in addText, for a caller that must look at the text before it adds a child.
  if (v.kind() == MusicValue::Kind::Integer && ScoreTreeModels::isSmall(v.integerValue()))
    return ScoreTreeModels::decimal(v.integerValue());
  return v.asText();
}

[[gnu::always_inline]] inline void addText(CompoundPredicate& list, const SimplePredicate& model,
                                           const MusicValue& v) {
  if (v.kind() == MusicValue::Kind::Integer && ScoreTreeModels::isSmall(v.integerValue()))
    ScoreTreeModels::add(list, model, ScoreTreeModels::decimal(v.integerValue()));
  else
    ScoreTreeModels::addTaking(list, model, v.asText());
}

}  // namespace

ScoreFileReader::ScoreFileReader()
    : myListForm(CompoundForm::listForm()), myValueForm(SimpleForm::valueForm()) {}

// The owner is held weakly, so an owner that was never set or is gone by now makes this do
// nothing.
void ScoreFileReader::awakeFromNib() {
  if (ns::Object* o = owner.get()) setFormManager(o->perform("globalFormManager").get());
}

// Takes the message and ignores its argument, since conversion uses the shared forms and models.
void ScoreFileReader::setFormManager(ns::Object*) {}

ns::Ref<CompoundPredicate> ScoreFileReader::makePredFromScoreWithName(ns::MusicScore& score,
                                                                      const char* name) {
  ns::Ref<CompoundPredicate> list = listWithInfo(models().score, score.objectName(), name,
                                                 score.partCount(), score.infoNote(), "Score Info");
  // The onsets of every part at once: merged, equal ones are found without
  // a probe of the table for each.
  std::vector<std::uint32_t> onsetSlots;
  {
    std::size_t notes = 0;
    for (std::size_t i = 0; i < score.partCount(); ++i) {
      // Must come before noteCount: joining pairs can change how many notes a part has, and the
      // count, the values and the slots must all describe the prepared part.
      prepare(score.partAt(i));
      notes += score.partAt(i).noteCount();
    }
    std::vector<double> values;
    values.reserve(notes);
    for (std::size_t i = 0; i < score.partCount(); ++i) {
      const ns::MusicPart& part = score.partAt(i);
      // Notes without an onset put their time in too. That keeps one slot for each note, so
      // makePart can index slots by note; it skips those notes, and the references made for them
      // stay with the table until it releases the merge.
      for (std::size_t n = 0; n < part.noteCount(); ++n)
        values.push_back(part.noteAt(n).timeTag() * quarter);
    }
    // The values are freed at the end of this block, before the tree is built; only the slots are
    // needed from here on.
    onsetSlots = reals_.merge(values);
  }
  // Advances by each part's note count in the order the values were gathered. With parts of 3 and
  // 5 notes, the second part reads slots 3 to 7.
  const std::uint32_t* slots = onsetSlots.data();
  for (std::size_t i = 0; i < score.partCount(); ++i) {
    const ns::MusicPart& part = score.partAt(i);
    list->adoptValue(makePart(part, ns::format("Part %zu", i + 1).c_str(), slots));
    slots += part.noteCount();
  }
  return list;
}

ns::Ref<CompoundPredicate> ScoreFileReader::makePredFromPartWithName(ns::MusicPart& part,
                                                                     const char* name) {
  prepare(part);
  return makePart(part, name, nullptr);
}

// The second sort makes the order that callers read by index the sorted one, whatever joining did
// to it.
void ScoreFileReader::prepare(ns::MusicPart& part) {
  part.sortNotes();
  part.combineNotes();
  part.sortNotes();
}

ns::Ref<CompoundPredicate> ScoreFileReader::makePart(const ns::MusicPart& part, const char* name,
                                                     const std::uint32_t* onsetSlots) {
  ns::Ref<CompoundPredicate> list = listWithInfo(models().part, part.objectName(), name,
                                                 part.noteCount(), part.infoNote(), "Part Info");
  const std::size_t count = part.noteCount();
  // Call this once for each note: with slots it uses up one of the references the merge made for
  // that value. Without slots, going in note order lets the cursor find most onsets that follow
  // one another or repeat.
  const auto valuesAt = [&](std::size_t i) {
    const MusicNote& note = part.noteAt(i);
    if (!timed(note.timeTag())) return Values{nullptr, durationOf(note)};
    return Values{onsetSlots
                      ? reals_.takeAtSlot(onsetSlots[i])
                      : ns::Ref<ns::Number>(reals_.numberFor(note.timeTag() * quarter, onsets_)),
                  durationOf(note)};
  };
  // A note's numbers are found while the one before is made, so that
  // fetching them (shared by notes all over the score, out of the caches)
  // overlaps that work.
  Values next = count == 0 ? Values{} : valuesAt(0);
  // Runs one note ahead. With 3 notes, note 0's numbers are found before the loop; the first turn
  // moves them to current, finds note 1's and builds note 0. The last turn finds none, so next
  // stays empty.
  for (std::size_t i = 0; i < count; ++i) {
    // Further ahead, the table's entry of its onset.
    if (onsetSlots && i + lookAhead < count) reals_.prefetchSlot(onsetSlots[i + lookAhead]);
    Values current = std::move(next);
    if (i + 1 < count) {
      next = valuesAt(i + 1);
      // Not the onset: its reference is taken already.
      if (next.duration) __builtin_prefetch(next.duration, 1);
    }
    list->adoptValue(makeNote(&part.noteAt(i), nullptr, std::move(current)));
  }
  return list;
}

ns::Ref<CompoundPredicate> ScoreFileReader::listWithInfo(const ns::String* fallback,
                                                         const std::string& own, const char* name,
                                                         std::size_t more, const MusicNote& info,
                                                         const char* infoName) {
  ns::Ref<CompoundPredicate> list = ScoreTreeModels::list(fallback);
  if (!own.empty())
    list->setNameString(own.c_str());
  else if (name)
    list->setNameString(name);
  // The extra place is for the info note, which is always the first child.
  list->reserveValues(1 + more);
  list->adoptValue(makePredFromNoteWithName(&info, infoName));
  return list;
}

ns::Ref<CompoundPredicate> ScoreFileReader::makePredFromNoteWithName(const MusicNote* note,
                                                                     const char* name) {
  // Empty values suffice here, as makeNote returns a null note's list before it looks at them.
  if (!note) return makeNote(note, name, {});
  return makeNote(note, name,
                  {timed(note->timeTag())
                       ? ns::Ref<ns::Number>(reals_.numberFor(note->timeTag() * quarter, onsets_))
                       : nullptr,
                   durationOf(*note)});
}

// The pointer is not a reference of the caller's own; the table keeps the number alive as long as
// the reader lives. A duration of 2 beats gives 0.5, and one that is not finite gives null, so the
// note gets no "D".
ns::Number* ScoreFileReader::durationOf(const MusicNote& note) {
  return std::isfinite(note.duration()) ? reals_.numberOf(note.duration() * quarter) : nullptr;
}

ns::Ref<CompoundPredicate> ScoreFileReader::makeNote(const MusicNote* note, const char* name,
                                                     Values&& values) {
  const Models& m = models();
  // A null note counts as type 0, which is below the known types and so gives the "Event" list.
  const int type = note ? note->noteType() : 0;
  ns::Ref<CompoundPredicate> pred = CompoundPredicate::like(m.listOf(type));
  // The parameters the first children come from, in one walk, and those
  // the table adds children for, in their order.
  std::array<const MusicValue*, roleCount> found{};
  // One more place, taken by a parameter the table adds none for after all
  // the others.
  std::array<const ns::MusicParameter*, tabledCount + 1> tabled;
  std::size_t more = 0;
  const std::span<const ns::MusicParameter> parameters =
      note ? note->parameters() : std::span<const ns::MusicParameter>();
  for (const ns::MusicParameter& p : parameters) {
    const auto number = static_cast<unsigned>(p.number);
    // The conversion to unsigned turns a small negative number into a very large one (-1 becomes
    // 4294967295), so a single comparison guards both ends of the tables.
    if (number >= tableEnd) continue;
    const std::uint8_t role = roles[number];
    found[role & (tabledBit - 1)] = &p.value;
    // Written for every parameter but kept only when the count moves on: after one without a
    // tabled child, the next parameter overwrites the same place. This saves a branch that would
    // depend on the data.
    tabled[more] = &p;
    more += role / tabledBit;
  }
  const MusicValue *const velocity = found[velocityRole], *const release = found[releaseRole],
                          *const amplitude = found[ampRole], *const keyNum = found[keyRole],
                          *const freq = found[freqRole];
  // A tempo names the list only when neither the note nor the caller does. Without any of these,
  // the name from the type's model stays.
  const bool tempo = found[tempoRole] != nullptr;
  if (note && note->objectName())
    pred->setName0(note->objectName());
  else if (name)
    pred->setNameString(name);
  else if (tempo)
    pred->setName0(m.tempo);
  // Everything below reads the note.
  if (!note) return pred;

  // Either pointer may be null here, but not both.
  const int k = keyNum || freq ? note->keyNumberOf(keyNum, freq) : MusicNote::noKey;
  // Zero, negative and NaN frequencies all fail the comparison and become no value, so they add no
  // child.
  const double f = freq && freq->asReal() > 0 ? freq->asReal() : MusicValue::noValue;
  // Each test counts as 1 or 0. The sum is an upper limit, not an exact count: a "NIL" amplitude
  // adds nothing, nor does a pitch bend that moves the key. It must be taken before the onset is
  // moved out of values.
  pred->reserveValues((values.onset != nullptr) + (k != MusicNote::noKey) + (velocity != nullptr) +
                      (values.duration != nullptr) + (release != nullptr) +
                      !MusicValue::isNoValue(f) + (amplitude != nullptr) + more);
  // A type outside the known range has no prepared model, so one is made on the spot with that
  // type as its tag.
  if (values.onset) {
    if (Models::known(type))
      ScoreTreeModels::addTaking(*pred, *m.onsets[type - Models::firstType],
                                 std::move(values.onset));
    else
      ScoreTreeModels::addTaking(*pred, *ScoreTreeModels::value(m.onsetName, type),
                                 std::move(values.onset));
  }
  // Holds up the call to integer below, which is made for any key without asking isSmall first.
  static_assert(ns::TuningSystem::keyCount <= ScoreTreeModels::smallValues);
  // Kept because a pitch bend met later in the walk changes this child instead of adding one.
  SimplePredicate* const key =
      k != MusicNote::noKey ? ScoreTreeModels::add(*pred, *m.key, ScoreTreeModels::integer(k))
                            : nullptr;
  if (velocity) addText(*pred, *m.velocity, *velocity);
  if (values.duration) ScoreTreeModels::add(*pred, *m.duration, values.duration);
  // The child holds a difference: release 64 after velocity 100 gives -36. When the velocity is
  // missing or either value is not a number, the release is added as text instead.
  if (release) {
    const double r = release->asReal();
    const double v = velocity ? velocity->asReal() : MusicValue::noValue;
    if (!MusicValue::isNoValue(r) && !MusicValue::isNoValue(v))
      ScoreTreeModels::add(*pred, *m.release, reals_.numberOf(r - v));
    else
      addText(*pred, *m.release, *release);
  }
  if (!MusicValue::isNoValue(f))
    ScoreTreeModels::addTaking(*pred, *m.frequency, ns::Number::withDouble(f));
  if (amplitude) {
    // The text is made first because "NIL" means no amplitude and must add no child.
    const ns::Ref<ns::String> text = textValue(*amplitude);
    if (text->str() != "NIL") ScoreTreeModels::add(*pred, *m.amplitude, text.get());
  }
  // These children follow in the order the note holds its parameters. Each has a model, because
  // only parameters with a shape were kept.
  for (std::size_t t = 0; t < more; ++t) {
    const ns::MusicParameter& p = *tabled[t];
    const auto number = static_cast<unsigned>(p.number);
    const SimplePredicate* model = m.parameters[number].get();
    switch (children[number].shape) {
      // Not reached for kept parameters; it completes the switch over the shapes.
      case Shape::None:
        break;
      case Shape::Integer:
        addInteger(*pred, *model, p.value.asInt());
        break;
      case Shape::Text:
        addText(*pred, *model, p.value);
        break;
      case Shape::Bend:
        bend(*pred, key, *note, p.value.asInt(), p.number);
        break;
      case Shape::TimeSignature:
        ScoreTreeModels::addTaking(*pred, *model,
                                   ns::String::with(timeSignatureText(p.value.asText()->str())));
        break;
      case Shape::KeySignature:
        ScoreTreeModels::addTaking(*pred, *model,
                                   ns::String::with(keySignatureText(p.value.asText()->str())));
        break;
    }
  }
  return pred;
}

void ScoreFileReader::bend(CompoundPredicate& pred, SimplePredicate* key, const MusicNote& note,
                           std::int32_t value, std::int64_t tag) {
  // Without a key, or when the tuning has no frequency for it, the bend cannot be expressed as a
  // change of key and is added as an integer child below.
  if (key) {
    const auto f = note.tuning().frequencyOfKey(key->intValue());
    if (f) {
      const double bent = ns::bendFrequency(*f, value, 1.0);
      // Twelve times the base-2 logarithm of the frequency ratio is the shift in semitones. A
      // ratio of 1 leaves the key as it was, and a doubled frequency would take key 60 to 72. The
      // result is generally fractional, so "H" becomes a real value.
      key->setDoubleValue(key->doubleValue() + 12.0 * (std::log(bent) - std::log(*f)) / ln2);
      return;
    }
  }
  // The tag doubles as the index of the model, so it must be the number of a parameter in the
  // table, as makeNote's is.
  addInteger(pred, *models().parameters[static_cast<std::size_t>(tag)], value);
}
