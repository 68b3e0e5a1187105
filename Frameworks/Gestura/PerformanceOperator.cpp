/*
 * Derives a performance score from its mother by weighting, scaling and shifting the field along
 * the dimensions it directs. The first applyTo runs a dialog for the receiving class and then
 * sends apply:to:, whose function makes the daughter and copies the dialog's settings into it.
 * calcPerformanceFieldAt reads those settings in two passes, weights and parallel pairs first,
 * dilatation and translation after. The setters call invalidate only for a real change, and
 * archives hold the same settings in a fixed order.
 */
#include "Frameworks/Gestura/PerformanceOperator.h"

#include <cmath>
#include <optional>
#include <string>

#include "Frameworks/Gestura/SpaceBindings.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

void PerformanceOperator::bindApplyTo(ns::Class& c, Apply apply) {
  c.addClassOperation("apply:to:", [apply](ns::Class& cls, ns::Args a) {
    return ns::box(apply(cls, a[0].get(), ns::detail::Unbox<LocalGestura*>::from(a[1].get())));
  });
}

// The 3 is also the highest version initWithCoder accepts, so a change of the stored layout
// touches both places.
NS_REGISTER_CLASS_WITH(PerformanceOperator, LocalGestura, 3, [](ns::Class& c) {
  using P = PerformanceOperator;
  bindSpaceProtocol<PerformanceOperator>(c);
  // Both act for the receiving class, which they take besides their arguments.
  c.addClassOperation("applyTo:", [](ns::Class& cls, ns::Args a) {
    return ns::box(P::applyTo(cls, ns::detail::Unbox<LocalGestura*>::from(a[0].get())));
  });
  bindApplyTo(c, &P::applyTo);
  NS_CLASS_OPERATION(c, "applicatorClass", &P::applicatorClass);
  NS_CLASS_OPERATION(c, "inspectorNibFile", &P::inspectorNibFile);
  NS_OPERATION(c, "setFieldDilatationAt:to:", &P::setFieldDilatationAtTo);
  NS_OPERATION(c, "fieldDilatationAt:", &P::fieldDilatationAt);
  NS_OPERATION(c, "setFieldTranslationAt:to:", &P::setFieldTranslationAtTo);
  NS_OPERATION(c, "fieldTranslationAt:", &P::fieldTranslationAt);
  NS_OPERATION(c, "setFieldIsParallelAt:to:", &P::setFieldIsParallelAtTo);
  NS_OPERATION(c, "fieldIsParallelAt:", &P::fieldIsParallelAt);
  NS_OPERATION(c, "calcDirection", &P::calcDirection);
  NS_OPERATION(c, "setWeightWatcher:", &P::setWeightWatcher);
  NS_OPERATION(c, "weightWatcher", &P::weightWatcher);
  NS_OPERATION(c, "weightWatcherChanged", &P::weightWatcherChanged);
  NS_OPERATION(c, "adjustHierarchy", &P::adjustHierarchy);
  NS_OPERATION(c, "stringValue", &P::stringValue);
  NS_OPERATION(c, "versionString", &P::versionString);
})

namespace {

bool isDimension(std::int32_t i) { return i >= 0 && i < 6; }

// The stored form of a dilatation or translation x, refused (none) when it
// is not finite or when it and the other value of its dimension are both 0:
// the field of a dimension never becomes constant 0.
std::optional<double> settingOf(double x, double other) {
  if (!std::isfinite(x) || (x == 0 && other == 0)) return std::nullopt;
  return std::fabs(x);
}

}  // namespace

PerformanceOperator::PerformanceOperator(ns::Class& cls)
    : myConverter(ns::make<StringConverter>()) {
  setNameString(cls.name().c_str());
  // The temporary reference keeps the new watcher alive until the setter has stored it. Once one
  // is stored, later calls of setWeightWatcher change nothing.
  setWeightWatcher(ns::make<WeightWatcher>().get());
}

// ---- applying

ns::Class* PerformanceOperator::applicatorClass() {
  return ns::Class::named("PerformanceOperatorApplicator");
}

