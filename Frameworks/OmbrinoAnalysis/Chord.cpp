/*
 * Holds the pitches sounding at one onset and rates them against each pair of function and
 * tonality, called a locus, of the owning ChordSequence. Pitches reduce to a twelve-bit set of
 * pitch classes, and a change of that set drops the tone weights and rebuilds the list of shortest
 * third streams. calcRiemannMatrix then fills the ratings, calcLevelMatrixWithLevel keeps those
 * above a threshold, and the nonzero levels form the support that the three path slots point into.
 * Adding a pitch does not redo the matrices, so callers run these steps in that order. Both
 * matrices are flat, at function * tonality count + tonality.
 */
#include "Frameworks/OmbrinoAnalysis/Chord.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

NS_REGISTER_CLASS_WITH(Chord, TqRefCountObject, 3, [](ns::Class& c) {
  c.addProtocol("Ordering");
  c.addProtocol("Inspectable");
  NS_OPERATION(c, "inspectorNibFile", &Chord::inspectorNibFile);
  NS_OPERATION(c, "pitchListString", &Chord::pitchListString);
  NS_OPERATION(c, "invalidate", &Chord::invalidate);
})

namespace {

// When the owner has a script block under this key, the block replaces the built-in rating methods
// altogether.
constexpr const char* riemannBlockKey = "Chord:calcRiemannValueAtFunction:andTonic:";
constexpr const char* summationBlockKey = "ChordSummationFormulaBlock:";

// One switch serves all chords of the process. Turning it off affects events added later; those
// already stored stay.
bool& storesEvents() {
  static bool on = true;
  return on;
}

struct MapNumbers {
  std::array<double, TonvelMapNumberCount> closure;
  std::array<double, TonvelMapNumberCount> injection;
};

// Filled on first request per pitch-class set and kept for the process.
const MapNumbers& mapNumbersFor(int set) {
  // A slot for each of the 2^12 possible sets, filled when first asked for. Slots are never freed
  // or replaced, so spans into them stay valid.
  static std::array<std::unique_ptr<MapNumbers>, 4096> cache;
  auto& slot = cache[static_cast<std::size_t>(set & 0xFFF)];
  if (!slot) {
    slot = std::make_unique<MapNumbers>();
    const int x = set & 0xFFF;
    const int size = std::popcount(static_cast<unsigned>(x));
    // Map number k sends pitch class p to (k / 12) * p + k % 12, modulo 12. For the set {0, 4, 7}
    // and k = 15 the factor is 1 and the shift 3: the images are 3, 7 and 10, only 7 lies in the
    // set, so kept is 1, the closure number 0 and the injection number 1/3.
    for (int k = 0; k < TonvelMapNumberCount; ++k) {
      int kept = 0;
      for (int p = 0; p < 12; ++p)
        if (x & (1 << p) && x & (1 << ((k / 12 * p + k % 12) % 12))) ++kept;
      // Members are counted by where they land, not by distinct images. A map with factor 0 sends
      // all of them to one class, and its closure number is 1 when that class is in the set.
      slot->closure[k] = kept == size ? 1.0 : 0.0;
      // 0/0 for the empty set, as the injection share is undefined there.
      slot->injection[k] = static_cast<double>(kept) / size;
    }
  }
  return *slot;
}

constexpr int indexE = 0;
constexpr int indexH = 1;

// The event when it has an onset and a pitch.
const MatrixEvent* toneEvent(const ns::Object* o) {
  const auto* e = ns::as<MatrixEvent>(o);
  // Bit 0 of the space stands for the onset and bit 1 for the pitch, matching the two coordinate
  // indices above; both must be present.
  return e && (e->space() & 3) == 3 ? e : nullptr;
}

// Division by zero gives 0 here, so a chord without tonalities or modeless functions still gets an
// answer.
int safeDiv(int a, int b) { return b ? a / b : 0; }

// Whether a text holds exactly one printf conversion of a number of the
// given kind and nothing that reads further arguments.
bool isSingleNumberFormat(const std::string& format, bool asInt) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // A doubled percent sign prints itself and takes no argument, so it is not counted.
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string::npos) ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && format[i] == '.')
      while (++i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
      }
    // "%lf" means the same as "%f" and is allowed. For integers the length mark is refused,
    // because "%ld" would read a long where an int is passed.
    if (!asInt && i < format.size() && format[i] == 'l') ++i;
    if (i >= format.size()) return false;
    const std::string_view accepted = asInt ? "di" : "fFeEgGaA";
    // A star for width or precision also ends here, as it would read a further argument.
    if (accepted.find(format[i]) == std::string::npos) return false;
    ++conversions;
  }
  // "%d%%" passes with one conversion, while "%d %d" has two and plain text has none.
  return conversions == 1;
}

}  // namespace

void Chord::setChordDoesStoreEvents(bool on) { storesEvents() = on; }
bool Chord::chordDoesStoreEvents() { return storesEvents(); }

Chord::Chord(ChordSequence* owner)
    : myOwnerSequence(owner), myThirdStreamList(ns::Array::mutableArray()) {
  // A chord without an owner gets no matrices here. Once setOwnerSequence has given it one,
  // invalidate takes over the counts and sizes them.
  if (!owner) return;
  myFunctionCount = owner->functionCount();
  myTonalityCount = owner->tonalityCount();
  myLocusCount = myFunctionCount * myTonalityCount;
  myRiemannMatrix.assign(static_cast<std::size_t>(myLocusCount), 0.0);
  myLevelMatrix.assign(static_cast<std::size_t>(myLocusCount), 0.0);
  // The locus count itself, one past the last locus, stands for "no locus" throughout this class.
  mySupportStart = myLocusCount;
  myLocus.fill(myLocusCount);
}

