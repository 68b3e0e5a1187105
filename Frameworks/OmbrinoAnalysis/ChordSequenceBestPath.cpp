// The best path of a chord sequence by the local search, and the weights
// derived from the loci on the path.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Frameworks/TQFoundation/TqOwner.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/ScopeExit.h"

namespace {

bool supported(const Chord& c) { return c.supportStart() < c.locusCount(); }

// A supported chord of a search window: its support loci in order and, for
// each, weight profile x ln(level), the term the value adds for it.
struct WindowChord {
  std::vector<int> loci;
  std::vector<double> terms;
};

// The combinations of the window's supported chords in the odometer's order
// (the last chord fastest), each valued left to right as combinationValue
// sums it, term by term and distance by distance, so the values are the
// same bit for bit; only the prefix of the chords that did not move is kept
// instead of summed again. Answers the target's locus in the first
// combination of the highest value.
int bestLocusOfWindow(const std::vector<WindowChord>& window, std::size_t target,
                      const double* distances, std::size_t locusCount) {
  const std::size_t m = window.size(), last = m - 1;
  std::vector<std::size_t> at(m, 0);
  // prefix[i]: the value of chords 0..i at their current loci.
  std::vector<double> prefix(m, 0.0);
  const auto locusOf = [&](std::size_t i) { return window[i].loci[at[i]]; };
  const auto extend = [&](std::size_t i) {
    const double before = i == 0 ? 0.0 : prefix[i - 1];
    double value = before + window[i].terms[at[i]];
    if (i > 0)
      value -= distances[static_cast<std::size_t>(locusOf(i - 1)) * locusCount + locusOf(i)];
    prefix[i] = value;
  };
  for (std::size_t i = 0; i < last; ++i) extend(i);
  const WindowChord& fastest = window[last];
  bool first = true;
  double bestValue = 0;
  int best = 0;
  for (;;) {
    const double before = last == 0 ? 0.0 : prefix[last - 1];
    const double* row =
        last == 0 ? nullptr : distances + static_cast<std::size_t>(locusOf(last - 1)) * locusCount;
    for (std::size_t q = 0; q < fastest.loci.size(); ++q) {
      double value = before + fastest.terms[q];
      if (row) value -= row[fastest.loci[q]];
      if (first || value > bestValue) {
        first = false;
        bestValue = value;
        best = target == last ? fastest.loci[q] : locusOf(target);
      }
    }
    std::size_t k = last;
    while (k > 0 && at[k - 1] + 1 == window[k - 1].loci.size()) --k;
    if (k == 0) return best;
    ++at[k - 1];
    for (std::size_t i = k; i < last; ++i) at[i] = 0;
    for (std::size_t i = k - 1; i < last; ++i) extend(i);
  }
}

}  // namespace

void ChordSequence::calcBestPath() {
  if (isBestPathCalculated) return;
  if (!myCalcBestPathSelector.empty())
    perform(myCalcBestPathSelector);
  else
    runLocalSearch();
  if (!isBestPathCalculated) return;
  bestPathWeight();
  const int first = firstIndex(), last = lastIndex();
  myStartWeight = first < count() ? bestPathWeightAt(first) : 0;
  myEndWeight = last >= 0 ? bestPathWeightAt(last) : 0;
}

void ChordSequence::runLocalSearch() {
  const int n = count();
  auto owner = ns::make<TqOwner>();
  ns::Ref<ProgressPanel> panel;
  if (tqLoadNibNamedFu("Progress.nib", owner.get()))
    panel = ns::Ref<ProgressPanel>(ns::as<ProgressPanel>(owner->property()));
  auto closePanel = ns::scopeExit([&] {
    if (panel) panel->close();
  });
  if (panel) {
    panel->progressView()->setDoubleValue(0);
    panel->progressView()->setMaxValue(n);
    panel->setTitle("Path Calculation Progress");
    panel->setString("");
    panel->makeKeyAndOrderFront();
    panel->progressView()->display();
  }
  // Asking whether to stop and drawing the panel take longer than the search
  // of a chord, so both happen before the first chord and then every 20 ms.
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastPoll;
  int i = 0;
  for (; i < n; ++i) {
    if (i == 0 || Clock::now() - lastPoll >= std::chrono::milliseconds(20)) {
      if (ns::calculationShouldStop()) break;
      if (panel) {
        panel->setString(ns::format("Calculating path at\n chord %d of %d", i + 1, n));
        panel->progressView()->setDoubleValue(i);
        panel->progressView()->display();
      }
      lastPoll = Clock::now();
    }
    // Nothing computes weights meanwhile, so dropping them once will do.
    if (i == 0) invalidateWeights();
    searchBestLocusAt(i);
  }
  isBestPathCalculated = i == n;
}

