/*
 * Runs modal dialogs that gather an operator's name, its direction and field numbers, and a split
 * box. The members hold the values and the controls only show them: displayValues copies members
 * to controls, collectValues reads controls back through the checking setters, and each override
 * ends in its base's version, so one call covers the whole dialog. The expected order is
 * initFromLG, then runDialog, which loads the panel if there is none, displays the values and
 * waits until ok or cancel ends the session. The registrations make the same methods callable by
 * selector, as the layout's controls need.
 */
#include "Frameworks/Gestura/OperatorApplicators.h"

#include <cmath>

#include "Frameworks/Gestura/GenericSplitter.h"
#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"

using ns::Ref;

namespace {

using gestura_layout::isOn;
using gestura_layout::numberIn;
using gestura_layout::numberText;

// Guards both the array accesses and the bit shifts below: setters ignore an index outside 0 to 5,
// getters answer a neutral value for it.
bool isDimension(std::int32_t i) { return i >= 0 && i < 6; }

// Called once for each dialog class, so that each class registers the two actions with its own
// override.
template <class D>
void bindActions(ns::Class& c) {
  NS_OPERATION(c, "collectValues:", &D::collectValues);
  NS_OPERATION(c, "displayValues:", &D::displayValues);
}

}  // namespace

NS_REGISTER_CLASS_WITH(GenericOperatorApplicator, ns::Object, 0, [](ns::Class& c) {
  using G = GenericOperatorApplicator;
  c.addClassOperation("nibFileName",
                      [](ns::Class& cls, ns::Args) { return ns::box(cls.name() + ".nib"); });
  NS_OPERATION(c, "nameString", &G::nameString);
  NS_OPERATION(c, "name", &G::name);
  NS_OPERATION(c, "setOperator:", &G::setOperator);
  NS_OPERATION(c, "operatorClass", &G::operatorClass);
  NS_OPERATION(c, "initFromLG:", &G::initFromLG);
  NS_OPERATION(c, "runDialog", &G::runDialog);
  NS_OPERATION(c, "loadNibFile", &G::loadNibFile);
  NS_OPERATION(c, "takeNameFrom:", &G::takeNameFrom);
  NS_OPERATION(c, "ok:", &G::ok);
  NS_OPERATION(c, "cancel:", &G::cancel);
  NS_OPERATION(c, "windowShouldClose:", &G::windowShouldClose);
  bindActions<G>(c);
})

NS_REGISTER_CLASS_WITH(PerformanceOperatorApplicator, GenericOperatorApplicator, 0,
                       [](ns::Class& c) {
                         using P = PerformanceOperatorApplicator;
                         c.addProtocol("SpaceProtocol");
                         NS_OPERATION(c, "setSpaceAt:to:", &P::setSpaceAtTo);
                         NS_OPERATION(c, "setSpaceTo:", &P::setSpaceTo);
                         NS_OPERATION(c, "space", &P::space);
                         NS_OPERATION(c, "spaceAt:", &P::spaceAt);
                         NS_OPERATION(c, "setFieldTranslationAt:to:", &P::setFieldTranslationAtTo);
                         NS_OPERATION(c, "fieldTranslationAt:", &P::fieldTranslationAt);
                         NS_OPERATION(c, "setFieldDilatationAt:to:", &P::setFieldDilatationAtTo);
                         NS_OPERATION(c, "fieldDilatationAt:", &P::fieldDilatationAt);
                         bindActions<P>(c);
                       })

