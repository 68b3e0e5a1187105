/*
 * Finds motifs that the transformed copies of one melody share with a compare melody, and keeps
 * them in motive_ as one list per position of operation_. Version 2 hands the tones as points to
 * TranslationGroups and wraps each group in a MotivRelation that refers to shared tones. Version 1
 * goes by way of stored tables: differences per tone, their intersections, then motifs written out
 * tone by tone. Both start from melodies_, made on demand, and the willChange methods drop
 * whatever was derived from the melody about to change.
 */
#include "Figurel/MotivAnalyse.h"

#include <vector>

#include "Figurel/MotivTones.h"
#include "Platform/Foundation/Binding.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(MotivAnalyse, TovanAnalyse, 2, [](ns::Class& c) {
  NS_OPERATION(c, "calculate", &MotivAnalyse::calculate);
  NS_OPERATION(c, "motive", &MotivAnalyse::motive);
  NS_OPERATION(c, "motiveForOperationNr:", &MotivAnalyse::motiveForOperationNr);
  NS_OPERATION(c, "infoForKey:", &MotivAnalyse::infoForKey);
})

namespace {

EHTon* root(const EHTon* tone) { return const_cast<EHTon*>(tone->rootTone()); }

// The casts are unchecked, so the list must hold nothing but tones.
void sortByOnset(ns::Array& tones) {
  tones.sortUsing([](ns::Object* a, ns::Object* b) {
    return static_cast<EHTon*>(a)->eCompare(*static_cast<EHTon*>(b));
  });
}

// e and h run in parallel, and index i in both is tone i of the melody. A null melody gives no
// points.
figurel::Points pointsOf(const Melodie* melody) {
  figurel::Points points;
  const std::int64_t n = melody ? melody->count() : 0;
  points.e.reserve(static_cast<std::size_t>(n));
  points.h.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    points.e.push_back(melody->tonAt(i)->e());
    points.h.push_back(melody->tonAt(i)->h());
  }
  return points;
}

// Same order as pointsOf, so one index addresses a point and its root tone. The onsets are those
// of the root tones, not of the transformed tones that pointsOf reads.
figurel::RootTones rootsOf(const Melodie* melody) {
  figurel::RootTones roots;
  for (std::int64_t i = 0; melody && i < melody->count(); ++i) {
    roots.tones.emplace_back(root(melody->tonAt(i)));
    roots.onsets.push_back(roots.tones.back()->e());
  }
  return roots;
}

}  // namespace

MotivAnalyse::MotivAnalyse() {
  // Position and operation code start out equal, yet they are different things: lists are indexed
  // by position, while applyOperation, skipsDiagonal and minimumMotifSize take the code from
  // operation_.
  for (std::int32_t i = 0; i < operationsCount_; ++i) operation_[i] = i;
}

Ref<MotivAnalyse> MotivAnalyse::analyse(Melodie* melodie) {
  auto a = ns::make<MotivAnalyse>();
  a->setOriginalMelodie(melodie);
  a->calculate();
  return a;
}

// Answers null for a missing list or an index out of range, so results can be asked for before
// anything is calculated.
ns::Array* MotivAnalyse::elementOf(const Ref<ns::Array>& list, std::int32_t index) {
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->count()) return nullptr;
  return ns::as<ns::Array>(list->objectAtIndex(static_cast<std::size_t>(index)));
}

Melodie* MotivAnalyse::melodieForOperationNr(std::int32_t index) const {
  if (!melodies_ || index < 0 || static_cast<std::size_t>(index) >= melodies_->count())
    return nullptr;
  return static_cast<Melodie*>(melodies_->objectAtIndex(static_cast<std::size_t>(index)));
}

std::int32_t MotivAnalyse::minimumMotifSize(std::int32_t operation) const {
  // Expects the code, not the position: codes 0 and 2 give 2, codes 1 and 3 give 4.
  return operation == 0 || operation == 2 ? 2 : 4;
}

