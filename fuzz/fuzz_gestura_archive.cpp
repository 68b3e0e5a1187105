// Stemma archives of arbitrary bytes. A stemma that reads is walked: the
// hierarchy queries of every score, its leaves, the field and the performed
// event at its kernel events, the closest points of its initial set's
// simplices, and a field operator's performance of its events on small
// budgets; then it is archived again. Work per input stays bounded.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/StemmaArchive.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Exception.h"
#include "fuzz/NoLeakDetection.h"

namespace {

constexpr std::size_t MaxScores = 64;
constexpr std::uint64_t MaxEvents = 32;

void walkSimplices(InitialSet* set, MatrixEvent* e) {
  if (!set || !e) return;
  const ns::Ref<InitialSet> flat = set->flatten();
  for (std::int32_t i = 0; flat && i < flat->listCount() && i < 32; ++i) {
    Simplex* s = flat->initialSetAt(i)->simplex();
    if (!s) continue;
    const ns::Ref<MatrixEvent> x = e->parajectTo(s->space());
    if (!x) continue;
    s->minimalSimplexPointTo(x.get());
    s->isVeryNearTo(x.get());
    s->minimalSimplexParameterToIn(x.get(), x.get());
  }
  set->veryNearInitialSetTo(e);
}

void walk(LocalGestura& score) {
  for (std::uint8_t a = 0; a < 64; ++a) {
    score.hierarchyClosureOfSpace(a);
    score.fundamentOfSpace(a);
    score.isDecomposableSpace(a);
  }
  score.collectLeavesAt(-1);
  for (std::uint64_t i = 0; i < score.kernel()->count() && i < MaxEvents; ++i) {
    auto* e = static_cast<MatrixEvent*>(score.kernel()->objectAt(i));
    score.performanceFieldPointerAt(e);
    score.performedEventAt(e);
    walkSimplices(score.initialSet(), e);
  }
  // The progress panel needs a window system: events are performed one by one.
  if (auto* field = ns::as<GenericFieldOperator>(&score)) {
    field->setCmax(50)->setLimit(5);
    for (std::uint64_t i = 0; i < field->kernel()->count() && i < MaxEvents; ++i)
      field->performanceOfEventAndInitialSet(
          static_cast<MatrixEvent*>(field->kernel()->objectAt(i)), field->initialSet());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  ns::Ref<LocalGestura> root;
  try {
    root = readStemma(*ns::Data::with(bytes, size));
  } catch (const ns::Exception&) {
    return 0;
  }
  std::vector<LocalGestura*> pending{root.get()};
  std::unordered_set<LocalGestura*> seen;
  while (!pending.empty() && seen.size() < MaxScores) {
    LocalGestura* score = pending.back();
    pending.pop_back();
    if (!seen.insert(score).second) continue;
    walk(*score);
    for (std::int32_t i = 0; i < score->daughterCount(); ++i)
      pending.push_back(score->daughterAt(i));
  }
  ns::Archiver::archivedDataWithRootObject(root.get());
  return 0;
}