void Chord::setOwnerSequence(ChordSequence* owner) {
  // The first owner stays; later calls change nothing. The counts are not updated here either,
  // that is left to invalidate.
  if (!myOwnerSequence && owner) myOwnerSequence = owner;
}

void Chord::allocRiemannMatrixLevelMatrixPitchClassWeightsDoInit(std::span<const double> riemann,
                                                                 std::span<const double> level,
                                                                 std::span<const double> weights,
                                                                 bool doInit) {
  // The target size is fixed by the chord: a source that is too short leaves zeros at the end, and
  // surplus entries are ignored.
  auto fill = [doInit](std::vector<double>& out, std::size_t n, std::span<const double> from) {
    out.assign(n, 0.0);
    if (doInit) std::copy_n(from.begin(), std::min(n, from.size()), out.begin());
  };
  const auto loci = static_cast<std::size_t>(myLocusCount);
  fill(myRiemannMatrix, loci, riemann);
  fill(myLevelMatrix, loci, level);
  // Weights passed without data leave the present weights as they are, whereas the two matrices
  // are always refilled.
  if (weights.data()) fill(myPitchClassWeights, myPitchList.size(), weights);
}

// The function, tonality and locus counts are kept, so the matrices must be allocated again before
// anything reads them by locus.
void Chord::deallocTonvelSpace() {
  myRiemannMatrix.clear();
  myLevelMatrix.clear();
  myPitchClassWeights.clear();
}

void Chord::addToneEventPitchesFromMacroNotes(ns::Object* event, bool fromMacroNotes) {
  const auto* e = ns::as<MatrixEvent>(event);
  if (!e) return;
  // While the chord has no pitches, the latest event sets the onset. Unlike addToneEvent, this
  // method does not compare the onset of later events.
  if (myPitchList.empty()) myOnset = e->doubleValueAtIndex(indexE);
  // An event with a pitch of its own is taken alone; its satellites are looked at only when it has
  // none.
  if (toneEvent(e)) {
    storeEvent(event);
    addPitch(e->doubleValueAtIndex(indexH));
    return;
  }
  if (!fromMacroNotes || !e->satellites()) return;
  for (const auto& s : *e->satellites()) {
    const auto* note = ns::as<MatrixEvent>(s.get());
    // A satellite needs just the pitch bit. Its onset is not consulted, so the notes join the
    // chord at the onset of the event that holds them.
    if (!note || !(note->space() & 2)) continue;
    storeEvent(s.get());
    addPitch(note->doubleValueAtIndex(indexH));
  }
}

void Chord::addToneEvent(ns::Object* event) {
  const MatrixEvent* e = toneEvent(event);
  if (!e) return;
  const double onset = e->doubleValueAtIndex(indexE);
  // Onsets are compared exactly, and an event at another onset is dropped without a message.
  if (!myPitchList.empty() && onset != myOnset) return;
  if (myPitchList.empty()) myOnset = onset;
  storeEvent(event);
  addPitch(e->doubleValueAtIndex(indexH));
}

// The match is by onset and pitch, not by identity, so a different event with the same numbers
// counts as present.
bool Chord::hasToneEvent(const ns::Object* event) const {
  const MatrixEvent* e = toneEvent(event);
  return e && e->doubleValueAtIndex(indexE) == myOnset && hasPitch(e->doubleValueAtIndex(indexH));
}

void Chord::removeToneEvent(const ns::Object* event) {
  // Events of equal pitch share one entry in the pitch list, so removing one of them removes the
  // pitch for all. The list of stored events is not touched.
  if (hasToneEvent(event)) removePitch(toneEvent(event)->doubleValueAtIndex(indexH));
}

void Chord::storeEvent(ns::Object* event) {
  if (!storesEvents() || !event) return;
  // The list is made with the first event, so a null list means none was stored. Events are added
  // even when their pitch is already in the chord.
  if (!myStoredEvents) myStoredEvents = ns::Array::mutableArray();
  myStoredEvents->addObject(event);
}

void Chord::addPitch(double pitch) {
  // The list stays sorted and free of repeats. The comparisons of chords and the weights, which
  // are matched to pitches by index, depend on that order.
  auto at = std::lower_bound(myPitchList.begin(), myPitchList.end(), pitch);
  if (at == myPitchList.end() || *at != pitch) myPitchList.insert(at, pitch);
  updatePitchClasses();
}

void Chord::removePitch(double pitch) {
  auto at = std::find(myPitchList.begin(), myPitchList.end(), pitch);
  if (at != myPitchList.end()) myPitchList.erase(at);
  updatePitchClasses();
}

bool Chord::hasPitch(double pitch) const {
  return std::find(myPitchList.begin(), myPitchList.end(), pitch) != myPitchList.end();
}

bool Chord::hasPitchClass(int pitchClass) const {
  return myPitchClasses & (1 << modTwelve(pitchClass));
}

int Chord::pitchClassCount() const {
  return std::popcount(static_cast<unsigned>(myPitchClasses & 0xFFF));
}

