/*
 * Carries settings both ways between a panel of Qt widgets and one scroll view. A control's signal
 * reaches changeDoneFromControl, which decides whether to apply; updateScrollView then writes the
 * switches to the scroll view and, for each direction with a ruler, parses the fields, registers a
 * unit and selects it. updateButtons reads the switches back from the scroll view. setTemporaries
 * loads the direction being worked on into members that the apply loop shares, so it has to run
 * before they are used.
 */
#include "Frameworks/TQAppKit/TQScrollViewRulerController.h"

#include <QFormLayout>

#include "Frameworks/TQAppKit/TabContents.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/String.h"

NS_REGISTER_CLASS_WITH(TQScrollViewRulerController, ns::Object, 0, [](ns::Class& c) {
  using R = TQScrollViewRulerController;
  NS_OPERATION(c, "awakeFromNib", &R::awakeFromNib);
  NS_OPERATION(c, "setScrollView:", &R::setScrollView);
  NS_OPERATION(c, "changeDone:", &R::changeDone);
  NS_OPERATION(c, "updateButtons", &R::updateButtons);
  NS_OPERATION(c, "updateScrollView", &R::updateScrollView);
  NS_OPERATION(c, "setTemporaries:", &R::setTemporaries);
  NS_OPERATION(c, "unitNameWithDirection:", &R::unitNameWithDirection);
  NS_OPERATION(c, "instanceVariables", &R::instanceVariables);
})

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQScrollViewRulerController",
                &loadOwnInterface<TQScrollViewRulerController>)

namespace {

// Gives each controller its own number, starting at 1 and not reused, which keeps the unit names
// of two panels apart.
std::uint64_t nextNumber = 0;

// Separates values by one space, the form numbersFromTextFieldIsStepUp splits again: {2, 5} gives
// "2 5".
std::string joined(const std::vector<double>& values) {
  std::string out;
  for (double v : values) out += (out.empty() ? "" : " ") + ns::format("%g", v);
  return out;
}

// A missing field, an empty one or text that does not start with a number yields 0.
double valueOf(const QLineEdit* f) {
  return f ? ns::strtodC(f->text().toUtf8().constData(), nullptr) : 0;
}

}  // namespace

TQScrollViewRulerController::TQScrollViewRulerController() : number_(++nextNumber) {}

// A widget placed under a parent belongs to that parent and is left to it; only a parentless one
// is deleted here. The QPointer reads null if Qt has already destroyed the widget.
TQScrollViewRulerController::~TQScrollViewRulerController() {
  if (controllerView_ && !controllerView_->parent()) delete controllerView_.data();
}

void TQScrollViewRulerController::makeInterface() {
  controllerView_ = new QWidget;
  auto* form = new QFormLayout(controllerView_);
  auto check = [form](const char* label) {
    auto* b = new QCheckBox(label);
    form->addRow(b);
    return b;
  };
  auto field = [form](const char* label) {
    auto* f = new QLineEdit;
    form->addRow(label, f);
    return f;
  };
  hasHorizontalRulerSwitch = check("Horizontal Ruler");
  hasVerticalRulerSwitch = check("Vertical Ruler");
  showRulersSwitch = check("Show Rulers");
  // Braced initialisers run left to right, so the rows appear in this order, which must also match
  // the member order of Fields.
  horizontal = {field("x Step Up"), field("x Step Down"), field("x Points per Unit"),
                field("x Origin")};
  vertical = {field("y Step Up"), field("y Step Down"), field("y Points per Unit"),
              field("y Origin")};
  okSwitch = check("Apply at Once");
  okButton = new QPushButton("OK");
  form->addRow(okButton);
  // Weak because the widgets may belong to a parent and outlive the controller; a late signal then
  // does nothing.
  ns::Weak<TQScrollViewRulerController> self(this);
  auto done = [self](QObject* sender) {
    return [self, sender] {
      if (self) ns::runAction([&] { self->changeDoneFromControl(sender); });
    };
  };
  QObject::connect(okButton, &QPushButton::clicked, okButton, done(okButton));
  // Qt emits clicked for a user's click but not for setChecked, so updateButtons can reset the
  // switches without starting another apply. okSwitch is not connected: ticking it applies nothing
  // until the next change.
  for (QCheckBox* b :
       {hasHorizontalRulerSwitch.data(), hasVerticalRulerSwitch.data(), showRulersSwitch.data()})
    QObject::connect(b, &QCheckBox::clicked, b, done(b));
  for (const Fields& fields : {horizontal, vertical})
    for (QLineEdit* f :
         {fields.stepUp.data(), fields.stepDown.data(), fields.factor.data(), fields.offset.data()})
      QObject::connect(f, &QLineEdit::returnPressed, f, done(f));
}

// With a null scroll view updateButtons returns early and the switches keep their last state.
void TQScrollViewRulerController::setScrollView(ns::ScrollView* s) {
  scrollView_ = s;
  updateButtons();
}

// Passes null on, so this entry applies only while okSwitch is checked.
void TQScrollViewRulerController::changeDone(ns::Object*) { changeDoneFromControl(nullptr); }

