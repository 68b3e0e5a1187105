// ScorefileInterpreter: note and time statements of plain values, read
// straight from the text's bytes. Most statements of a score are such: a
// part, a duration or noteOn and a tag, parameters whose values are numbers
// or names of numbers. What this reading does not know, and whatever the
// general reading would refuse or count against a limit, it leaves: the
// statement is then read from its first word the general way, so that both
// agree on every note and every refusal.
#include <algorithm>

#include "Platform/MusicNotation/ScorefileInterpreter.h"

namespace ns {

bool ScorefileInterpreter::plainStatement() {
  // A minus sign nests two levels deep; near the limit, the general reading
  // says whether a statement passes it.
  if (nesting_ + 2 > limits_.nesting) return false;
  // Plain statements mostly follow one another: they are read here one
  // after the other, and the lexer goes on after the last.
  ScorefilePlainCursor at(in_->text(), in_->here());
  std::size_t done = at.at();
  bool any = false;
  while (true) {
    Name name;
    if (!at.blanks() || !plainHead(at, name)) break;
    if (name.kind == Name::Kind::Part) {
      if (!plainNote(name.index, at)) break;
    } else if (name.kind == Name::Kind::Keyword &&
               static_cast<Keyword>(name.index) == Keyword::Time) {
      if (!plainTime(at)) break;
    } else {
      break;
    }
    done = at.at();
    any = true;
  }
  if (!any) return false;
  in_->goBack(done);
  return true;
}

inline bool ScorefileInterpreter::plainHead(ScorefilePlainCursor& at, Name& name) {
  std::uint64_t word;
  const std::string_view head = at.shortName(word);
  if (head.empty()) return false;
  // Few names begin statements, and each again and again: most are known
  // by their bytes without hashing them.
  Head* const kept = word ? &heads_[(word * 0x9E3779B97F4A7C15ull) >> 60] : nullptr;
  if (kept && kept->word == word && kept->version == names_.version()) {
    name = kept->name;
    return true;
  }
  const Name* found = names_.find(head);
  if (!found) return false;
  name = *found;
  if (kept) *kept = Head{word, names_.version(), name};
  return true;
}

inline bool ScorefileInterpreter::plainNote(int part, ScorefilePlainCursor& at) {
  if (notes_ >= limits_.notes) return false;
  const std::size_t from = at.at();
  ScorefilePlainNote& read = plainNote_;
  if (!shapes_.read(in_->text(), from, read)) {
    bool shaped;
    if (!readPlainNote(from, read, plainNumbers_, shaped)) return false;
    if (shaped) shapes_.keep(in_->text(), from, read, plainNumbers_);
  }
  ++notes_;
  MusicNote& note =
      contents_.parts[static_cast<std::size_t>(part)].newNote(read.type, time_, read.tag);
  note.setDuration(read.duration);
  const std::span<MusicParameter> places = note.parameterPlaces(read.distinct);
  const bool repeated = read.distinct != read.count;
  std::size_t placed = 0;
  for (std::size_t k = 0; k < read.count; ++k) {
    const std::size_t i = read.order[k];
    // Of one number written twice, the later stays.
    if (repeated && k + 1 < read.count && read.numbers[read.order[k + 1]] == read.numbers[i])
      continue;
    const ScorefileNumber& v = read.value(i);
    MusicParameter& place = places[placed++];
    place.number = read.numbers[i];
    place.value = v.real ? MusicValue::real(v.value) : MusicValue::integer(v.integer);
  }
  if (tuning_) note.setTuning(tuning_);
  at.moveTo(read.end);
  return true;
}

bool ScorefileInterpreter::readPlainNote(std::size_t from, ScorefilePlainNote& note,
                                         std::vector<ScorefileNoteShapes::Number>& numbers,
                                         bool& shaped) {
  note.type = MusicNote::noteDur;
  note.duration = MusicValue::noValue;
  note.tag = MusicNote::noTag;
  note.count = note.distinct = 0;
  numbers.clear();
  shaped = true;
  const auto written = [&](std::size_t begin, std::size_t end, int slot) {
    if (end == 0) shaped = false;
    numbers.push_back({begin, end, slot});
  };
  ScorefilePlainCursor at(in_->text(), from);
  if (!at.blanks() || !at.take('(') || !at.blanks()) return false;
  ScorefileNumber number{};
  std::size_t begin = at.at();
  if (at.number(number)) {
    note.duration = number.asReal();
    written(begin, at.at(), ScorefileNoteShapes::durationSlot);
  } else {
    std::uint64_t hash;
    const std::string_view word = at.name(hash);
    if (word == "noteOn")
      note.type = MusicNote::noteOn;
    else if (word == "noteOff")
      note.type = MusicNote::noteOff;
    else if (word == "noteUpdate")
      note.type = MusicNote::noteUpdate;
    else if (word == "mute")
      note.type = MusicNote::mute;
    else
      return false;
  }
  if (!at.blanks()) return false;
  if (note.type != MusicNote::mute) {
    if (at.take(',') && !at.blanks()) return false;
    begin = at.at();
    if (at.number(number)) {
      if (number.real) return false;
      note.tag = number.integer;
      written(begin, at.at(), ScorefileNoteShapes::tagSlot);
      if (!at.blanks()) return false;
    }
    if (note.tag == MusicNote::noTag &&
        (note.type == MusicNote::noteOn || note.type == MusicNote::noteOff))
      return false;
  }
  if (!at.take(')')) return false;

  while (true) {
    if (!at.blanks() || (at.take(',') && !at.blanks())) return false;
    if (at.take(';')) break;
    std::uint64_t hash;
    const std::string_view word = at.name(hash);
    if (word.empty() || note.count == ScorefilePlainNote::maxParameters) return false;
    // A name new to the score is counted against its limit by the general reading.
    const int* parameter = parameterNumbers_.find(word, hash);
    if (!parameter || !at.blanks() || !at.take(':') || !at.blanks()) return false;
    begin = at.at();
    std::size_t end;
    if (!plainValue(at, note.value(note.count), end)) return false;
    written(begin, end, static_cast<int>(note.count));
    // Of one number written twice, the later comes later and stays.
    std::size_t j = note.count;
    for (; j > 0 && note.numbers[note.order[j - 1]] > *parameter; --j)
      note.order[j] = note.order[j - 1];
    if (j == 0 || note.numbers[note.order[j - 1]] != *parameter) ++note.distinct;
    note.order[j] = static_cast<std::uint8_t>(note.count);
    note.numbers[note.count++] = *parameter;
  }
  note.end = at.at();
  return true;
}

inline bool ScorefileInterpreter::plainTime(ScorefilePlainCursor& at) {
  if (!at.blanks()) return false;
  const bool relative = at.take('+');
  if (!at.blanks()) return false;
  const std::size_t value = at.at();
  ScorefileNumber v{};
  // Most are "t +0.25;": a number of the quick kind, then the ';'.
  if (!(at.quickNumber(v) && at.take(';'))) {
    at.moveTo(value);
    std::size_t written;
    if (!plainValue(at, v, written) || !at.take(';')) return false;
  }
  const double time = relative ? time_ + v.asReal() : v.asReal();
  // Times that the general reading refuses.
  if (!(time >= time_ && time < MusicNote::endOfTime)) return false;
  time_ = time;
  return true;
}

bool ScorefileInterpreter::plainValue(ScorefilePlainCursor& at, ScorefileNumber& v,
                                      std::size_t& written) {
  written = 0;
  if (at.number(v)) {
    written = at.at();
    return at.valueEnds();
  }
  if (at.take('-')) {
    if (!at.blanks() || !at.number(v)) return false;
    v.integer = -v.integer;
    v.value = -v.value;
    return at.valueEnds();
  }
  std::uint64_t hash;
  const std::string_view word = at.name(hash);
  // A name being assigned or compared is for the general reading.
  if (word.empty() || !at.blanks() || at.peek() == '=') return false;
  const Name* name = findName(word, hash);
  if (!name) return false;
  v.real = true;
  switch (name->kind) {
    case Name::Kind::Constant:
    case Name::Kind::KeyNumber:
      v.real = false;
      v.integer = name->index;
      break;
    case Name::Kind::PitchVariable: {
      const double assigned = pitches_[static_cast<std::size_t>(name->index)];
      const TuningSystem& tuning = tuning_ ? *tuning_ : TuningSystem::equalTempered();
      v.value = MusicValue::isNoValue(assigned) ? *tuning.frequencyOfKey(name->index) : assigned;
      break;
    }
    case Name::Kind::Variable: {
      const Variable& variable = variables_[static_cast<std::size_t>(name->index)];
      if (!variable.set || !variable.value.isNumber()) return false;
      v.real = variable.value.kind() == MusicValue::Kind::Real;
      if (v.real)
        v.value = variable.value.realValue();
      else
        v.integer = variable.value.integerValue();
      break;
    }
    case Name::Kind::Keyword:
      if (static_cast<Keyword>(name->index) != Keyword::Time) return false;
      v.value = time_;
      break;
    default:
      return false;
  }
  return at.valueEnds();
}

}  // namespace ns