// Moves each pitch class p to position 7p mod 12, its place in the circle of fifths: {0, 4, 7}
// becomes {0, 4, 1}. As 7 and 12 share no factor, no two classes fall together.
int Chord::fifthPitchClasses() const {
  int fifths = 0;
  for (int p = 0; p < 12; ++p)
    if (hasPitchClass(p)) fifths |= 1 << (7 * p % 12);
  return fifths;
}

void Chord::updatePitchClasses() {
  const ChordSequence* owner = ownerSequence();
  const double reference = owner ? owner->pitchReference() : 0;
  const double unit = owner ? owner->semitoneUnit() : 0;
  int set = 0;
  for (double p : myPitchList) set |= 1 << pitchClassTwelve(p, reference, unit);
  // An octave doubling leaves the set unchanged, and the search for third streams, the costly
  // part, is then spared.
  if (set == myPitchClasses) return;
  myPitchClasses = set;
  invalidateWeight();
  calcThirdStreamList();
}

void Chord::invalidate() {
  const ChordSequence* owner = ownerSequence();
  const int functions = owner ? owner->functionCount() : 0;
  const int tonalities = owner ? owner->tonalityCount() : 0;
  // The matrices are cleared only when their shape changes. With equal counts the old ratings
  // remain until calcRiemannMatrix runs again.
  if (functions != myFunctionCount || tonalities != myTonalityCount) {
    myFunctionCount = functions;
    myTonalityCount = tonalities;
    myLocusCount = functions * tonalities;
    myRiemannMatrix.assign(static_cast<std::size_t>(myLocusCount), 0.0);
    myLevelMatrix.assign(static_cast<std::size_t>(myLocusCount), 0.0);
  }
  // The owner's pitch reference or semitone unit may have changed, which can move pitches to other
  // classes.
  updatePitchClasses();
  // Needed even when the set stays the same, because the weights also depend on settings of the
  // owner such as its intra profile and method.
  invalidateWeight();
  myLocus.fill(myLocusCount);
}

void Chord::invalidateWeight() {
  myPitchClassWeights.clear();
  myIsWeightCalculated = false;
}

// True when no bit lies outside the given set: {0, 7} is within {0, 4, 7}. A chord without pitches
// is within any set.
bool Chord::isSubChordOfPitchClasses(int set) const { return (myPitchClasses & ~set) == 0; }

bool Chord::isSubChordOf(const ns::Object* chord) const {
  const auto* c = ns::as<Chord>(chord);
  return c && isSubChordOfPitchClasses(c->pitchClasses());
}

bool Chord::isSubChordOfStream(const ns::Object* stream) const {
  const auto* s = ns::as<ThirdStream>(stream);
  return s && isSubChordOfPitchClasses(s->pitchClasses());
}

// Finds the shortest third streams that start on a pitch class of the chord and contain all of its
// classes. Several of equal length are kept together.
void Chord::calcThirdStreamList() {
  myThirdStreamList->removeAllObjects();
  const int n = pitchClassCount();
  int shortest = 11;
  for (int basis = 0; basis < 12; ++basis) {
    if (!hasPitchClass(basis) || n > CardLimit(shortest)) continue;
    // The bound is read anew on each pass, so finding a shorter stream narrows the rest of the
    // search at once.
    for (int j = n - 1; j < CardLimit(shortest); ++j) {
      auto stream = ns::make<ThirdStream>(basis, j);
      if (!isSubChordOfStream(stream)) continue;
      // Streams found so far are longer than this one and no longer qualify, so they are thrown
      // out before it is added.
      if (stream->length() < shortest) myThirdStreamList->removeAllObjects();
      shortest = stream->length();
      myThirdStreamList->addObject(stream);
    }
  }
}

ns::Ref<ns::Array> Chord::twelveVectorForPitchClasses(int set) {
  auto v = ns::Array::mutableArray(12);
  // An entry is the bit itself and not 1: class 4 gives 16 when present. Readers should test for
  // nonzero.
  for (int i = 0; i < 12; ++i) v->addObject(ns::Number::withInt(set & (1 << i)));
  return v;
}

ns::Ref<ns::Array> Chord::twelveVector() const {
  return twelveVectorForPitchClasses(myPitchClasses);
}

ns::Ref<ns::Array> Chord::twelveVectorsForThirdStreamList() const {
  auto out = ns::Array::mutableArray();
  for (const auto& s : *myThirdStreamList)
    if (const auto* stream = ns::as<ThirdStream>(s.get()))
      out->addObject(twelveVectorForPitchClasses(stream->pitchClasses()));
  return out;
}

// Fills the cache for the set ahead of time; the result is dropped.
void Chord::calcInjectionNumbersAndClosureNumbers(int set) { mapNumbersFor(set); }

std::span<const double, TonvelMapNumberCount> Chord::closureNumbersForPitchClasses(int set) {
  return mapNumbersFor(set).closure;
}

std::span<const double, TonvelMapNumberCount> Chord::injectionNumbersForPitchClasses(int set) {
  return mapNumbersFor(set).injection;
}