int ChordSequence::windowStart(int index) const { return std::max(0, index - myCausalDepth); }

int ChordSequence::windowEnd(int index) const {
  return static_cast<int>(
      std::min<std::int64_t>(static_cast<std::int64_t>(index) + myFinalDepth, count() - 1));
}

void ChordSequence::calcBestPathAt(int index) {
  invalidateWeights();
  searchBestLocusAt(index);
}

void ChordSequence::searchBestLocusAt(int index) {
  if (index < 0 || index >= count()) return;
  Chord& chord = *chordAt(index);
  if (!supported(chord)) return;
  setWorkPathToSupportStartAround(index);
  // Unsupported chords add nothing to a value and never move.
  std::vector<WindowChord> window;
  std::size_t target = 0;
  for (int c = windowStart(index); c <= windowEnd(index); ++c) {
    Chord& member = *chordAt(c);
    if (!supported(member)) continue;
    if (c == index) target = window.size();
    WindowChord& w = window.emplace_back();
    for (int l = member.supportStart(); l < member.locusCount(); l = member.nextSupportIndexTo(l)) {
      w.loci.push_back(l);
      w.terms.push_back(myWeightProfile * std::log(member.levelAtLocus(l)));
    }
  }
  const int best = bestLocusOfWindow(window, target, myDistanceMatrix.data(),
                                     static_cast<std::size_t>(myLocusCount));
  // The work loci as the odometer leaves them, which archives keep: every
  // chord at its last support locus; one that moved retains the locus before
  // it, and every chord after one that moved its own, as that move reset it.
  bool moved = false;
  for (int c = windowStart(index); c <= windowEnd(index); ++c) {
    Chord& member = *chordAt(c);
    int before = -1, lastLocus = -1;
    for (int l = member.supportStart(); l < member.locusCount(); l = member.nextSupportIndexTo(l))
      before = std::exchange(lastLocus, l);
    if (before >= 0) {
      member.setWorkLocus(before);
      member.retainWorkLocus();
      member.setWorkLocus(lastLocus);
      moved = true;
    } else if (moved) {
      member.retainWorkLocus();
    }
  }
  chord.setRiemannLocusOfTo(0, best);
}

void ChordSequence::setWorkPathToSupportStartAround(int index) {
  for (int c = windowStart(index); c <= windowEnd(index); ++c)
    chordAt(c)->resetWorkLocusToSupportStart();
}

void ChordSequence::resetWorkPathToSupportStart() {
  for (int c = 0; c < count(); ++c) chordAt(c)->resetWorkLocusToSupportStart();
}

int ChordSequence::increaseIndexAround(int index) {
  if (index < 0 || index >= count() || !supported(*chordAt(index))) return -1;
  const int start = windowStart(index), end = windowEnd(index);
  for (int k = end; k >= start; --k) {
    Chord& moving = *chordAt(k);
    if (moving.maxWorkSupportIndex()) continue;
    moving.retainWorkLocus();
    moving.setWorkLocus(moving.nextSupportIndexTo(moving.workLocus()));
    for (int later = k + 1; later <= end; ++later) {
      chordAt(later)->retainWorkLocus();
      chordAt(later)->resetWorkLocusToSupportStart();
    }
    return k;
  }
  return -1;
}

int ChordSequence::previousLevelledChord(int index, int start, int slot) const {
  for (int p = index - 1; p >= start; --p)
    if (chordAt(p)->levelAtPath(slot) != 0) return p;
  return -1;
}

double ChordSequence::combinationValue(int from, int end, int start, int slot) const {
  const int p = previousLevelledChord(from, start, 2);
  int previous = p >= 0 ? chordAt(p)->workLocus() : -1;
  double value = 0;
  for (int c = from; c <= end; ++c) {
    const Chord& chord = *chordAt(c);
    const int locus = chord.locusOfPath(slot);
    const double level = chord.levelAtLocus(locus);
    if (level == 0) continue;
    value += myWeightProfile * std::log(level);
    if (previous >= 0)
      value -= myDistanceMatrix[static_cast<std::size_t>(previous) * myLocusCount + locus];
    previous = locus;
  }
  return value;
}

double ChordSequence::pathWeightDifferenceAround(int index, int moved) const {
  if (moved < 0 || count() == 0) return 0;
  const int end = std::min(windowEnd(index), lastIndex());
  const int start = std::max(windowStart(index), firstIndex());
  return combinationValue(moved, end, start, 2) - combinationValue(moved, end, start, 1);
}