NS_REGISTER_CLASS_WITH(GenericSplitterApplicator, PerformanceOperatorApplicator, 0,
                       [](ns::Class& c) {
                         using S = GenericSplitterApplicator;
                         NS_OPERATION(c, "setFrameToLG:", &S::setFrameToLG);
                         NS_OPERATION(c, "splitOriginAt:", &S::splitOriginAt);
                         NS_OPERATION(c, "splitEndAt:", &S::splitEndAt);
                         NS_OPERATION(c, "setSplitOriginAt:to:", &S::setSplitOriginAtTo);
                         NS_OPERATION(c, "setSplitEndAt:to:", &S::setSplitEndAtTo);
                         NS_OPERATION(c, "initialActivationAt:", &S::initialActivationAt);
                         NS_OPERATION(c, "finalActivationAt:", &S::finalActivationAt);
                         NS_OPERATION(c,
                                      "setInitialActivationAt:to:", &S::setInitialActivationAtTo);
                         NS_OPERATION(c, "setFinalActivationAt:to:", &S::setFinalActivationAtTo);
                         NS_OPERATION(c, "takeSplitFrameFrom:", &S::takeSplitFrameFrom);
                         bindActions<S>(c);
                       })

// ---- GenericOperatorApplicator

GenericOperatorApplicator::GenericOperatorApplicator() : myNameString(ns::make<StringConverter>()) {
  myNameString->setCStringValue("");
}

GenericOperatorApplicator::~GenericOperatorApplicator() {
  if (!myDialogPanel) return;
  // The delegate is cleared before the panel closes, so that closing cannot call back into a
  // dialog that is being destroyed.
  myDialogPanel->setDelegate(nullptr);
  myDialogPanel->close();
}

// Decides which operators setOperator accepts. A derived dialog narrows the choice by overriding
// it.
ns::Class* GenericOperatorApplicator::operatorClass() const {
  return &PerformanceOperator::staticClass();
}

void GenericOperatorApplicator::initFromLG(LocalGestura* score) { score_ = score; }

ns::Ref<ns::String> GenericOperatorApplicator::name() const {
  return ns::String::with(nameString());
}

GenericOperatorApplicator* GenericOperatorApplicator::setOperator(ns::Object* op) {
  // A null or an object of another kind leaves the previous binding in place. The operator is held
  // weakly, so binding it does not keep it alive.
  if (op && op->classObject().isSubclassOf(*operatorClass())) myOperator = op;
  return this;
}

void GenericOperatorApplicator::setDialogPanel(ns::Window* panel) {
  myDialogPanel = panel;
  if (!panel) return;
  panel->setDelegate(this);
  // The dialog owns the panel and the panel keeps this action. A strong reference here would form
  // a cycle, and a bare pointer could outlive the dialog.
  ns::Weak<GenericOperatorApplicator> self(this);
  panel->setCancelAction([self] {
    if (self) self->cancel(nullptr);
  });
}

// Looks in the bundle of the dialog's class first and falls back to the main bundle. The dialog is
// passed as owner, and the layout hands it the panel and the controls through the outlet setters.
bool GenericOperatorApplicator::loadNibFile() {
  const std::string nib = nibFileName();
  return loadLayoutFromBundle(nib, ns::Bundle::bundleForClass(classObject()), this) ||
         loadLayoutFromBundle(nib, ns::Bundle::mainBundle(), this);
}

std::int32_t GenericOperatorApplicator::runDialog() {
  // The layout is loaded only while there is no panel, and a load counts as successful only if it
  // has also set one. Later runs reuse the panel and its controls.
  if (!myDialogPanel && !(loadNibFile() && myDialogPanel)) {
    ns::log::error("The dialog " + nibFileName() + " could not be loaded");
    return 0;
  }
  myDialogPanel->setTitle(score_ ? std::string("New Daughter of ") + score_->nameString()
                                 : std::string("New Daughter"));
  // Must come before the modal session, so that the controls open with the stored values instead
  // of what an earlier, cancelled run left in them.
  displayValues(this);
  const std::int64_t code = ns::Application::shared().runModalForWindow(myDialogPanel.get());
  myDialogPanel->close();
  // Any code other than 1 counts as cancelled, so a session ended in some other way never confirms
  // the dialog.
  return code == 1 ? 1 : 0;
}