double Chord::profileSum(int function, int tonic, int set, std::span<const int> positions) const {
  // The owner is dereferenced without a test, so callers must have made sure that there is one.
  const ChordSequence& owner = *ownerSequence();
  const double* numbers = nullptr;
  if (owner.useMorphology == 1) numbers = closureNumbersForPitchClasses(set).data();
  if (owner.useMorphology == 2) numbers = injectionNumbersForPitchClasses(set).data();
  ScriptBlock* block = nullptr;
  // The missing block is reported before the loop, so the sum is never built in part.
  if (owner.summationFormulaNumber == 3) {
    block = owner.scriptBlockForKey(summationBlockKey);
    if (!block) ns::failParameterAssertion("summationFormulaBlock!=nil");
  }
  double sum = 0;
  for (int p : positions) {
    double v = owner.harmonicProfileValue(function, tonic, p);
    // With the morphology switch the position doubles as the map number.
    if (numbers) v *= numbers[p];
    switch (owner.summationFormulaNumber) {
      // Differs from formula 2 only for zero: here it adds nothing, there exp(0) adds 1. Positions
      // that the morphology numbers multiply by 0 therefore drop out.
      case 0:
        sum += v != 0 ? std::exp(v) : 0.0;
        break;
      case 1:
        sum += v;
        break;
      case 2:
        sum += std::exp(v);
        break;
      case 3:
        // A block result that is not a number counts as 0.
        sum += ScriptBlock::doubleValueOf(block->value({ScriptBlock::number(v)}).get()).value_or(0);
        break;
      default:
        break;
    }
  }
  return sum;
}

double Chord::calcRiemannValueAtFunctionAndTonic(int function, int tonic) const {
  const ChordSequence* owner = ownerSequence();
  if (!owner) return 0;
  if (ScriptBlock* block = owner->scriptBlockForKey(riemannBlockKey)) {
    auto result = block->value({ns::Ref<ns::Object>(const_cast<Chord*>(this)),
                                ScriptBlock::number(function), ScriptBlock::number(tonic)});
    if (auto v = ScriptBlock::doubleValueOf(result.get())) return *v;
    ns::log::error(ns::format("Block %s did not return a Number value", riemannBlockKey));
    // A failing block gives 0 and does not fall back on the owner's method, so the error is not
    // hidden behind a plausible rating.
    return 0;
  }
  const auto streams = myThirdStreamList->items();
  switch (owner->method()) {
    // The mean over the third streams. The function is wrapped into range first, and a chord
    // without streams returns before the division.
    case 1: {
      if (streams.empty()) return 0;
      const int f = mod(function, myFunctionCount);
      double sum = 0;
      for (const auto& s : streams)
        sum += ns::as<ThirdStream>(s.get())->riemannWeightWithFunctionScaleAtFunctionAndTonic(
            owner->functionScale(), owner->pcCount(), f, tonic);
      return sum / static_cast<double>(streams.size());
    }
    case 2:
      return calcNollRiemannValueAtFunctionAndTonicGenericWeight(function, tonic,
                                                                 owner->nollMatrix());
    // The mean over the chord's own pitch classes, each counted once however many pitches share
    // it.
    case 3: {
      std::vector<int> positions;
      for (int p = 0; p < 12; ++p)
        if (hasPitchClass(p)) positions.push_back(p);
      if (positions.empty()) return 0;
      return profileSum(function, tonic, myPitchClasses, positions) /
             static_cast<double>(positions.size());
    }
    // The mean over all elements of all streams, so a class found in several streams weighs more.
    // Two streams of length 2 give six positions.
    case 4: {
      double sum = 0;
      int positions = 0;
      for (const auto& s : streams) {
        const auto* stream = ns::as<ThirdStream>(s.get());
        std::vector<int> elements;
        // A stream of length n has n + 1 pitch classes, hence the inclusive bound.
        for (int i = 0; i <= stream->length(); ++i) elements.push_back(stream->pitchClassAt(i));
        sum += profileSum(function, tonic, stream->pitchClasses(), elements);
        positions += static_cast<int>(elements.size());
      }
      return positions ? sum / positions : 0;
    }
    default:
      return 0;
  }
}

double Chord::calcRiemannValueAtLocus(int locus) const {
  if (myLocusCount <= 0) return 0;
  return calcRiemannValueAtFunctionAndTonic(functionAt(locus), tonicAt(locus));
}

double Chord::calcNollRiemannValueAtFunctionAndTonicGenericWeight(
    int function, int tonic, const ChordSequence::NollMatrix& weights) const {
  const int fifths = fifthPitchClasses();
  // The tonic is moved to the circle of fifths just like the set, since both must use the same
  // order: tonic 7 becomes 49 mod 12 = 1.
  const int c = mod(7 * mod(tonic, 12), 12);
  const double value = riemann(function, c, fifths, weights);
  // Functions 1 and 5 each have a second form, at 6 and 7, and the better of the two ratings
  // counts.
  if (function == 1) return std::max(value, riemann(6, c, fifths, weights));
  if (function == 5) return std::max(value, riemann(7, c, fifths, weights));
  return value;
}

// Fills the ratings only. Levels and support still reflect the former ratings until
// calcLevelMatrixWithLevel is called.
void Chord::calcRiemannMatrix() {
  for (int t = 0; t < myTonalityCount; ++t)
    for (int f = 0; f < myFunctionCount; ++f)
      myRiemannMatrix[static_cast<std::size_t>(f) * myTonalityCount + t] =
          calcRiemannValueAtFunctionAndTonic(f, t);
}

// Refuses a locus outside the matrix, "no locus" included, and the readers built on it then answer
// 0.
int Chord::matrixIndex(int locus) const { return locus >= 0 && locus < myLocusCount ? locus : -1; }