void TQScrollViewRulerController::changeDoneFromControl(QObject* sender) {
  if (!(sender && sender == okButton) && !(okSwitch && okSwitch->isChecked())) return;
  // Apply first, then read back: the switches end up showing the scroll view's actual state, not
  // what was asked for.
  updateScrollView();
  updateButtons();
  if (scrollView_) scrollView_->setNeedsDisplay();
}

void TQScrollViewRulerController::updateButtons() {
  ns::ScrollView* s = scrollView_.get();
  if (!s) return;
  if (hasHorizontalRulerSwitch) hasHorizontalRulerSwitch->setChecked(s->hasHorizontalRuler());
  if (hasVerticalRulerSwitch) hasVerticalRulerSwitch->setChecked(s->hasVerticalRuler());
  if (showRulersSwitch) showRulersSwitch->setChecked(s->rulersVisible());
}

// current_ copies guarded pointers, not text, so writing through it changes the real fields.
// Without a scroll view hasRuler is false and ruler is null.
void TQScrollViewRulerController::setTemporaries(bool isHorizontal) {
  ns::ScrollView* s = scrollView_.get();
  current_ = isHorizontal ? horizontal : vertical;
  hasRuler = s && (isHorizontal ? s->hasHorizontalRuler() : s->hasVerticalRuler());
  ruler = s ? (isHorizontal ? s->horizontalRulerView() : s->verticalRulerView()) : nullptr;
  unitName = isHorizontal ? "x" : "y";
}

// Splits at spaces and drops 0 and 1, which also removes empty or non-numeric pieces because they
// parse as 0: "2 1 abc 5" gives {2, 5}. If nothing is left, the cycle becomes {10} for step up or
// {0.1} for step down, so the result is never empty.
std::vector<double> TQScrollViewRulerController::numbersFromTextFieldIsStepUp(
    const QLineEdit* field, bool stepUp) {
  std::vector<double> out;
  const QStringList parts = field ? field->text().split(' ') : QStringList();
  for (const QString& part : parts) {
    const double v = ns::strtodC(part.toUtf8().constData(), nullptr);
    if (v != 0 && v != 1) out.push_back(v);
  }
  if (out.empty()) out.push_back(stepUp ? 10.0 : 0.1);
  return out;
}

// Controller number 3 names its units "x 3" and "y 3".
std::string TQScrollViewRulerController::unitNameWithDirection(const std::string& direction) const {
  return direction + " " + std::to_string(number_);
}

void TQScrollViewRulerController::
    registerUnitWithDirectionAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        const std::string& direction, const std::string& abbreviation, float factor,
        const std::vector<double>& up, const std::vector<double>& down) {
  ns::RulerView::
      registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
          unitNameWithDirection(direction), abbreviation, factor, up, down);
}

void TQScrollViewRulerController::updateScrollView() {
  ns::ScrollView* s = scrollView_.get();
  if (!s) return;
  // The ruler flags are set before the loop because setTemporaries reads them back from the scroll
  // view. A missing switch counts as off.
  s->setHasHorizontalRuler(hasHorizontalRulerSwitch && hasHorizontalRulerSwitch->isChecked());
  s->setHasVerticalRuler(hasVerticalRulerSwitch && hasVerticalRulerSwitch->isChecked());
  s->setRulersVisible(showRulersSwitch && showRulersSwitch->isChecked());
  for (const bool isHorizontal : {true, false}) {
    setTemporaries(isHorizontal);
    ns::RulerView* r = ruler.get();
    // A direction without a ruler is skipped and its fields keep the text as typed.
    if (!hasRuler || !r) continue;
    const std::vector<double> up = numbersFromTextFieldIsStepUp(current_.stepUp, true);
    const std::vector<double> down = numbersFromTextFieldIsStepUp(current_.stepDown, false);
    double factor = valueOf(current_.factor);
    // An empty factor field also reads as 0; using 1 makes one unit equal one point.
    if (factor == 0) factor = 1;
    const double offset = valueOf(current_.offset);
    r->setOriginOffset(offset);
    // The unit must be registered before setMeasurementUnits refers to it by name. The
    // abbreviation is the bare direction, without the controller's number.
    registerUnitWithDirectionAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        unitName, unitName, static_cast<float>(factor), up, down);
    r->setMeasurementUnits(unitNameWithDirection(unitName));
    auto write = [](QLineEdit* f, const std::string& text) {
      if (f) f->setText(QString::fromStdString(text));
    };
    // Shows the values in effect, defaults included: four empty fields come back as "10", "0.1",
    // "1.000000" and "0.000000".
    write(current_.stepUp, joined(up));
    write(current_.stepDown, joined(down));
    write(current_.factor, ns::format("%f", factor));
    write(current_.offset, ns::format("%f", offset));
  }
}

// ruler and unitName hold the direction handled last, which after a full apply is the vertical
// one. Values not set yet are left out.
ns::Ref<ns::Dictionary> TQScrollViewRulerController::instanceVariables() const {
  auto d = ns::Dictionary::mutableDictionary();
  if (scrollView_) d->setObjectForKey(scrollView_.get(), "scrollView");
  if (ns::RulerView* r = ruler.get()) d->setObjectForKey(r, "ruler");
  if (!unitName.empty()) d->setObjectForKey(ns::String::with(unitName).get(), "unitName");
  return d;
}