ns::Class* PerformanceOperator::applyTo(ns::Class& cls, LocalGestura* score) {
  if (!score) return nullptr;
  // Classes are compared by identity, so a daughter made by a subclass does not stand in the way.
  for (std::int32_t i = 0; i < score->daughterCount(); ++i)
    if (score->daughterAt(i)->scoreOperator() == &cls) return nullptr;
  // Asked through the class object, so a subclass can name its own dialog; a direct call would
  // always give this one.
  const Ref<ns::Object> named = cls.performClassOperation("applicatorClass");
  ns::Class* applicator = ns::detail::Unbox<ns::Class*>::from(named.get());
  const Ref<ns::Object> made = applicator ? applicator->instantiate() : nullptr;
  auto* dialog = dynamic_cast<OperatorDialog*>(made.get());
  if (!dialog)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "no operator dialog for " + cls.name() + " is loaded");
  dialog->initFromLG(score);
  if (dialog->runDialog() == 0) return nullptr;
  const Ref<ns::Object> arguments[] = {made, Ref<ns::Object>(score)};
  // Sent as a message so that the function bound for cls runs, which bindApplyTo may have set.
  cls.performClassOperation("apply:to:", arguments);
  return &cls;
}

ns::Class* PerformanceOperator::applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score) {
  // When g is null the daughter still gets the score's initial set and frame, but keeps its own
  // name, field settings and directions.
  const auto* g = dialogOf<PerformanceOperatorDialog>(dialog);
  if (!score) return &cls;
  auto* d = ns::as<PerformanceOperator>(score->makeDaughterWithOperator(&cls));
  if (!d) return &cls;
  d->setOperatorIndex(1);
  d->adjustHierarchy();
  if (g && g->nameString() && *g->nameString())
    d->getNameString()->setCStringValue(g->nameString());
  d->setInitialSet(score->initialSet());
  for (std::int32_t i = 0; i < 6; ++i) {
    d->setFrameAt(*score->frameAt(i), i);
    // The translation first, so that a dilatation of 0 beside it is taken.
    if (!g) continue;
    d->setFieldTranslationAtTo(i, g->fieldTranslationAt(i));
    d->setFieldDilatationAtTo(i, g->fieldDilatationAt(i));
  }
  if (g) d->setSpaceTo(g->space());
  return &cls;
}

// ---- settings

PerformanceOperator* PerformanceOperator::setFieldValue(std::array<double, 6>& values,
                                                        const std::array<double, 6>& others,
                                                        std::int32_t i, double x) {
  // Both field setters come here, each passing the other's array as others, so the rule against a
  // constant 0 field is kept in one place.
  if (!isDimension(i)) return this;
  const auto k = static_cast<std::size_t>(i);
  const std::optional<double> v = settingOf(x, others[k]);
  // Compared after the sign is dropped: with 2 stored, -2 is no change and invalidates nothing.
  if (v && *v != values[k]) {
    values[k] = *v;
    invalidate();
  }
  return this;
}

PerformanceOperator* PerformanceOperator::setFieldDilatationAtTo(std::int32_t i, double x) {
  return setFieldValue(fieldDilatation, fieldTranslation, i, x);
}

double PerformanceOperator::fieldDilatationAt(std::int32_t i) const {
  return isDimension(i) ? fieldDilatation[static_cast<std::size_t>(i)] : 1.0;
}

PerformanceOperator* PerformanceOperator::setFieldTranslationAtTo(std::int32_t i, double x) {
  return setFieldValue(fieldTranslation, fieldDilatation, i, x);
}

double PerformanceOperator::fieldTranslationAt(std::int32_t i) const {
  return isDimension(i) ? fieldTranslation[static_cast<std::size_t>(i)] : 0.0;
}

PerformanceOperator* PerformanceOperator::setFieldIsParallelAtTo(std::int32_t i, bool flag) {
  if (!isDimension(i)) return this;
  // One flag serves a base dimension and its pair: indices 1 and 4 both reach flag 1.
  bool& stored = fieldIsParallel[static_cast<std::size_t>(i % 3)];
  if (stored != flag) {
    stored = flag;
    invalidate();
  }
  return this;
}

bool PerformanceOperator::fieldIsParallelAt(std::int32_t i) const {
  return isDimension(i) && fieldIsParallel[static_cast<std::size_t>(i % 3)];
}