// Wraps instead of refusing: with 72 loci, 75 becomes 3, and the "no locus" value 72 becomes 0.
int Chord::reducedLocus(int locus) const { return myLocusCount > 0 ? mod(locus, myLocusCount) : 0; }

double Chord::riemannAtLocus(int locus) const {
  const int i = matrixIndex(locus);
  return i < 0 ? 0 : myRiemannMatrix[i];
}

double Chord::maxRiemannValue() const {
  // Starting from 0 means that a matrix of negative ratings gives 0.
  double m = 0;
  for (double v : myRiemannMatrix) m = std::max(m, v);
  return m;
}

void Chord::calcLevelMatrixWithLevel(double level) {
  // The sign of the level is ignored. A rating equal to the threshold is kept, and negative
  // ratings are cleared even at level 0.
  const double threshold = std::fabs(level);
  for (std::size_t i = 0; i < myLevelMatrix.size(); ++i)
    myLevelMatrix[i] = myRiemannMatrix[i] >= threshold ? myRiemannMatrix[i] : 0.0;
  updateSupport();
}

double Chord::levelAtFunctionAndTonality(int function, int tonality) const {
  if (myLocusCount <= 0) return 0;
  // Both indices wrap, so the write never leaves the matrix and a negative index counts from the
  // end.
  return myLevelMatrix[static_cast<std::size_t>(mod(function, myFunctionCount)) * myTonalityCount +
                       mod(tonality, myTonalityCount)];
}

void Chord::setLevelAtFunctionAndTonality(double v, int function, int tonality) {
  if (myLocusCount <= 0) return;
  myLevelMatrix[static_cast<std::size_t>(mod(function, myFunctionCount)) * myTonalityCount +
                mod(tonality, myTonalityCount)] = v;
  // Besides finding the support again, this sets all three path slots back to its start, so a
  // change of one level discards the positions reached.
  updateSupport();
}

double Chord::levelAtLocus(int locus) const {
  const int i = matrixIndex(locus);
  return i < 0 ? 0 : myLevelMatrix[i];
}

double Chord::levelAtPath(int slot) const { return levelAtLocus(locusOfPath(slot)); }

double Chord::maxLevel() const {
  double m = 0;
  for (double v : myLevelMatrix) m = std::max(m, v);
  return m;
}

// Set bits name what is removed, not what stays. A locus is cleared when either its tonality or
// its function is named: a tonality mask of 1 clears tonality 0 in every function.
void Chord::restrictLevelMatrixTo(int tonalityMask, int functionMask) {
  // Shifting by 32 or more is undefined, so indices beyond the mask count as not named.
  auto inMask = [](int mask, int i) { return i < 32 && (static_cast<unsigned>(mask) >> i & 1u); };
  for (int f = 0; f < myFunctionCount; ++f)
    for (int t = 0; t < myTonalityCount; ++t)
      if (inMask(tonalityMask, t) || inMask(functionMask, f))
        myLevelMatrix[static_cast<std::size_t>(f) * myTonalityCount + t] = 0;
  updateSupport();
}

void Chord::restrictLevelMatrixAtFunctionAndTonality(int function, int tonality) {
  setLevelAtFunctionAndTonality(0, function, tonality);
}

void Chord::restrictLevelMatrixAtLocus(int locus) {
  // The test is needed because the setter wraps its indices and would clear some other locus.
  if (matrixIndex(locus) < 0) return;
  setLevelAtFunctionAndTonality(0, locus / myTonalityCount, locus % myTonalityCount);
}

// Searching after -1 begins at locus 0.
int Chord::calcSupportStart() const { return nextSupportIndexTo(-1); }

void Chord::updateSupport() {
  // The start has to be found before the slots are filled from it. With no level left it equals
  // the locus count, and the slots then say "no locus".
  mySupportStart = calcSupportStart();
  myLocus.fill(mySupportStart);
}

int Chord::supportCard() const {
  return static_cast<int>(
      std::count_if(myLevelMatrix.begin(), myLevelMatrix.end(), [](double v) { return v != 0; }));
}

// Looks for the next nonzero level strictly after the given locus; the locus count as result ends
// a walk through the support.
int Chord::nextSupportIndexTo(int locus) const {
  for (int l = std::max(locus + 1, 0); l < myLocusCount; ++l)
    if (myLevelMatrix[l] != 0) return l;
  return myLocusCount;
}

bool Chord::maxSupportIndexAt(int locus) const { return nextSupportIndexTo(locus) == myLocusCount; }

bool Chord::maxWorkSupportIndex() const { return maxSupportIndexAt(workLocus()); }

// Slot 2 is the work locus, slot 1 the one put aside by retainWorkLocus, and slot 0 the one that
// bestLocusName reads. Other slot numbers wrap modulo 3.
int Chord::locusOfPath(int slot) const { return myLocus[mod(slot, 3)]; }

// Stores the locus as given, while setRiemannLocusOfTo caps it at the locus count.
void Chord::setLocusOfPathToIndex(int slot, int locus) { myLocus[mod(slot, 3)] = locus; }

void Chord::setRiemannLocusOfTo(int slot, int locus) {
  myLocus[mod(slot, 3)] = std::min(locus, myLocusCount);
}

void Chord::setWorkLocus(int locus) { myLocus[2] = std::min(locus, myLocusCount); }