void MotivAnalyse::willChangeOriginalMelodie() {
  diffMelodies_ = nullptr;
  melodies_ = nullptr;
  // The intersections and motifs were built from the original melody too.
  schnitte_ = nullptr;
  motive_ = nullptr;
}

void MotivAnalyse::willChangeCompareMelodie() {
  // The transformed melodies and their difference tables depend on the original melody alone, so
  // they are kept and need not be made again.
  dropDiffMelodie_ = nullptr;
  schnitte_ = nullptr;
  motive_ = nullptr;
}

void MotivAnalyse::calculateMelodies() {
  auto list = ns::Array::mutableArray(static_cast<std::size_t>(operationsCount_));
  for (std::int32_t i = 0; i < operationsCount_; ++i) {
    auto m = ns::make<Melodie>();
    // Every operation works on its own copy, because applyOperation changes tones in place.
    // Without an original melody the copies are empty, but the list still has one entry per
    // operation.
    m->initWithMelodieCopy(originalMelodie());
    m->applyOperation(operation_[i]);
    list->addObject(m.get());
  }
  melodies_ = list;
}

void MotivAnalyse::calculateVersion2() {
  if (!melodies_) calculateMelodies();
  const Melodie* compare = compareMelodie();
  const figurel::Points comparePoints = pointsOf(compare);
  auto tones = ns::make<figurel::MotivTones>(rootsOf(compare));
  for (std::int32_t i = 0; i < operationsCount_; ++i) {
    const std::int32_t p = operation_[i];
    // Operations are added in the order of i, and the loop below asks for groupCount with that
    // same i, so the two loops must keep the same order.
    tones->addOperation(rootsOf(melodieForOperationNr(i)),
                        figurel::TranslationGroups(pointsOf(melodieForOperationNr(i)),
                                                   comparePoints, skipsDiagonal(p),
                                                   static_cast<std::size_t>(minimumMotifSize(p))));
  }
  // The old motifs stay until the groups are found: a grouping that raises loses nothing.
  motive_ = nullptr;
  auto result = ns::Array::mutableArray(static_cast<std::size_t>(operationsCount_));
  for (std::int32_t i = 0; i < operationsCount_; ++i) {
    const auto operation = static_cast<std::uint32_t>(i);
    // One slot per group, filled in group order. Each relation receives the shared tones object
    // and the numbers of its operation and group, not a tone list of its own.
    std::vector<Ref<ns::Object>> motifs(tones->groupCount(operation));
    for (std::size_t g = 0; g < motifs.size(); ++g)
      motifs[g] =
          ns::make<MotivRelation>(tones, operation, static_cast<std::uint32_t>(g), operation_[i]);
    result->addObject(ns::make<ns::Array>(std::move(motifs), true).get());
  }
  motive_ = result;
}

// ---- version 1

void MotivAnalyse::calculateVersion1() {
  if (!melodies_) calculateMelodies();
  if (!diffMelodies_) caldulateDifferences();
  // One call makes both results, so a lack of either runs it. Version 2 sets motive_ without
  // schnitte_, and after it this step still runs and replaces those motifs.
  if (!schnitte_ || !motive_) calculateIntersections();
}

// Row k holds the differences from tone k to the tones after it, so the last row is empty, yet
// there is a row for every tone and row numbers are tone indices. Four tones give rows of at most
// 3, 2, 1 and 0 entries, as equal differences fall together in the set.
Ref<ns::Array> MotivAnalyse::diffTableForMelodie(const Melodie* melodie) {
  const std::int64_t n = melodie ? melodie->count() : 0;
  auto table = ns::Array::mutableArray(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) {
    auto set = ns::Set::mutableSet();
    for (std::int64_t j = k + 1; j < n; ++j)
      set->addObject(EHTon::diff(melodie->tonAt(k), melodie->tonAt(j)).get());
    table->addObject(set.get());
  }
  return table;
}