void GenericOperatorApplicator::takeName(ns::Object* source) {
  // Keeps "no text to take" apart from "empty text": a button or an object without a string leaves
  // the name alone, while an empty text cell sets an empty name.
  std::optional<std::string> text;
  if (auto* cell = ns::as<ns::Cell>(source)) {
    if (!cell->isButton()) text = cell->stringValue();
  } else if (source && source->respondsTo("stringValue")) {
    if (auto* s = ns::as<ns::String>(source->perform("stringValue").get())) text = s->str();
  }
  if (!text) return;
  myNameString->setCStringValue(text->c_str());
  // The operator may be gone by now, since the reference is weak, and an operator that does not
  // implement the selector is simply not renamed.
  if (ns::Object* op = myOperator.get(); op && op->respondsTo("setNameString:"))
    op->perform("setNameString:", {ns::String::with(*text)});
}

void GenericOperatorApplicator::takeNameFrom(ns::Object* sender) {
  takeName(sender);
  // The sender need not be the name field, so the field is refreshed to show the name just taken.
  displayValues(this);
}

void GenericOperatorApplicator::collectValues(ns::Object*) { takeName(myNameField.get()); }

void GenericOperatorApplicator::displayValues(ns::Object*) {
  if (myNameField) myNameField->setStringValue(nameString());
}

void GenericOperatorApplicator::ok(ns::Object*) {
  ns::Application::shared().stopModalWithCode(1);
  // collectValues is virtual, so this also reads the controls that derived dialogs add.
  collectValues(this);
}

void GenericOperatorApplicator::cancel(ns::Object*) {
  ns::Application::shared().stopModalWithCode(0);
}

// Cancels only while this panel is the one running modally; closing it at another time must not
// end some other window's session. Answering true lets the window close in either case.
bool GenericOperatorApplicator::windowShouldClose(ns::Object*) {
  // Closing the window is no confirmation.
  if (ns::Application::shared().modalWindow() == myDialogPanel.get()) cancel(this);
  return true;
}

// ---- PerformanceOperatorApplicator

ns::Class* PerformanceOperatorApplicator::operatorClass() const {
  return &PerformanceOperator::staticClass();
}

PerformanceOperatorApplicator* PerformanceOperatorApplicator::setSpaceAtTo(std::int64_t index,
                                                                           bool flag) {
  if (index < 0 || index >= IndexCount) return this;
  // Index i is bit i of the mask. Starting from 1, switching index 2 on gives 5, and then
  // switching index 0 off gives 4.
  const auto bit = static_cast<std::uint8_t>(1u << index);
  mySpace = flag ? mySpace | bit : mySpace & ~bit;
  return this;
}

// Replaces the whole mask at once, without the per-index check of setSpaceAtTo.
PerformanceOperatorApplicator* PerformanceOperatorApplicator::setSpaceTo(std::uint8_t space) {
  mySpace = space;
  return this;
}

PerformanceOperatorApplicator* PerformanceOperatorApplicator::setFieldTranslationAtTo(
    std::int32_t i, double x) {
  // An infinity or NaN leaves the old value, and the sign is dropped: -2 is stored as 2.
  if (isDimension(i) && std::isfinite(x))
    fieldTranslation[static_cast<std::size_t>(i)] = std::fabs(x);
  return this;
}

double PerformanceOperatorApplicator::fieldTranslationAt(std::int32_t i) const {
  return isDimension(i) ? fieldTranslation[static_cast<std::size_t>(i)] : 0.0;
}

PerformanceOperatorApplicator* PerformanceOperatorApplicator::setFieldDilatationAtTo(std::int32_t i,
                                                                                     double x) {
  if (!isDimension(i) || !std::isfinite(x)) return this;
  const auto k = static_cast<std::size_t>(i);
  // Depends on the translation already stored. With a translation of 0.5 a dilatation of 0 is
  // accepted; with a translation of 0 the previous dilatation stays, so callers setting both must
  // set the translation first.
  if (x == 0 && fieldTranslation[k] == 0) return this;
  fieldDilatation[k] = std::fabs(x);
  return this;
}

double PerformanceOperatorApplicator::fieldDilatationAt(std::int32_t i) const {
  // Outside the six dimensions the answer is 1, the value every dilatation starts with, and not 0
  // as for translations.
  return isDimension(i) ? fieldDilatation[static_cast<std::size_t>(i)] : 1.0;
}