void Chord::retainWorkLocus() { myLocus[1] = std::min(myLocus[2], myLocusCount); }

void Chord::resetWorkLocusToSupportStart() { myLocus[2] = mySupportStart; }

// With 12 tonalities, locus 15 has tonic 3 and function 1. "No locus" wraps to locus 0 here, so
// callers must rule it out first.
int Chord::tonicAt(int locus) const {
  return myTonalityCount ? reducedLocus(locus) % myTonalityCount : 0;
}

int Chord::functionAt(int locus) const {
  return myFunctionCount ? safeDiv(reducedLocus(locus), myTonalityCount) % myFunctionCount : 0;
}

// The function without its mode: with 3 modeless functions, function 4 gives 1 here and mode 1 in
// modeAt.
int Chord::modelessFunctionAt(int locus) const {
  const ChordSequence* owner = ownerSequence();
  const int m = owner ? owner->modelessFunctionCount() : 0;
  return m ? safeDiv(reducedLocus(locus), myTonalityCount) % m : 0;
}

int Chord::modeAt(int locus) const {
  const ChordSequence* owner = ownerSequence();
  const int m = owner ? owner->modelessFunctionCount() : 0;
  return safeDiv(safeDiv(reducedLocus(locus), myTonalityCount), m);
}

void Chord::computeToneWeights(int locus) {
  const ChordSequence* owner = ownerSequence();
  const double p = owner ? owner->intraProfile() : -1;
  const double level = levelAtLocus(locus);
  // Written as a negation so that a NaN profile is refused too. On this return the calculated flag
  // stays false, and no owner means a profile of -1, which ends here as well.
  if (!(p >= 0 && p < 1) || level == 0) return;
  myPitchClassWeights.assign(myPitchList.size(), 1.0);
  if (myPitchList.size() > 1) {
    for (std::size_t j = 0; j < myPitchList.size(); ++j) {
      // The tone is removed from a copy, so this chord keeps its pitches and streams while the
      // remainder is rated.
      auto without = ns::as<Chord>(copy());
      without->removePitch(myPitchList[j]);
      const double r = without->calcRiemannValueAtLocus(locus);
      // The weaker the chord is without the tone, the more the tone weighs. With p = 0.5, level 4
      // and r = 2 the weight is 1 / (0.25 + 0.5) = 1.33; r = 0 gives 1 / p = 2, and r equal to the
      // level gives 1.
      const double w = 1 / (r * (1 - p) / level + p);
      // A tone without which nothing is left (r = 0 with p = 0) counts as 1.
      myPitchClassWeights[j] = std::isfinite(w) ? w : 1.0;
    }
  }
  myIsWeightCalculated = true;
}

double Chord::relativeWeightOfToneAtLocus(int tone, int locus) {
  if (tone < 0 || tone >= pitchCount()) return 0;
  // Weights are computed for the locus of the first request and then reused, whatever locus is
  // passed, until invalidateWeight clears the flag.
  if (!myIsWeightCalculated) computeToneWeights(locus);
  // Weights that could not be computed count every tone fully.
  return myIsWeightCalculated ? myPitchClassWeights[static_cast<std::size_t>(tone)] : 1.0;
}

void Chord::setBestWeight(double w) { myWeight = std::fabs(w); }

bool Chord::equalTo(const ns::Object* other) const {
  // Beyond identity, two chords are equal by onset and pitches alone; ratings, levels and owner
  // play no part.
  if (other == this) return true;
  const auto* c = ns::as<Chord>(other);
  return c && c->myOnset == myOnset && c->myPitchList == myPitchList;
}

bool Chord::smallerThan(const ns::Object* other) const {
  const auto* c = ns::as<Chord>(other);
  // Only the onset decides here; pitches matter in smallerEqualThan.
  return c && c->myOnset > myOnset;
}

bool Chord::smallerEqualThan(const ns::Object* other) const {
  const auto* c = ns::as<Chord>(other);
  if (!c) return false;
  if (c->myOnset != myOnset) return c->myOnset > myOnset;
  // At the same onset the chord with fewer pitches comes first. With equal counts each pitch must
  // be no higher than its counterpart, so {60, 64} comes before {60, 67}.
  if (myPitchList.size() != c->myPitchList.size())
    return myPitchList.size() < c->myPitchList.size();
  for (std::size_t i = 0; i < myPitchList.size(); ++i)
    if (c->myPitchList[i] < myPitchList[i]) return false;
  return true;
}

// Being a plain negation, this is also true for an object that is no Chord, so compareTo gives 1
// for it.
bool Chord::largerThan(const ns::Object* other) const { return !smallerEqualThan(other); }
bool Chord::largerEqualThan(const ns::Object* other) const { return !smallerThan(other); }

std::int64_t Chord::compareTo(const ns::Object* other) const {
  if (equalTo(other)) return 0;
  return largerThan(other) ? 1 : -1;
}