PerformanceOperator* PerformanceOperator::setWeightWatcher(WeightWatcher* watcher) {
  // Tested left to right, so a watcher is offered this owner only while the operator has none, and
  // one that declines is not stored.
  if (myWeightWatcher || !watcher || !watcher->setOwnerLG(this)) return this;
  myWeightWatcher = watcher;
  invalidate();
  return this;
}

PerformanceOperator* PerformanceOperator::setSpaceAtTo(std::int64_t index, bool flag) {
  if (index < 0 || index >= IndexCount || directs(static_cast<std::int32_t>(index)) == flag)
    return this;
  // Flipping the bit is right only because an equal flag has already returned: space 5 with index
  // 1 turned on becomes 7.
  mySpace ^= static_cast<std::uint8_t>(1u << index);
  invalidate();
  return this;
}

PerformanceOperator* PerformanceOperator::setSpaceTo(std::uint8_t space) {
  if (space == mySpace) return this;
  mySpace = space;
  invalidate();
  return this;
}

// ---- the field

PerformanceField PerformanceOperator::calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e) {
  // Component k of the event sits at v[k - 1]. A null event gives the incoming field back
  // unchanged.
  if (!e) return v;
  const std::int32_t n = std::min(e->dimension(), v.count);
  const double w = myWeightWatcher->weightSumAt(e);
  // Dimensions outside this mask keep their incoming value in both passes.
  const std::uint8_t top = hierarchyTop();
  LocalGestura* m = mother();
  // A score without a mother is a root: its field is 1.0.
  auto motherAt = [m](std::int32_t d, MatrixEvent* at) {
    return m ? m->calcFieldComponentAt(d, at) : 1.0;
  };
  Ref<MatrixEvent> end;  // the note's end point, made when a parallel pair needs it
  double wEnd = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const auto b = static_cast<std::int32_t>(e->indexOfDimension(k));
    double& vk = v[static_cast<std::size_t>(k - 1)];
    if (!(top >> b & 1u)) continue;
    // A parallel pair is not simply weighted: its component is computed from the mother's field
    // along the base dimension and the base component vc.
    if (b >= 3 && fieldIsParallel[static_cast<std::size_t>(b - 3)]) {
      const std::int32_t c = b - 3;
      if (!e->spaceAt(c)) continue;  // without its base the pair keeps its field
      if (!end) {
        end = e->alterate();
        wEnd = myWeightWatcher->weightSumAt(end.get());
      }
      const double vc = v[static_cast<std::size_t>(e->dimensionOfIndex(c) - 1)];
      // The weight used depends on which of the two dimensions the operator directs. With only the
      // base directed, wEnd 1.2, a mother field of 1 at the end point and vc 1, the pair gets 2 *
      // 1.2 * 1 - 1 = 1.4, so base and pair average 1.2, the weighted field at the end. With
      // neither directed, the pair is still computed anew, unweighted.
      if (directs(b) && directs(c))
        vk = (motherAt(c, e) + vk) * wEnd - vc;
      else if (directs(c))
        vk = 2 * wEnd * motherAt(c, end.get()) - vc;
      else if (directs(b))
        vk = 2 * w * motherAt(c, end.get()) - vc;
      else
        vk = 2 * motherAt(c, end.get()) - vc;
      continue;
    }
    if (directs(b)) vk *= w;
  }
  // A separate pass, so that the pairs above never use a base already dilated or shifted. A
  // directed component of 1.2 with dilatation 0.5 and translation 0.3 becomes 0.9.
  for (std::int32_t k = 1; k <= n; ++k) {
    const auto b = static_cast<std::int32_t>(e->indexOfDimension(k));
    if (!(top >> b & 1u) || !directs(b)) continue;
    double& vk = v[static_cast<std::size_t>(k - 1)];
    vk = vk * fieldDilatation[static_cast<std::size_t>(b)] +
         fieldTranslation[static_cast<std::size_t>(b)];
  }
  return v;
}

