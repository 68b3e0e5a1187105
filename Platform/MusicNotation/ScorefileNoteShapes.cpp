/*
 * Matches a note statement against up to four kept shapes and, on a fit, fills a
 * ScorefilePlainNote with only the numbers parsed afresh. read screens the shapes by their first
 * run and passes candidates to fits, which alternates between comparing a run and reading the
 * number after it. When nothing fits, the caller parses the statement itself and may give it to
 * keep, which cuts it into runs with addRuns. A failed fit can leave numbers behind in the note,
 * so its contents count only after true.
 */
#include "Platform/MusicNotation/ScorefileNoteShapes.h"

#include <algorithm>
#include <cstring>

namespace ns {

bool ScorefileNoteShapes::read(std::string_view text, std::size_t at,
                               ScorefilePlainNote& note) const {
  // Shapes whose first bytes the statement's are not are passed over
  // without a call: most statements fit one shape of several.
  const char* const p = text.data() + at;
  // More than 16, not just 16: a full first run makes the check below look at p[16].
  const bool wide = text.size() - at > 16;
  std::uint64_t here[2];
  if (wide) std::memcpy(here, p, 16);
  for (std::size_t i = 0; i < kept_; ++i) {
    const Run& first = shapes_[i].runs.front();
    if (wide) {
      std::uint64_t bytes[2];
      std::memcpy(bytes, first.bytes, 16);
      // The mask drops the bytes past the run's size: for " (" only the first two bytes can make a
      // difference.
      if (((here[0] ^ bytes[0]) & first.mask[0]) | ((here[1] ^ bytes[1]) & first.mask[1])) continue;
      // A number begins with a digit or a point.
      if (first.into != Run::noNumber && static_cast<unsigned>(p[first.size] - '0') > 9 &&
          p[first.size] != '.')
        continue;
    }
    if (fits(shapes_[i], text, at, note)) return true;
  }
  return false;
}

bool ScorefileNoteShapes::fits(const Shape& shape, std::string_view text, std::size_t at,
                               ScorefilePlainNote& note) {
  const char* p = text.data() + at;
  const char* const end = text.data() + text.size();
  for (const Run *run = shape.runs.data(), *const last = run + shape.runs.size(); run != last;
       ++run) {
    if (end - p >= 16) {
      std::uint64_t here[2], bytes[2];
      std::memcpy(here, p, 16);
      std::memcpy(bytes, run->bytes, 16);
      if (((here[0] ^ bytes[0]) & run->mask[0]) | ((here[1] ^ bytes[1]) & run->mask[1]))
        return false;
    } else if (end - p < run->size || std::memcmp(p, run->bytes, run->size) != 0) {
      return false;
    }
    p += run->size;
    if (run->into == Run::noNumber) continue;
    // Read in its place: a copy of the number just written stalls on its
    // parts.
    ScorefileNumber& number = note.read[run->into];
    if (!quickNumber(p, number)) {
      ScorefilePlainCursor cursor(text, static_cast<std::size_t>(p - text.data()));
      if (!cursor.number(number)) return false;
      p = text.data() + cursor.at();
    }
  }
  // The caller reuses one note for many statements, so a tag or duration this shape lacks must be
  // reset.
  note.tag = MusicNote::noTag;
  if (shape.tagged) {
    const ScorefileNumber& tag = note.read[ScorefilePlainNote::tagRead];
    // The bytes around it fit, but a tag such as 1.5 is left to the other readings.
    if (tag.real) return false;
    note.tag = tag.integer;
  }
  note.duration =
      shape.timed ? note.read[ScorefilePlainNote::durationRead].asReal() : MusicValue::noValue;
  note.type = shape.type;
  note.count = shape.count;
  note.distinct = shape.distinct;
  // Whole, which takes fewer steps than a loop over the count.
  static_assert(sizeof note.numbers == sizeof shape.numbers &&
                sizeof note.order == sizeof shape.order);
  std::memcpy(note.numbers, shape.numbers.data(), sizeof note.numbers);
  std::memcpy(note.order, shape.order.data(), sizeof note.order);
  // The last run holds the ';', so this is the offset just after it.
  note.end = static_cast<std::size_t>(p - text.data());
  return true;
}

void ScorefileNoteShapes::keep(std::string_view text, std::size_t at,
                               const ScorefilePlainNote& note, std::span<const Number> numbers) {
  if (note.end - at > longest) return;
  Shape& shape = shapes_[next_];
  next_ = (next_ + 1) % room;
  // Grows 1, 2, 3, 4 as the places fill, then stays at 4 when next_ wraps to 0.
  kept_ = std::max(kept_, next_ == 0 ? room : next_);
  shape.type = note.type;
  shape.timed = shape.tagged = false;
  shape.runs.clear();
  // Numbers must come in text order. " (0.25) keyNum:60;" gives the runs " (", ") keyNum:" and
  // ";", the first two each followed by a number.
  for (const Number& n : numbers) {
    addRuns(shape, text.substr(at, n.begin - at), n.slot);
    at = n.end;
  }
  addRuns(shape, text.substr(at, note.end - at), noSlot);
  shape.count = note.count;
  shape.distinct = note.distinct;
  std::copy_n(note.numbers, note.count, shape.numbers.begin());
  std::copy_n(note.order, note.count, shape.order.begin());
}

void ScorefileNoteShapes::addRuns(Shape& shape, std::string_view bytes, int slot) {
  std::uint8_t into = Run::noNumber;
  if (slot == durationSlot) {
    into = ScorefilePlainNote::durationRead;
    shape.timed = true;
  } else if (slot == tagSlot) {
    into = ScorefilePlainNote::tagRead;
    shape.tagged = true;
  } else if (slot >= 0) {
    into = static_cast<std::uint8_t>(ScorefilePlainNote::firstValueRead + slot);
  }
  // Runs at least once, so an empty stretch still yields a run to carry its number. Twenty bytes
  // make runs of 16 and 4, and only the last names the number, since none is read between them.
  do {
    Run run;
    run.size = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 16));
    std::memcpy(run.bytes, bytes.data(), run.size);
    unsigned char ones[16] = {};
    std::memset(ones, 0xFF, run.size);
    // Built as bytes and then copied, so the mask lines up with the text in either byte order.
    std::memcpy(run.mask, ones, 16);
    bytes.remove_prefix(run.size);
    if (bytes.empty()) run.into = into;
    shape.runs.push_back(run);
  } while (!bytes.empty());
}

}  // namespace ns