void MotivAnalyse::caldulateDifferences() {
  if (!melodies_) calculateMelodies();
  auto list = ns::Array::mutableArray(static_cast<std::size_t>(operationsCount_));
  for (std::int32_t i = 0; i < operationsCount_; ++i)
    list->addObject(diffTableForMelodie(melodieForOperationNr(i)).get());
  diffMelodies_ = list;
}

void MotivAnalyse::calculateIntersections() {
  if (!diffMelodies_) caldulateDifferences();
  // Must be set before the loop, since the intersection method reads its rows from this field.
  // When the melody is compared with itself, the table at position 0 serves again instead of being
  // built twice.
  dropDiffMelodie_ = sameMelodie() ? Ref<ns::Array>(diffMelodieForOperationNr(0))
                                   : diffTableForMelodie(compareMelodie());
  auto schnitte = ns::Array::mutableArray(static_cast<std::size_t>(operationsCount_));
  auto motive = ns::Array::mutableArray(static_cast<std::size_t>(operationsCount_));
  for (std::int32_t i = 0; i < operationsCount_; ++i) {
    const std::int32_t p = operation_[i];
    // A minimum of 0 lets a single shared difference make a motif for codes 0 and 2; codes 1 and 3
    // need two.
    auto [cells, motifs] = makeSchnittForTableMinCountOperationNrCalculateMotives(
        diffMelodieForOperationNr(i), p == 0 || p == 2 ? 0 : 2, i, true);
    schnitte->addObject(cells.get());
    motive->addObject(motifs.get());
  }
  schnitte_ = schnitte;
  motive_ = motive;
}

std::pair<Ref<ns::Array>, Ref<ns::Array>>
MotivAnalyse::makeSchnittForTableMinCountOperationNrCalculateMotives(const ns::Array* table,
                                                                     std::int32_t minCount,
                                                                     std::int32_t index,
                                                                     bool calculateMotives) {
  NS_PARAMETER_ASSERT(index >= 0 && index < operationsCount_);
  auto rows = ns::Array::mutableArray();
  auto motifs = ns::Array::mutableArray();
  const bool skip = skipsDiagonal(operation_[index]);
  const std::int64_t compareCount =
      dropDiffMelodie_ ? static_cast<std::int64_t>(dropDiffMelodie_->count()) : 0;
  const std::int64_t count = table ? static_cast<std::int64_t>(table->count()) : 0;
  // When the diagonal is skipped, only pairs with j above k are visited: 4 tones on each side give
  // 3 + 2 + 1 = 6 cells instead of 16. A row then begins at j = k + 1, so its cell c belongs to
  // tone k + 1 + c. The signed bound matters: an empty compare table gives -1 and the loop does
  // not run.
  for (std::int64_t k = 0; k < compareCount - (skip ? 1 : 0); ++k) {
    const auto* compareSet = ns::as<ns::Set>(dropDiffMelodie_->objectAtIndex(k));
    auto row = ns::Array::mutableArray();
    for (std::int64_t j = skip ? k + 1 : 0; j < count; ++j) {
      const auto* own = ns::as<ns::Set>(table->objectAtIndex(j));
      auto cell = ns::Set::mutableSet();
      // The two sets hold separately made difference objects, so a match rests on the equality of
      // tones, not on identity.
      for (const auto& v : *compareSet)
        if (own->containsObject(v.get())) cell->addObject(v.get());
      // A cell below the minimum is emptied, not left out, which keeps the later cells of the row
      // in place; being empty, it also yields no motif.
      if (static_cast<std::int64_t>(cell->count()) < minCount) cell = ns::Set::mutableSet();
      if (calculateMotives && cell->count() > 0)
        motifs->addObject(calculateFlattenedM1M2S1(index, static_cast<std::int32_t>(k),
                                                   static_cast<std::int32_t>(j), cell.get())
                              .get());
      row->addObject(cell.get());
    }
    rows->addObject(row.get());
  }
  return {rows, motifs};
}