ns::Ref<ns::Object> Chord::copy() const {
  auto c = ns::make<Chord>();
  c->myFunctionCount = myFunctionCount;
  c->myTonalityCount = myTonalityCount;
  c->myLocusCount = myLocusCount;
  c->myOwnerSequence = myOwnerSequence;
  c->myPitchList = myPitchList;
  c->myPitchClasses = myPitchClasses;
  c->myOnset = myOnset;
  // The copy needs an array of its own: computeToneWeights removes a pitch from the copy, which
  // empties this list, and a shared one would empty the original's too.
  c->myThirdStreamList->addObjectsFromArray(*myThirdStreamList);
  c->myRiemannMatrix = myRiemannMatrix;
  c->myLevelMatrix = myLevelMatrix;
  c->mySupportStart = mySupportStart;
  c->myLocus = myLocus;
  c->myPitchClassWeights = myPitchClassWeights;
  c->myWeight = myWeight;
  c->myIsWeightCalculated = myIsWeightCalculated;
  if (myStoredEvents) {
    c->myStoredEvents = ns::Array::mutableArray();
    c->myStoredEvents->addObjectsFromArray(*myStoredEvents);
  }
  return c;
}

std::string Chord::pitchToKern(int key) {
  if (key < 0 || key > 127) return {};
  // Lower case begins at key 60 and upper case lies below it; each further octave away repeats the
  // letter. 60 gives "c", 72 "cc", 59 "B" and 47 "BB". Black keys are written as sharps only, so
  // 61 is "c#".
  const int pc = key % 12;
  const char letter = key > 59 ? "ccddeffggaab"[pc] : "CCDDEFFGGAAB"[pc];
  std::string kern(static_cast<std::size_t>(key > 59 ? (key - 60) / 12 + 1 : (59 - key) / 12 + 1),
                   letter);
  if (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10) kern += '#';
  return kern;
}

std::string Chord::pitchListStringWithPitchFormatDelimiterAsIntAddNumberAddKern(
    const std::string& format, const std::string& delimiter, bool asInt, bool addNumber,
    bool addKern) const {
  // The format is checked before any text is built, and only when numbers are wanted, since it is
  // otherwise unused.
  if (addNumber && !isSingleNumberFormat(format, asInt))
    ns::Exception::raise(ns::InvalidArgumentException,
                         "pitch format \"" + format + "\" must hold one number conversion");
  std::string text;
  for (std::size_t i = 0; i < myPitchList.size(); ++i) {
    const double pitch = myPitchList[i];
    if (i > 0) text += delimiter;
    if (addNumber)
      text += asInt ? ns::format(format.c_str(), ns::clampToInt<int>(pitch))
                    : ns::format(format.c_str(), pitch);
    if (addKern) text += pitchToKern(ns::clampToInt<int>(pitch));
  }
  return text;
}

std::string Chord::pitchListString() const {
  // For the pitches 60, 64 and 67 this gives "c,e,g". The number format passed along has no
  // effect, as numbers are switched off.
  return pitchListStringWithPitchFormatDelimiterAsIntAddNumberAddKern("%d", ",", true, false, true);
}

std::string Chord::pitchListStringWithPitchFormatDelimiterAsInt(const std::string& format,
                                                                const std::string& delimiter,
                                                                bool asInt) const {
  return pitchListStringWithPitchFormatDelimiterAsIntAddNumberAddKern(format, delimiter, asInt,
                                                                      true, false);
}

ns::Object* Chord::namesForKey(std::string_view key) const {
  const ChordSequence* owner = ownerSequence();
  return owner && owner->tonvelSpace() ? owner->tonvelSpace()->objectForKey(key) : nullptr;
}

namespace {

// The entry of a names array, or the fallback without the array.
template <class Fallback>
std::string nameAt(const ns::Object* names, int index, Fallback fallback) {
  const auto* array = ns::as<ns::Array>(names);
  // The fallback is run only when there is no array. An array that is too short fails the
  // assertion instead of being filled up with default names.
  if (!array) return fallback();
  if (index < 0 || static_cast<std::size_t>(index) >= array->count())
    ns::failParameterAssertion("[names count]>idx");
  return array->objectAtIndex(static_cast<std::size_t>(index))->description();
}

}  // namespace

std::string Chord::pitchClassNameForIndex(int index) const {
  return nameAt(namesForKey("PitchClasses"), index, [index] { return pitchClassName(index); });
}

std::string Chord::functionNameForIndex(int index) const {
  return nameAt(namesForKey("Functions"), index, [index] { return riemannFunctionName(index); });
}

std::string Chord::locusNameForIndex(int index) const {
  return nameAt(namesForKey("Loci"), index, [this, index] {
    // Only the built name wraps the index; a "Loci" array is asked with the index as it came. With
    // 12 tonalities, index 15 combines function 1 with pitch class 3.
    const int r = myLocusCount > 0 ? mod(index, myLocusCount) : index;
    // A space without loci has no function to name.
    const std::string function =
        myLocusCount > 0 ? functionNameForIndex(r / myTonalityCount) : riemannFunctionName(-1);
    const int tonality = myTonalityCount ? r % myTonalityCount : r;
    return function + " (" + pitchClassNameForIndex(tonality) + ")";
  });
}

std::optional<std::string> Chord::bestLocusName() const {
  // Tested first because the name lookup would wrap "no locus" to locus 0 and name that one.
  if (matrixIndex(myLocus[0]) < 0) return std::nullopt;
  return locusNameForIndex(myLocus[0]);
}