void PerformanceOperatorApplicator::collectValues(ns::Object* sender) {
  if (directionMatrix_)
    for (std::int32_t i = 0; i < 6; ++i)
      if (const ns::Cell* c = directionMatrix_->cellWithTag(i)) setSpaceAtTo(i, isOn(c));
  // The translation first, so that a dilatation of 0 beside it is taken.
  if (distributionMatrix_)
    for (std::int32_t i = 0; i < 6; ++i) {
      // A cell that yields no number leaves the stored value untouched. Dimension 2, for example,
      // has its translation in tag 2 and its dilatation in tag 8.
      if (auto x = numberIn(distributionMatrix_->cellWithTag(i))) setFieldTranslationAtTo(i, *x);
      if (auto x = numberIn(distributionMatrix_->cellWithTag(i + 6))) setFieldDilatationAtTo(i, *x);
    }
  GenericOperatorApplicator::collectValues(sender);
}

void PerformanceOperatorApplicator::displayValues(ns::Object* sender) {
  for (std::int32_t i = 0; i < 6; ++i) {
    // The matrices may still be null here: a splitter's setFrameToLG calls displayValues, and that
    // can happen before runDialog has loaded the layout.
    if (ns::Cell* c = directionMatrix_ ? directionMatrix_->cellWithTag(i) : nullptr)
      c->setState(spaceAt(i) ? 1 : 0);
    if (ns::Cell* c = distributionMatrix_ ? distributionMatrix_->cellWithTag(i) : nullptr)
      c->setStringValue(numberText(fieldTranslationAt(i)));
    if (ns::Cell* c = distributionMatrix_ ? distributionMatrix_->cellWithTag(i + 6) : nullptr)
      c->setStringValue(numberText(fieldDilatationAt(i)));
  }
  GenericOperatorApplicator::displayValues(sender);
}

// ---- GenericSplitterApplicator

ns::Class* GenericSplitterApplicator::operatorClass() const {
  return &GenericSplitter::staticClass();
}

void GenericSplitterApplicator::initFromLG(LocalGestura* score) {
  // The base keeps the score for the window's title; the frame is taken afterwards.
  PerformanceOperatorApplicator::initFromLG(score);
  setFrameToLG(score);
}

GenericSplitterApplicator* GenericSplitterApplicator::setFrameToLG(LocalGestura* score) {
  if (!score) return this;
  // Both start as the score's frame. From here on myFrame stays as the fixed limits while the
  // setters move only mySplitFrame; a null score leaves both unchanged.
  myFrame = mySplitFrame = score->frame();
  displayValues(this);
  return this;
}

double GenericSplitterApplicator::splitOriginAt(std::int32_t i) const {
  return isDimension(i) ? mySplitFrame[static_cast<std::size_t>(i)].origin : 0.0;
}

double GenericSplitterApplicator::splitEndAt(std::int32_t i) const {
  return isDimension(i) ? mySplitFrame[static_cast<std::size_t>(i)].end : 0.0;
}

GenericSplitterApplicator* GenericSplitterApplicator::setSplitOriginAtTo(std::int32_t i, double x) {
  if (!isDimension(i)) return this;
  const FrameInterval& limits = myFrame[static_cast<std::size_t>(i)];
  // The limits come from myFrame, so an earlier, narrower split does not restrict later entries.
  // For an interval from 0 to 4 an origin of 0 or 3.9 is taken and 4 is refused. A NaN fails both
  // comparisons and is refused too.
  if (limits.origin <= x && x < limits.end) mySplitFrame[static_cast<std::size_t>(i)].origin = x;
  return this;
}

GenericSplitterApplicator* GenericSplitterApplicator::setSplitEndAtTo(std::int32_t i, double x) {
  if (!isDimension(i)) return this;
  const FrameInterval& limits = myFrame[static_cast<std::size_t>(i)];
  // The mirror image of the origin's test: for an interval from 0 to 4 an end of 4 is taken and 0
  // is refused.
  if (limits.origin < x && x <= limits.end) mySplitFrame[static_cast<std::size_t>(i)].end = x;
  return this;
}

