/*
 * Divides the kernel of a score between two daughters, one for the events inside a frame and one
 * for the rest. A dialog supplies the name and those frame ends that are switched on; applyTo
 * hands it to split, which creates, fills and numbers the daughters and removes the empty ones.
 * When a kernel is set later, it is filtered by the frame and passed down to the daughters. The
 * activation flags are copied and archived along with the base operator's state.
 */
#include "Frameworks/Gestura/GenericSplitter.h"

#include <string>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(GenericSplitter, PerformanceOperator, 0, [](ns::Class& c) {
  using S = GenericSplitter;
  bindApplyTo(c, &S::applyTo);
  NS_CLASS_OPERATION(c, "applicatorClass", &S::applicatorClass);
  NS_CLASS_OPERATION(c, "inspectorNibFile", &S::inspectorNibFile);
})

ns::Class* GenericSplitter::applicatorClass() {
  return ns::Class::named("GenericSplitterApplicator");
}

// Daughters receive the filtered kernel, not the list passed in. If replaceKernel returns false,
// they are left alone.
LocalGestura* GenericSplitter::setKernel(ns::Object* list) {
  if (!replaceKernel(list, [this](const MatrixEvent& e) { return frameContains(&e); })) return this;
  for (std::int32_t i = 0; i < daughterCount(); ++i) daughterAt(i)->setKernel(kernel());
  return this;
}

ns::Class* GenericSplitter::applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score) {
  split(cls, dialogOf<SplitterDialog>(dialog), score);
  return &cls;
}

std::vector<Ref<LocalGestura>> GenericSplitter::split(ns::Class& cls, const SplitterDialog* g,
                                                      LocalGestura* score) {
  if (!score) return {};
  Ref<GenericSplitter> inside = ns::as<GenericSplitter>(score->makeDaughterWithOperator(&cls));
  Ref<GenericSplitter> outside = ns::as<GenericSplitter>(score->makeDaughterWithOperator(&cls));
  if (!inside || !outside) return {};
  // The name falls back on the class name when the dialog is missing or its name is empty.
  const std::string name = g && g->nameString() && *g->nameString() ? g->nameString() : cls.name();
  inside->getNameString()->setCStringValue((name + " 1").c_str());
  outside->getNameString()->setCStringValue((name + " 2").c_str());
  for (std::int32_t i = 0; g && i < 6; ++i) {
    // Written in place: the daughters are invalidated once at the end.
    if (g->initialActivationAt(i)) inside->intervalAt(i).origin = g->splitOriginAt(i);
    if (g->finalActivationAt(i)) inside->intervalAt(i).end = g->splitEndAt(i);
  }
  // Reads the frame of inside, so the bounds must be written before either kernel is filtered.
  auto isInside = [&](const MatrixEvent& e) { return inside->frameContains(&e); };
  inside->replaceKernel(inside->kernel(), isInside);
  outside->replaceKernel(outside->kernel(), [&](const MatrixEvent& e) { return !isInside(e); });
  std::vector<Ref<LocalGestura>> kept;
  for (std::int32_t number = 1; const Ref<GenericSplitter>& d : {inside, outside}) {
    // Numbered before the check for emptiness, so outside is 2 even if inside is dropped.
    d->setOperatorIndex(number++);
    if (d->kernel()->count() == 0) continue;
    d->invalidate();
    kept.push_back(d);
  }
  if (outside->kernel()->count() == 0) score->killDaughter(outside.get());
  if (inside->kernel()->count() == 0) score->killDaughter(inside.get());
  return kept;
}

void GenericSplitter::assignCopyOf(const LocalGestura& source) {
  PerformanceOperator::assignCopyOf(source);
  const auto& s = static_cast<const GenericSplitter&>(source);
  myInitialActivation = s.myInitialActivation;
  myFinalActivation = s.myFinalActivation;
}

void GenericSplitter::encodeWithCoder(ns::Coder& coder) const {
  PerformanceOperator::encodeWithCoder(coder);
  // The base state comes first, then two chars; initWithCoder must read in the same order.
  coder.encodeValues("cc", &myInitialActivation, &myFinalActivation);
}

Ref<ns::Object> GenericSplitter::initWithCoder(ns::Coder& coder) {
  // Checked before any state is read, so an archive of a higher version is refused whole.
  if (coder.versionForClassName("GenericSplitter") > 0)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "splitter: a version above 0");
  PerformanceOperator::initWithCoder(coder);
  coder.decodeValues("cc", &myInitialActivation, &myFinalActivation);
  return Ref<ns::Object>(this);
}