void Chord::encodeWithCoder(ns::Coder& coder) const {
  // The owner is written as a reference only, so archiving a single chord does not pull the whole
  // sequence along.
  coder.encodeConditionalObject(ownerSequence());
  coder.encodeObject(myThirdStreamList.get());
  // The count goes before the pitches because the reader needs it for the loop; the order and
  // types of all these writes must match initWithCoder.
  coder.encodeValue<std::int32_t>("i", pitchCount());
  for (double p : myPitchList) coder.encodeValue("d", p);
  coder.encodeValue<std::int32_t>("i", myPitchClasses);
  coder.encodeValue("d", myOnset);
  coder.encodeValue<std::int32_t>("i", myFunctionCount);
  coder.encodeValue<std::int32_t>("i", myTonalityCount);
  for (std::size_t l = 0; l < static_cast<std::size_t>(myLocusCount); ++l) {
    coder.encodeValue("d", myRiemannMatrix[l]);
    coder.encodeValue("d", myLevelMatrix[l]);
  }
  // Loci are narrowed to 16 bits, which is why the reader refuses a space with more than 32767 of
  // them.
  for (int slot : myLocus) coder.encodeValue("s", static_cast<std::int16_t>(slot));
  coder.encodeValue("s", static_cast<std::int16_t>(mySupportStart));
  coder.encodeValue<std::int8_t>("c", myIsWeightCalculated ? 1 : 0);
  coder.encodeValue("d", myWeight);
  // The flag was written just before, and the reader relies on it to know whether weights follow.
  if (myIsWeightCalculated)
    for (double w : myPitchClassWeights) coder.encodeValue("d", w);
  coder.encodeObject(myStoredEvents.get());
}

ns::Ref<ns::Object> Chord::initWithCoder(ns::Coder& coder) {
  auto inconsistent = [](const std::string& what) {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "Chord archive: " + what);
  };
  const std::int64_t version = coder.versionForClassName("Chord");
  // An object of another class reads as no owner.
  myOwnerSequence = ns::as<ChordSequence>(coder.decodeObject().get());
  myThirdStreamList = ns::Array::mutableArray();
  if (auto streams = coder.decodeObjectOf<ns::Array>())
    for (const auto& s : *streams)
      if (ns::as<ThirdStream>(s.get())) myThirdStreamList->addObject(s);

  const auto pitches = coder.decodeValue<std::int32_t>("i");
  if (pitches < 0) inconsistent("negative pitch count");
  myPitchList.clear();
  for (std::int32_t i = 0; i < pitches; ++i) myPitchList.push_back(coder.decodeValue<double>("d"));
  // Only the twelve pitch-class bits carry meaning.
  myPitchClasses = (version >= 2 ? coder.decodeValue<std::int32_t>("i")
                                 : coder.decodeValue<std::uint16_t>("S")) &
                   0xFFF;
  myOnset = coder.decodeValue<double>("d");
  // Archives before version 2 carry no counts and are read as 6 functions by 12 tonalities, 72
  // loci.
  myFunctionCount = version >= 2 ? coder.decodeValue<std::int32_t>("i") : 6;
  myTonalityCount = version >= 2 ? coder.decodeValue<std::int32_t>("i") : 12;
  // Path slots store loci as 16-bit numbers, so no space can be larger.
  if (myFunctionCount < 0 || myTonalityCount < 0 ||
      static_cast<std::int64_t>(myFunctionCount) * myTonalityCount >
          std::numeric_limits<std::int16_t>::max())
    inconsistent("function and tonality counts out of range");
  // The product is formed only after the check above, which multiplies in 64 bits so that large
  // counts cannot overflow unnoticed.
  myLocusCount = myFunctionCount * myTonalityCount;
  myRiemannMatrix.clear();
  myLevelMatrix.clear();
  for (int l = 0; l < myLocusCount; ++l) {
    myRiemannMatrix.push_back(coder.decodeValue<double>("d"));
    myLevelMatrix.push_back(coder.decodeValue<double>("d"));
  }
  // A stored locus outside 0..locusCount reads as no locus.
  auto locus = [this, &coder] {
    const int l = coder.decodeValue<std::int16_t>("s");
    return l >= 0 && l <= myLocusCount ? l : myLocusCount;
  };
  for (int& slot : myLocus) slot = locus();
  mySupportStart = locus();
  myIsWeightCalculated = coder.decodeValue<std::int8_t>("c") != 0;
  myWeight = coder.decodeValue<double>("d");
  myPitchClassWeights.clear();
  if (version >= 2) {
    // Version 2 writes weights only when they were calculated, one for each pitch.
    if (myIsWeightCalculated)
      for (std::int32_t i = 0; i < pitches; ++i)
        myPitchClassWeights.push_back(coder.decodeValue<double>("d"));
  } else {
    // Twelve weights whatever the pitch count: the ones past the pitches are dropped.
    for (int i = 0; i < 12; ++i) {
      const double w = coder.decodeValue<double>("d");
      if (i < pitches) myPitchClassWeights.push_back(w);
    }
    // Twelve weights cannot cover more pitches than that, so they are marked as not calculated and
    // worked out again on the next request.
    if (pitches > 12) myIsWeightCalculated = false;
    if (!myIsWeightCalculated) myPitchClassWeights.clear();
  }
  myStoredEvents = nullptr;
  // Stored events came with version 3; older archives leave the list null, as in a chord that
  // never stored any.
  if (version >= 3)
    if (auto events = coder.decodeObjectOf<ns::Array>()) {
      myStoredEvents = ns::Array::mutableArray();
      myStoredEvents->addObjectsFromArray(*events);
    }
  return ns::Ref<ns::Object>(this);
}
