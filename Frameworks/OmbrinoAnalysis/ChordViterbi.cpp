// How a chord enters the Viterbi model of its sequence: its symbol and its
// emission column.
#include <algorithm>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

namespace {

// Symbols of one pitch-class set whose values differ are told apart above
// the set's 16 bits.
constexpr std::int64_t variantStep = 1 << 16;

// Appends a zero column to b, so the engine holds L + 1 symbols.
void addColumn(TQViterbi& v) {
  const auto n = static_cast<std::size_t>(v.N), l = static_cast<std::size_t>(v.L);
  auto grown = ViterbiBuffer<double>::allocate(n * (l + 1));
  if (grown.empty() && n > 0)
    ns::Exception::raise(ns::GenericException, "no room for another Viterbi symbol");
  for (std::size_t s = 0; s < n; ++s)
    std::copy_n(v.b.data() + s * l, l, grown.data() + s * (l + 1));
  v.b = std::move(grown);
  ++v.L;
}

}  // namespace

void Chord::addSymbolsToViterbiSymbols(ns::Dictionary* symbols) const {
  auto key = ns::Number::withInt(myPitchClasses & 0xFFFF);
  if (!symbols->objectForKey(key.get()))
    symbols->setObjectForKey(
        ns::Number::withLongLong(static_cast<std::int64_t>(symbols->count())).get(), key.get());
}

void Chord::addValuesToViterbiContext(TQViterbiContext* context) const {
  TQViterbi& v = *context->viterbi;
  if (context->nextObservationPosition < 0 || context->nextObservationPosition >= v.T ||
      static_cast<std::size_t>(v.T) > v.ob.size())
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "the Viterbi model holds fewer times than the sequence has chords");
  const std::span<const double> values = context->useLevelMatrix ? levelMatrix() : riemannMatrix();
  auto valueAt = [&](int s) {
    return s < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(s)] : 0.0;
  };
  auto columnAgrees = [&](int o) {
    for (int s = 0; s < v.N; ++s)
      if (v.b[static_cast<std::size_t>(s) * v.L + o] != valueAt(s)) return false;
    return true;
  };
  // The first symbol of the set that is new to this filling, or whose
  // column holds this chord's values.
  for (std::int64_t key = myPitchClasses & 0xFFFF;; key += variantStep) {
    auto keyNumber = ns::Number::withLongLong(key);
    const auto* known = ns::as<ns::Number>(context->symbols->objectForKey(keyNumber.get()));
    int o;
    if (known) {
      o = known->intValue();
    } else {
      o = static_cast<int>(context->symbols->count());
      context->symbols->setObjectForKey(ns::Number::withInt(o).get(), keyNumber.get());
    }
    while (o >= v.L) addColumn(v);
    const bool processed = context->processedSymbols->containsObject(keyNumber.get());
    if (processed && !columnAgrees(o)) continue;
    if (!processed) {
      context->processedSymbols->addObject(keyNumber.get());
      for (int s = 0; s < v.N; ++s) v.b[static_cast<std::size_t>(s) * v.L + o] = valueAt(s);
    }
    v.ob[static_cast<std::size_t>(context->nextObservationPosition++)] = o;
    return;
  }
}
