/*
 * Evaluates a list of weights together at an event, as a sum or a product, with partial
 * derivatives and boil-downs to one dimension. Entry i of the watch list and entry i of the
 * settings belong together, so adding, removing and decoding must change both. Setters for norms,
 * range, tolerance and inversion write to the weight and copy back what it kept; evaluation then
 * applies the settings to a temporary WeightNorms. Adding, removing and effective setter calls
 * notify the owner, while decoding and setting the owner do not.
 */
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"

#include <bit>
#include <cmath>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(WeightWatcher, ns::Object, 5, [](ns::Class& c) {
  c.addProtocol("SpaceProtocol");
  NS_OPERATION(c, "setOwnerLG:", &WeightWatcher::setOwnerLG);
  NS_OPERATION(c, "ownerLG", &WeightWatcher::ownerLG);
  NS_OPERATION(c, "addWeightObject:", &WeightWatcher::addWeightObject);
  NS_OPERATION(c, "count", &WeightWatcher::count);
  NS_OPERATION(c, "space", &WeightWatcher::space);
})

WeightWatcher::WeightWatcher() : myWatchList(ns::Array::mutableArray()) {}

void WeightWatcher::changed() {
  ns::Object* owner = myLG.get();
  if (owner && owner->respondsTo("weightWatcherChanged")) owner->perform("weightWatcherChanged");
}

// An owner can be set only while there is none, and null never clears it. The class is looked up
// by name, so without a registered LocalGestura every owner is refused.
WeightWatcher* WeightWatcher::setOwnerLG(ns::Object* owner) {
  if (myLG.get() || !owner) return nullptr;
  const ns::Class* cls = ns::Class::named("LocalGestura");
  if (!cls || !owner->isKindOfClass(*cls)) return nullptr;
  myLG = owner;
  return this;
}

// ---- weights

WeightWatcher* WeightWatcher::addWeightObject(ns::Object* object) {
  auto* w = ns::as<Weight>(object);
  // Duplicates are judged by identity: an equal but separate weight is accepted.
  if (!w || myWatchList->indexOfObjectIdenticalTo(w) != ns::NotFound) return nullptr;
  myWatchList->addObject(w);
  mySettings.push_back({1, 0, w->lowNorm(), w->highNorm(), w->tolerance(), w->isInverted()});
  changed();
  return this;
}

Ref<Weight> WeightWatcher::removeWeightObjectAt(std::uint32_t i) {
  if (i >= count()) return nullptr;
  // Takes a reference before the array lets go, so that the weight is still alive for the caller.
  Ref<Weight> removed(&weight(i));
  myWatchList->removeObjectAtIndex(i);
  mySettings.erase(mySettings.begin() + i);
  changed();
  return removed;
}

Weight* WeightWatcher::weightObjectAt(std::int32_t i) const {
  return valid(i) ? &weight(static_cast<std::size_t>(i)) : nullptr;
}

// ---- settings