bool GenericSplitterApplicator::initialActivationAt(std::int32_t i) const {
  // The range test comes first and keeps the shift valid. The shift binds tighter than the mask,
  // so with a mask of 5, edges 0 and 2 answer true and edge 1 false.
  return isDimension(i) && (myInitialActivation >> i & 1u);
}

bool GenericSplitterApplicator::finalActivationAt(std::int32_t i) const {
  return isDimension(i) && (myFinalActivation >> i & 1u);
}

namespace {

// Shared by both activation masks; an index outside 0 to 5 changes nothing.
void setBit(std::uint8_t& mask, std::int32_t i, bool flag) {
  if (!isDimension(i)) return;
  const auto bit = static_cast<std::uint8_t>(1u << i);
  mask = flag ? mask | bit : mask & ~bit;
}

}  // namespace

GenericSplitterApplicator* GenericSplitterApplicator::setInitialActivationAtTo(std::int32_t i,
                                                                               bool flag) {
  setBit(myInitialActivation, i, flag);
  return this;
}

GenericSplitterApplicator* GenericSplitterApplicator::setFinalActivationAtTo(std::int32_t i,
                                                                             bool flag) {
  setBit(myFinalActivation, i, flag);
  return this;
}

void GenericSplitterApplicator::takeSplitFrame() {
  for (std::int32_t i = 0; i < 6; ++i) {
    if (mySplitFrameMatrix) {
      // Numbers are read whatever the switches say, so an edge that is switched off still keeps
      // its position. Each edge is checked separately, and a refused origin does not stop the end
      // from being taken.
      if (auto x = numberIn(mySplitFrameMatrix->cellWithTag(i))) setSplitOriginAtTo(i, *x);
      if (auto x = numberIn(mySplitFrameMatrix->cellWithTag(i + 6))) setSplitEndAtTo(i, *x);
    }
    if (const ns::Cell* c = myInitialActivMatrix ? myInitialActivMatrix->cellWithTag(i) : nullptr)
      setInitialActivationAtTo(i, isOn(c));
    if (const ns::Cell* c = myFinalActivMatrix ? myFinalActivMatrix->cellWithTag(i) : nullptr)
      setFinalActivationAtTo(i, isOn(c));
  }
}

// Runs on edits in any of the three split matrices. Displaying again at once enables or disables
// the cells of a changed switch and puts the stored number back where an entry was refused.
void GenericSplitterApplicator::takeSplitFrameFrom(ns::Object*) {
  takeSplitFrame();
  displayValues(this);
}

void GenericSplitterApplicator::collectValues(ns::Object* sender) {
  // The split controls are read before the base versions go on to direction, distribution and
  // name.
  takeSplitFrame();
  PerformanceOperatorApplicator::collectValues(sender);
}

void GenericSplitterApplicator::displayValues(ns::Object* sender) {
  for (std::int32_t i = 0; i < 6; ++i) {
    ns::Cell* origin = mySplitFrameMatrix ? mySplitFrameMatrix->cellWithTag(i) : nullptr;
    ns::Cell* end = mySplitFrameMatrix ? mySplitFrameMatrix->cellWithTag(i + 6) : nullptr;
    if (origin) {
      origin->setStringValue(numberText(splitOriginAt(i)));
      // Only editing is blocked while the switch is off: the cell still shows the stored number,
      // which is there again when the edge is switched back on.
      origin->setEnabled(initialActivationAt(i));
    }
    if (end) {
      end->setStringValue(numberText(splitEndAt(i)));
      end->setEnabled(finalActivationAt(i));
    }
    if (ns::Cell* c = myInitialActivMatrix ? myInitialActivMatrix->cellWithTag(i) : nullptr)
      c->setState(initialActivationAt(i) ? 1 : 0);
    if (ns::Cell* c = myFinalActivMatrix ? myFinalActivMatrix->cellWithTag(i) : nullptr)
      c->setState(finalActivationAt(i) ? 1 : 0);
  }
  PerformanceOperatorApplicator::displayValues(sender);
}