int ChordSequence::workLocusAt(int index) const {
  return index >= 0 && index < count() ? chordAt(index)->workLocus() : myLocusCount;
}

int ChordSequence::firstIndex() const {
  int i = 0;
  while (i < count() && !supported(*chordAt(i))) ++i;
  return i;
}

int ChordSequence::lastIndex() const {
  int i = count() - 1;
  while (i >= 0 && !supported(*chordAt(i))) --i;
  return i;
}

double ChordSequence::firstWeight() const {
  const int i = firstIndex();
  return i < count() ? chordAt(i)->levelAtPath(0) : 0;
}

double ChordSequence::lastWeight() const {
  const int i = lastIndex();
  return i >= 0 ? chordAt(i)->levelAtPath(0) : 0;
}

double ChordSequence::approxCalculations() const {
  double total = 0;
  for (int i = 0; i < count(); ++i) {
    double product = 1;
    for (int c = windowStart(i); c <= windowEnd(i); ++c)
      if (const int card = chordAt(c)->supportCard()) product *= card;
    total += product;
  }
  return total;
}

// Weights ---------------------------------------------------------------------

void ChordSequence::bestPathWeight() {
  const int n = count();
  const double wp = myWeightProfile;
  int k = 1;
  // The first chord with a level at its path locus opens the running mean,
  // so no logarithm of 0 is taken.
  int previous = -1;
  for (int i = 0; i < n; ++i) {
    Chord& chord = *chordAt(i);
    const double level = chord.levelAtPath(0);
    if (level == 0) {
      chord.setBestWeight(0);
      continue;
    }
    if (previous < 0) {
      chord.setBestWeight(std::pow(level, wp / n));
    } else {
      const Chord& p = *chordAt(previous);
      const double a = std::log(p.bestWeight()) * n * k;
      const double d = myDistanceMatrix[static_cast<std::size_t>(p.locusOfPath(0)) * myLocusCount +
                                        chord.locusOfPath(0)];
      chord.setBestWeight(std::exp(((wp * std::log(level) - d) / (k + 1) + a / (k + 1)) / n));
    }
    ++k;
    previous = i;
  }
}

double ChordSequence::bestPathWeightAt(int index) const {
  const Chord* c = chordAt(index);
  return c ? c->bestWeight() : 0;
}

double ChordSequence::normalizeFactorAt(int index) const {
  const Chord* chord = chordAt(index);
  const double s = myStartWeight, e = myEndWeight;
  if (!chord || !supported(*chord) || s == 0 || e == 0) return 1;
  const int first = firstIndex(), last = lastIndex();
  if (first == last) return 1 / s;
  const double h = std::exp(myGlobalSlope);
  const double t0 = onsetAt(first), t1 = onsetAt(last), t = chord->onset();
  const double denominator = (e - s) * (t - t0) + (t1 - t0) * s;
  // Chords of one onset (only in a damaged archive) span no line.
  if (denominator == 0) return 1;
  return ((h - 1) * (t - t0) + (t1 - t0)) / denominator;
}

double ChordSequence::normalizedbestPathWeightAt(int index) const {
  const Chord* chord = chordAt(index);
  if (!chord || !supported(*chord)) return 0;
  return chord->bestWeight() * normalizeFactorAt(index);
}

double ChordSequence::relativeWeightAt(int index, int tone) const {
  Chord* chord = chordAt(index);
  if (!chord || !supported(*chord)) return 0;
  return chord->relativeWeightOfToneAtLocus(tone, chord->locusOfPath(0)) *
         normalizedbestPathWeightAt(index);
}

void ChordSequence::addTonvelWeightsToWeight(Weight* weight) const {
  for (int i = 0; i < count(); ++i) {
    const Chord& chord = *chordAt(i);
    const auto pitches = chord.pitchList();
    for (int j = 0; j < static_cast<int>(pitches.size()); ++j) {
      const double h = pitches[static_cast<std::size_t>(j)];
      const double w = relativeWeightAt(i, j);
      const ns::Array* events = chord.storedEvents();
      if (!events) {
        weight->addWeightAtEHLDGC(w, chord.onset(), h, 0, 0, 0, 0);
        continue;
      }
      for (const auto& o : *events)
        if (const auto* e = ns::as<MatrixEvent>(o.get()); e && e->doubleValueAtIndex(1) == h)
          weight->addWeightAtEHLDGC(w, e->doubleValueAtIndex(0), h, 0, 0, 0, 0);
    }
  }
}

bool ChordSequence::isWeightCalculated() const {
  if (!isBestPathCalculated) return false;
  for (int i = 0; i < count(); ++i)
    if (!chordAt(i)->isWeightCalculated()) return false;
  return true;
}