WeightWatcher* WeightWatcher::setLowNormAt(double x, std::int32_t i) {
  // A bad index changes nothing and notifies nobody, yet the setter still returns this, unlike the
  // nullptr of a refused addWeightObject.
  if (!valid(i)) return this;
  Weight& w = weight(static_cast<std::size_t>(i));
  w.setLowNorm(x);
  // Reads the norm back instead of storing x, because the weight cleans and clamps it: 0 becomes
  // 1e-5.
  mySettings[static_cast<std::size_t>(i)].lowNorm = w.lowNorm();
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setHighNormAt(double x, std::int32_t i) {
  if (!valid(i)) return this;
  Weight& w = weight(static_cast<std::size_t>(i));
  w.setHighNorm(x);
  mySettings[static_cast<std::size_t>(i)].highNorm = w.highNorm();
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setRangeAt(double x, std::int32_t i) {
  if (!valid(i)) return this;
  Weight& w = weight(static_cast<std::size_t>(i));
  w.setRange(x);
  // A new range can move either norm and flip the direction, so all three are refreshed. From
  // start 0.8, a range of -0.3 gives norms 0.5 and 0.8, inverted.
  Settings& s = mySettings[static_cast<std::size_t>(i)];
  s.lowNorm = w.lowNorm();
  s.highNorm = w.highNorm();
  s.inverted = w.isInverted();
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setToleranceAt(double x, std::int32_t i) {
  if (!valid(i)) return this;
  Weight& w = weight(static_cast<std::size_t>(i));
  w.setTolerance(x);
  mySettings[static_cast<std::size_t>(i)].tolerance = w.tolerance();
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setInversionAt(bool inverted, std::int32_t i) {
  if (!valid(i)) return this;
  Weight& w = weight(static_cast<std::size_t>(i));
  w.setInversion(inverted);
  mySettings[static_cast<std::size_t>(i)].inverted = w.isInverted();
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setBaryWeightAt(double x, std::uint32_t i) {
  if (!valid(i)) return this;
  // Lives only in the settings, as does the deformation; the weight itself is not touched.
  mySettings[i].baryWeight = x;
  changed();
  return this;
}

WeightWatcher* WeightWatcher::setDeformationAt(double x, std::uint32_t i) {
  if (!valid(i)) return this;
  mySettings[i].deformation = x;
  changed();
  return this;
}

double WeightWatcher::lowNormAt(std::int64_t i) const {
  return valid(i) ? mySettings[static_cast<std::size_t>(i)].lowNorm : 0;
}
double WeightWatcher::highNormAt(std::int64_t i) const {
  return valid(i) ? mySettings[static_cast<std::size_t>(i)].highNorm : 1;
}
double WeightWatcher::rangeAt(std::int64_t i) const {
  // The sign is dropped, so the direction has to come from isInvertedAt.
  return valid(i) ? std::fabs(highNormAt(i) - lowNormAt(i)) : 1;
}
double WeightWatcher::toleranceAt(std::int64_t i) const {
  return valid(i) ? mySettings[static_cast<std::size_t>(i)].tolerance : 1;
}
bool WeightWatcher::isInvertedAt(std::int64_t i) const {
  return valid(i) && mySettings[static_cast<std::size_t>(i)].inverted;
}
double WeightWatcher::baryWeightAt(std::int64_t i) const {
  return valid(i) ? mySettings[static_cast<std::size_t>(i)].baryWeight : 0;
}
double WeightWatcher::deformationAt(std::int64_t i) const {
  return valid(i) ? mySettings[static_cast<std::size_t>(i)].deformation : 0;
}

WeightWatcher* WeightWatcher::setProduct(bool product) {
  if (product == myProductFlag) return this;
  myProductFlag = product;
  changed();
  return this;
}

std::uint8_t WeightWatcher::space() const {
  std::uint8_t s = 0;
  for (std::size_t i = 0; i < count(); ++i) s |= weight(i).space();
  return s;
}

// ---- evaluation

WeightNorms WeightWatcher::normsOf(std::size_t i) const {
  const Settings& s = mySettings[i];
  return weight(i).norms().with(s.lowNorm, s.highNorm, s.tolerance, s.inverted);
}

double WeightWatcher::valueOf(std::size_t i, const MatrixEvent& p) const {
  const Weight& w = weight(i);
  // projectionOf picks the event's values by the weight's own dimensions, so the event may have
  // more dimensions than the weight.
  return w.valueAt(w.projectionOf(p), normsOf(i), mySettings[i].deformation);
}

double WeightWatcher::weightSumAt(const MatrixEvent* p) const {
  if (!p) return 1;
  double acc = myProductFlag ? 1 : 0;
  for (std::size_t i = 0; i < count(); ++i) {
    if (!weight(i).isSubspaceFor(p->space())) continue;
    acc = combined(acc, valueOf(i, *p) * mySettings[i].baryWeight);
  }
  // In a sum, acc is still 0 when no weight applied, and the answer is then the neutral 1. A sum
  // that comes to exactly 0 is answered the same way.
  return acc == 0 ? 1 : acc;
}

// Lets each weight keep its boil-down for this index. Without it, or after a weight's events
// change, boilDownValueAt builds a temporary one for a two-dimensional weight on each call.
void WeightWatcher::prepareBoilDownIn(std::int64_t index) {
  for (std::size_t i = 0; i < count(); ++i) weight(i).prepareBoilDownTo(index);
}

double WeightWatcher::weightBDSumInAt(std::int64_t index, const MatrixEvent* p) const {
  const std::uint8_t b =
      index >= 0 && index <= 7 ? spaceOfIndex(static_cast<std::int32_t>(index)) : 0;
  if (!p || b == 0 || (p->space() & b) == 0) return 1;
  // The event projected to that one dimension.
  const double x = p->doubleValueAtIndex(static_cast<std::int32_t>(index));
  // The boiled-down weight has one dimension: its spline reads the first field and its deformation
  // the third, so both hold x.
  const Weight::Point q{x, 0, x, 0};
  double acc = myProductFlag ? 1 : 0;
  for (std::size_t i = 0; i < count(); ++i) {
    const Weight& w = weight(i);
    if (!w.isSuperspaceFor(b)) continue;
    const double v = w.boilDownValueAt(index, q, normsOf(i), mySettings[i].deformation);
    acc = combined(acc, v * mySettings[i].baryWeight);
  }
  return acc == 0 ? 1 : acc;
}

double WeightWatcher::partialOfWeightSumAt(std::int32_t k, const MatrixEvent* p) const {
  if (k == 0 || count() == 0 || !p) return 0;
  // k numbers the event's own coordinates; each weight is differentiated by
  // its coordinate of the same dimension.
  const std::int64_t index = p->indexOfDimension(k);
  if (index < 0) return 0;
  const double total = weightSumAt(p);
  double result = 0;
  for (std::size_t i = 0; i < count(); ++i) {
    const Weight& w = weight(i);
    if (!w.isSubspaceFor(p->space()) || !w.spaceAt(index)) continue;
    const Settings& s = mySettings[i];
    // The weight counts its own dimensions: if index 4 is its second one, it is asked for partial
    // 2, whatever k was.
    const double partial = w.partialAt(static_cast<std::uint32_t>(w.dimensionOfIndex(index)),
                                       w.projectionOf(*p), normsOf(i), s.deformation);
    if (!myProductFlag) {
      result += s.baryWeight * partial;
      continue;
    }
    // Product rule: the total with this factor's value replaced by its partial. The bary weight is
    // already in total. Values 1.2 and 0.5 with bary weights 2 and 1 give total 1.2; a partial of
    // 0.3 in the first adds 0.3 * 1.2 / 1.2 = 0.3.
    const double v = valueOf(i, *p);
    if (v != 0) result += partial * (total / v);
  }
  return result;
}

Ref<MathMatrix> WeightWatcher::gradientAt(const MatrixEvent* p) const {
  if (!p) return nullptr;
  auto g = ns::make<MathMatrix>();
  // One column with a row per event coordinate; partials count from 1, matrix rows from 0.
  g->initRowsColsAndValueWithCoefficients(static_cast<std::int32_t>(p->rows()), 1, 0.0, true);
  for (std::uint32_t r = 1; r <= p->rows(); ++r)
    g->setDoubleValueAt(partialOfWeightSumAt(static_cast<std::int32_t>(r), p), r - 1);
  return g;
}

Ref<ns::Object> WeightWatcher::copy() const {
  ns::Exception::raise(ns::InternalInconsistencyException,
                       "WeightWatcher copyWithZone: not expected/implemented!");
}

// ---- archive

namespace {
// The inversion flag travels as the low byte of an 8-byte field.
double flagField(bool flag) { return std::bit_cast<double>(std::uint64_t{flag ? 1u : 0u}); }
// Tests the bits, not the number: a set flag is the bit pattern 1, whereas the double 1.0 has a
// zero low byte and would read as false.
bool flagOf(double field) { return (std::bit_cast<std::uint64_t>(field) & 0xFF) != 0; }
}  // namespace

// The order is the format and must match initWithCoder. The list goes first because the reader
// takes the number of settings from it. Fields are written in passes: two weights give both bary
// weights, then both deformations, and so on.
void WeightWatcher::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(myWatchList.get());
  for (const Settings& s : mySettings) coder.encodeValue("d", s.baryWeight);
  for (const Settings& s : mySettings) coder.encodeValue("d", s.deformation);
  for (const Settings& s : mySettings) {
    const double flag = flagField(s.inverted);
    coder.encodeValues("ddd", &s.lowNorm, &s.highNorm, &flag);
  }
  for (const Settings& s : mySettings) coder.encodeValue("d", s.tolerance);
  const std::int8_t product = myProductFlag ? 1 : 0;
  coder.encodeValue("c", product);
  coder.encodeConditionalObject(myLG.get());
}

// Reads older archives too: deformations exist from version 1, the owner from 2, norms and
// inversion from 3, the product flag from 4 and tolerances from 5. Before 5 the tolerance comes
// from the weight itself.
Ref<ns::Object> WeightWatcher::initWithCoder(ns::Coder& coder) {
  const std::int64_t version = coder.versionForClassName("WeightWatcher");
  Ref<ns::Array> list = coder.decodeObjectOf<ns::Array>();
  myWatchList = ns::Array::mutableArray();
  if (list) {
    for (const auto& o : *list) {
      if (!ns::as<Weight>(o.get()))
        ns::Exception::raise(ns::ArchiverArchiveInconsistency, "watched objects must be weights");
      // Added directly, since addWeightObject would also append settings and notify the owner in
      // the middle of decoding.
      myWatchList->addObject(o.get());
    }
  }
  const std::size_t n = myWatchList->count();
  mySettings.assign(n, Settings{});
  for (Settings& s : mySettings) s.baryWeight = coder.decodeValue<double>("d");
  for (Settings& s : mySettings) s.deformation = version >= 1 ? coder.decodeValue<double>("d") : 0;
  for (Settings& s : mySettings) {
    if (version < 3) continue;
    double flag = 0;
    coder.decodeValues("ddd", &s.lowNorm, &s.highNorm, &flag);
    s.inverted = flagOf(flag);
  }
  for (std::size_t i = 0; i < n; ++i)
    mySettings[i].tolerance = version >= 5 ? coder.decodeValue<double>("d") : weight(i).tolerance();
  myProductFlag = false;
  if (version < 2) return Ref<ns::Object>(this);
  if (version >= 4) myProductFlag = coder.decodeValue<std::int8_t>("c") != 0;
  Ref<ns::Object> owner = coder.decodeObject();
  // Cleared first, because setOwnerLG refuses a new owner while one is set.
  myLG = nullptr;
  if (owner) setOwnerLG(owner.get());
  return Ref<ns::Object>(this);
}