Ref<MotivRelation> MotivAnalyse::calculateFlattenedM1M2S1(std::int32_t index,
                                                          std::int32_t compareTone,
                                                          std::int32_t tone,
                                                          const ns::Set* vectors) {
  // Has to pick the same melody whose table calculateIntersections put into dropDiffMelodie_, or
  // compareTone would index the wrong tones.
  const Melodie* compare = sameMelodie() ? melodieForOperationNr(0) : compareMelodie();
  const Melodie* own = melodieForOperationNr(index);
  NS_PARAMETER_ASSERT(compare && own && compareTone >= 0 && tone >= 0 &&
                      compareTone < compare->count() && tone < own->count());
  // Each motif is its start tone plus one tone per shared difference, so 3 vectors give 4 tones on
  // either side. Null vectors leave the start tones alone.
  Ref<EHTon> a = compare->tonAt(compareTone)->copyTon();
  Ref<EHTon> b = own->tonAt(tone)->copyTon();
  auto urbild = ns::Array::with({Ref<ns::Object>(a)}, true);
  auto bild = ns::Array::with({Ref<ns::Object>(b)}, true);
  if (vectors)
    for (const auto& d : *vectors) {
      urbild->addObject(a->addTon(static_cast<EHTon*>(d.get())).get());
      bild->addObject(b->addTon(static_cast<EHTon*>(d.get())).get());
    }
  // A set gives its elements in no promised order, so both lists are put in onset order before
  // they become melodies.
  sortByOnset(*urbild);
  sortByOnset(*bild);
  auto bildMelodie = Melodie::melodieWithTones(bild.get());
  // These tones come from the melody already transformed by this operation, and the same operation
  // is applied to them once more. It comes after the sort because codes 2 and 3 also reverse the
  // list.
  bildMelodie->applyOperation(operation_[index]);
  return MotivRelation::motivRelationWithUrbildBildTransformation(
      Melodie::melodieWithTones(urbild.get()), bildMelodie.get(), operation_[index]);
}

// ---- diagnostics

std::string MotivAnalyse::perOperation(const char* title, bool sameLine,
                                       const Ref<ns::Array>& list) const {
  std::string out = title;
  for (std::int32_t i = 0; i < operationsCount_; ++i) {
    // A list that is missing or too short prints "(null)" for the operation. The label below is
    // the operation code, not the position.
    const ns::Object* o = list && static_cast<std::size_t>(i) < list->count()
                              ? list->objectAtIndex(static_cast<std::size_t>(i))
                              : nullptr;
    const std::string text = o ? o->description() : "(null)";
    const std::string number = std::to_string(operation_[i]);
    out += sameLine ? "\noperation " + number + ":" + text + "\n"
                    : "\noperation " + number + ":\n" + text;
  }
  return out;
}

// Reports the stored results as they stand and starts no calculation, so a key asked for too early
// shows "(null)". An unknown key answers null.
Ref<ns::String> MotivAnalyse::infoForKey(std::string_view key) const {
  if (key == "originalMelody") {
    const Melodie* m = originalMelodie();
    return ns::String::with("Original Melody length " + std::to_string(m ? m->count() : 0) + ": " +
                            (m ? m->description() : "(null)"));
  }
  if (key == "melody") return ns::String::with(perOperation("MelodyInfo", false, melodies_));
  if (key == "diff") return ns::String::with(perOperation("DiffInfo", true, diffMelodies_));
  if (key == "dropDiff")
    return ns::String::with("dropDiffInfo (Array of Sets):\n" +
                            (dropDiffMelodie_ ? dropDiffMelodie_->description() : "(null)"));
  if (key == "schnitt") return ns::String::with(perOperation("SchnittInfo", false, schnitte_));
  if (key == "motiv") return ns::String::with(perOperation("MotivInfo", false, motive_));
  return nullptr;
}
