// The Viterbi model of a chord sequence: loci as states, chords as times,
// emission columns as symbols, transitions from the locus distances.
#include <cmath>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

namespace {

// Builds a Viterbi model from the sequence, runs it, and writes the resulting states back as the
// chords' loci in slot 0. Building and filling are separate steps: the first fixes sizes and start
// values, the second writes emissions and transitions and can be repeated on the same context. A
// context held in myViterbiContext is run as it stands, so changed chords or distances reach it
// only through another filling. Transitions come from myDistanceMatrix, which therefore has to be
// computed beforehand.
constexpr const char* initializationBlockKey = "ViterbiInitializationBlock:";
constexpr const char* transitionBlockKey = "LocusDistance2TransitionMatrix:";

}  // namespace

ns::Ref<TQViterbiContext> ChordSequence::makeViterbiContextUseLevelMatrix(bool useLevelMatrix) {
  auto context = ns::make<TQViterbiContext>();
  context->useLevelMatrix = useLevelMatrix;
  TQViterbi& v = *context->viterbi;
  v.N = myLocusCount;
  v.T = count();
  // Chords register their symbols before L is read, since the allocation is sized by it. Chords
  // with the same pitch classes share a symbol here; filling adds columns where their values
  // differ.
  for (int t = 0; t < v.T; ++t) chordAt(t)->addSymbolsToViterbiSymbols(context->symbols.get());
  v.L = static_cast<std::int32_t>(context->symbols->count());
  v.viterbiAllocation();
  const auto* init =
      myTonvelSpace ? ns::as<ns::Array>(myTonvelSpace->objectForKey("ViterbiInitValues")) : nullptr;
  v.viterbiAllocateModelUsePiUseSFUseCustomFactors(init != nullptr, false, true);
  // Surplus values are ignored, and entries that are no numbers become 0.
  if (init)
    for (std::size_t i = 0; i < init->count() && i < v.pi.size(); ++i)
      v.pi[i] = ScriptBlock::doubleValueOf(init->objectAtIndex(i)).value_or(0.0);
  // Called after the start values are in, so the script can still override them.
  if (ScriptBlock* block = scriptBlockForKey(initializationBlockKey))
    block->value({ns::Ref<ns::Object>(&v)});
  return context;
}

void ChordSequence::addProbabilitiesToViterbiContext(TQViterbiContext* context) {
  // Each filling starts over, so every column holds the chords' values now.
  context->nextObservationPosition = 0;
  // With the set emptied, the first chord of each symbol overwrites its column instead of being
  // compared with old values. The symbol dictionary stays, so columns keep their numbers.
  context->processedSymbols = ns::Set::mutableSet();
  context->viterbi->nextT = 0;
  for (int t = 0; t < count(); ++t) chordAt(t)->addValuesToViterbiContext(context);
  addValuesToViterbi(context->viterbi.get());
}

ns::Ref<TQViterbi> ChordSequence::makeViterbiUseLevelMatrix(bool useLevelMatrix) {
  auto context = makeViterbiContextUseLevelMatrix(useLevelMatrix);
  addProbabilitiesToViterbiContext(context.get());
  return context->viterbi;
}

void ChordSequence::addValuesToViterbi(TQViterbi* viterbi) {
  const auto n = static_cast<std::size_t>(myLocusCount);
  if (n == 0) return;
  // The loop below writes n * n entries, so a model built for another space is refused.
  if (static_cast<std::size_t>(viterbi->N) != n || viterbi->a.size() != n * n)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "the Viterbi model's states are not the sequence's loci");
  auto row = ViterbiBuffer<double>::allocate(n);
  if (row.empty()) return;
  double factor = 1.0;
  if (myTonvelSpace)
    if (auto f = ScriptBlock::doubleValueOf(myTonvelSpace->objectForKey("TransitionFactor")))
      factor = *f;
  // The key's presence decides; its value is not looked at.
  const bool raw = myTonvelSpace && myTonvelSpace->objectForKey("NoTransitionProbabilityScaling");
  ScriptBlock* block = scriptBlockForKey(transitionBlockKey);
  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // Distances not yet computed read as 0.
      const double d = i * n + j < myDistanceMatrix.size() ? myDistanceMatrix[i * n + j] : 0.0;
      row[j] = block ? ScriptBlock::doubleValueOf(block->value({ScriptBlock::number(d)}).get())
                           .value_or(0.0)
                     : std::exp(-d * myDistanceFactor) * factor;
      sum += row[j];
    }
    double* a = viterbi->a.data() + i * n;
    // Rows are scaled to sum 1: weights 1 and 3 become 0.25 and 0.75. A positive TransitionFactor
    // cancels out here and shows only in raw mode. A row with no positive sum becomes uniform.
    for (std::size_t j = 0; j < n; ++j)
      a[j] = raw ? row[j] : sum > 0 ? row[j] / sum : 1.0 / static_cast<double>(n);
  }
}

// Refreshes the transitions alone; the emission columns keep their values.
void ChordSequence::resetViterbiTransitionValues() {
  if (myViterbiContext) addValuesToViterbi(myViterbiContext->viterbi.get());
}

void ChordSequence::setBestPathFromViterbi(TQViterbi* viterbi) {
  myStartoverPositions = ns::Array::mutableArray();
  if (viterbi->startOverTs) myStartoverPositions->addObjectsFromArray(*viterbi->startOverTs);
  // Chords beyond the end of the path keep their locus.
  const int n = std::min<int>(count(), static_cast<int>(viterbi->path.size()));
  for (int t = 0; t < n; ++t)
    chordAt(t)->setLocusOfPathToIndex(0, viterbi->path[static_cast<std::size_t>(t)]);
}

// With a kept context the argument has no effect, since that model is already filled.
void ChordSequence::viterbiCalcBestPathUseLevelMatrix(bool useLevelMatrix) {
  ns::Ref<TQViterbi> engine =
      myViterbiContext ? myViterbiContext->viterbi : makeViterbiUseLevelMatrix(useLevelMatrix);
  engine->viterbiAlgorithm();
  setBestPathFromViterbi(engine.get());
  // A temporary engine gives up its model only after the path has been copied to the chords; a
  // kept one retains it for the next run.
  if (!myViterbiContext) engine->viterbiDeallocateModelAndPath(true);
  // When calcBestPath gets here through its selector, it goes on to the weights only if this is
  // set.
  isBestPathCalculated = true;
}