const char* PerformanceOperator::operatorString() {
  // Nested operators give nested parentheses, and one without a mother gives (). The result points
  // into myConverter, which versionString uses too, so copy it before calling either again.
  const std::string inner = mother() ? mother()->operatorString() : "";
  myConverter->setCStringValue(("(" + inner + ")").c_str());
  return myConverter->UTF8String();
}

const char* PerformanceOperator::versionString() {
  myConverter->setIntValue(classObject().version());
  return myConverter->UTF8String();
}

// ---- copies and archives

void PerformanceOperator::assignCopyOf(const LocalGestura& source) {
  LocalGestura::assignCopyOf(source);
  const auto& op = static_cast<const PerformanceOperator&>(source);
  myOperatorIndex = op.myOperatorIndex;
  // Assigned directly, because setWeightWatcher refuses a second watcher. Copy and source then
  // share one watcher, whose owner is not changed here.
  myWeightWatcher = op.myWeightWatcher;
  myCalcDirection = op.myCalcDirection;
  mySpace = op.mySpace;
  fieldTranslation = op.fieldTranslation;
  fieldDilatation = op.fieldDilatation;
  fieldIsParallel = op.fieldIsParallel;
}

void PerformanceOperator::encodeWithCoder(ns::Coder& coder) const {
  // initWithCoder reads the fields in exactly this order, so a change here needs the same change
  // there.
  LocalGestura::encodeWithCoder(coder);
  coder.encodeObject(myWeightWatcher.get());
  const auto space = static_cast<std::int8_t>(mySpace);
  coder.encodeValues("ic", &myOperatorIndex, &space);
  coder.encodeArrayOfObjCType("d", fieldTranslation.size(), fieldTranslation.data());
  coder.encodeArrayOfObjCType("d", fieldDilatation.size(), fieldDilatation.data());
  std::array<std::int8_t, 3> parallel{};
  for (std::size_t p = 0; p < parallel.size(); ++p) parallel[p] = fieldIsParallel[p] ? 1 : 0;
  coder.encodeArrayOfObjCType("c", parallel.size(), parallel.data());
  coder.encodeValue("c", static_cast<std::int8_t>(myCalcDirection));
}

Ref<ns::Object> PerformanceOperator::initWithCoder(ns::Coder& coder) {
  auto refuse = [](const std::string& why) {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "performance operator: " + why);
  };
  const std::int64_t version = coder.versionForClassName("PerformanceOperator");
  if (version > 3) refuse("a version above 3");
  LocalGestura::initWithCoder(coder);
  const Ref<WeightWatcher> watcher = coder.decodeObjectOf<WeightWatcher>();
  // Required, since calcPerformanceFieldAt uses the watcher without a null test.
  if (!watcher) refuse("no weight watcher");
  std::int8_t space = 0;
  coder.decodeValues("ic", &myOperatorIndex, &space);
  coder.decodeArrayOfObjCType("d", fieldTranslation.size(), fieldTranslation.data());
  coder.decodeArrayOfObjCType("d", fieldDilatation.size(), fieldDilatation.data());
  // The arrays were filled without going through the setters, so their finite check is repeated
  // here.
  for (std::size_t i = 0; i < 6; ++i)
    if (!std::isfinite(fieldTranslation[i]) || !std::isfinite(fieldDilatation[i]))
      refuse("a translation or dilatation that is not finite");
  std::array<std::int8_t, 3> parallel{};
  // The flags exist from version 3 and lie before the direction, which exists from version 2.
  // Older archives get no parallel pairs and, below 2, AllDimensions.
  if (version >= 3) coder.decodeArrayOfObjCType("c", parallel.size(), parallel.data());
  for (std::size_t p = 0; p < parallel.size(); ++p) fieldIsParallel[p] = parallel[p] != 0;
  myCalcDirection =
      version >= 2 ? static_cast<std::uint8_t>(coder.decodeValue<std::int8_t>("c")) : AllDimensions;
  mySpace = static_cast<std::uint8_t>(space);
  myWeightWatcher = watcher;
  // A watcher read without its owner serves this operator.
  if (!watcher->ownerLG()) watcher->setOwnerLG(this);
  // The converter only holds returned text and is not archived, so a new one is made.
  myConverter = ns::make<StringConverter>();
  return Ref<ns::Object>(this);
}
