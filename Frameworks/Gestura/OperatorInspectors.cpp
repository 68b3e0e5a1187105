/*
 * Moves values both ways between a score, the patient, and the controls of its inspector.
 * displayPatient copies the patient into the controls its class handles and then calls the version
 * of the class before, so one call runs down the whole chain. An edit returns through
 * setValueFromControl, either from a Qt signal wired by sendEdits or from a matrix by way of
 * takeValueFrom. Each override there picks out its own controls by pointer and then passes the
 * control on.
 */
#include "Frameworks/Gestura/OperatorInspectors.h"

#include <cmath>
#include <functional>
#include <limits>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Binding.h"

namespace gl = gestura_layout;

NS_REGISTER_CLASS_WITH(GenericOperatorInspector, NamedObjectInspector, 0, [](ns::Class& c) {
  NS_OPERATION(c, "takeValueFrom:", &GenericOperatorInspector::takeValueFrom);
})
NS_REGISTER_CLASS(LGInspector, GenericOperatorInspector, 0)
NS_REGISTER_CLASS_WITH(PerformanceOperatorInspector, LGInspector, 0, [](ns::Class& c) {
  using P = PerformanceOperatorInspector;
  NS_OPERATION(c, "showWeightWatcherInspector:", &P::showWeightWatcherInspector);
  NS_OPERATION(c, "setWeightWatcherInspector:", &P::setWeightWatcherInspector);
  NS_OPERATION(c, "weightWatcherInspector", &P::weightWatcherInspector);
  NS_OPERATION(c, "setLGEdited:", &P::setLGEdited);
})
NS_REGISTER_CLASS(GenericFieldOperatorInspector, PerformanceOperatorInspector, 0)

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

void show(QLineEdit* field, double x) {
  if (field) field->setText(text(gl::numberText(x)));
}

ns::Cell* cell(ns::Matrix* m, std::int64_t tag) { return m ? m->cellWithTag(tag) : nullptr; }

}  // namespace

// ---- GenericOperatorInspector

GenericOperatorInspector::~GenericOperatorInspector() {
  // The lambdas hold this as a plain pointer, while the connections are tied to the controls,
  // which may outlive the inspector, so they are cut here.
  for (const auto& c : connections_) QObject::disconnect(c);
}

void GenericOperatorInspector::sendEdits(QObject* control) {
  auto act = [this, control] { ns::runAction([&] { setValueFromControl(control); }); };
  // Qt emits neither editingFinished for setText nor clicked for setChecked, so filling the
  // controls in displayPatient does not write back to the patient. A null control gets no
  // connection.
  if (auto* field = qobject_cast<QLineEdit*>(control))
    connections_.push_back(QObject::connect(field, &QLineEdit::editingFinished, field, act));
  else if (auto* box = qobject_cast<QCheckBox*>(control))
    connections_.push_back(QObject::connect(box, &QCheckBox::clicked, box, act));
}

void GenericOperatorInspector::takeValueFrom(ns::Object* sender) {
  auto* m = ns::as<ns::Matrix>(sender);
  setValueFromControl(m ? m->widget() : nullptr);
}

void GenericOperatorInspector::displayPatient(ns::Object* sender) {
  // The string is asked for by operation name, so the patient's class does not matter. Without the
  // operation, or with a result that is not a string, the field is emptied.
  ns::Object* p = patient();
  const ns::Ref<ns::Object> s =
      p && p->respondsTo("operatorString") ? p->perform("operatorString") : nullptr;
  auto* string = ns::as<ns::String>(s.get());
  if (operatorStringField_) operatorStringField_->setText(string ? text(string->str()) : QString());
  NamedObjectInspector::displayPatient(sender);
}

// ---- LGInspector

void LGInspector::displayPatient(ns::Object* sender) {
  if (auto* score = ns::as<LocalGestura>(patient()); score && myFrameMatrix)
    for (std::int32_t i = 0; i < 6; ++i) {
      if (ns::Cell* c = myFrameMatrix->cellAtRowColumn(i, 0))
        c->setStringValue(gl::numberText(score->frameOriginAt(i)));
      if (ns::Cell* c = myFrameMatrix->cellAtRowColumn(i, 1))
        c->setStringValue(gl::numberText(score->frameEndAt(i)));
    }
  GenericOperatorInspector::displayPatient(sender);
}

// ---- PerformanceOperatorInspector

PerformanceOperatorInspector::~PerformanceOperatorInspector() {
  // The other inspector is reference counted and may live on, so its link back to this one is
  // cleared.
  if (myWeightWatcherInspector) myWeightWatcherInspector->setOwner(nullptr);
}

// An edit names its matrix but not the cell, so the whole matrix is sent again. The operator's
// setters invalidate only when a value really changes, which keeps this cheap.
void PerformanceOperatorInspector::setValueFromControl(QObject* control) {
  auto* op = ns::as<PerformanceOperator>(patient());
  auto is = [control](const ns::Ref<ns::Matrix>& m) { return m && control == m->widget(); };
  if (op && is(directionMatrix_))
    for (std::int32_t i = 0; i < 6; ++i)
      if (const ns::Cell* c = cell(directionMatrix_.get(), i)) op->setSpaceAtTo(i, gl::isOn(c));
  // The translation first, so that a dilatation of 0 beside it is taken.
  if (op && is(distributionMatrix_))
    for (std::int32_t i = 0; i < 6; ++i) {
      // With dilatation 1 and translation 0 stored and 0 and 0.5 in the cells, 0.5 is stored first
      // and the 0 then passes. In the other order the 0 would be refused.
      if (auto x = gl::numberIn(cell(distributionMatrix_.get(), i + 6)))
        op->setFieldTranslationAtTo(i, *x);
      if (auto x = gl::numberIn(cell(distributionMatrix_.get(), i)))
        op->setFieldDilatationAtTo(i, *x);
    }
  if (op && is(parallelFieldMatrix_))
    for (std::int32_t i = 0; i < 3; ++i)
      if (const ns::Cell* c = cell(parallelFieldMatrix_.get(), i))
        op->setFieldIsParallelAtTo(i, gl::isOn(c));
  LGInspector::setValueFromControl(control);
}

void PerformanceOperatorInspector::displayPatient(ns::Object* sender) {
  if (auto* op = ns::as<PerformanceOperator>(patient())) {
    for (std::int32_t i = 0; i < 6; ++i) {
      // fieldIsParallelAt takes the index modulo 3, so switch 4 shows the same flag as switch 1.
      if (ns::Cell* c = cell(parallelFieldMatrix_.get(), i))
        c->setState(op->fieldIsParallelAt(i) ? 1 : 0);
      if (ns::Cell* c = cell(directionMatrix_.get(), i)) c->setState(op->spaceAt(i) ? 1 : 0);
      ns::Cell* dilatation = cell(distributionMatrix_.get(), i);
      ns::Cell* translation = cell(distributionMatrix_.get(), i + 6);
      if (dilatation) dilatation->setStringValue(gl::numberText(op->fieldDilatationAt(i)));
      if (translation) translation->setStringValue(gl::numberText(op->fieldTranslationAt(i)));
      // A paired dimension of a parallel pair takes its field from its base.
      if (i < 3) continue;
      // Set on each display, so the two cells open again once the pair is no longer parallel.
      for (ns::Cell* c : {dilatation, translation})
        if (c) c->setEnabled(!op->fieldIsParallelAt(i));
    }
    // A weight inspector already loaded follows a change of patient; the comparison spares it a
    // reset while the watcher is the same.
    if (myWeightWatcherInspector &&
        myWeightWatcherInspector->weightWatcher() != op->weightWatcher())
      myWeightWatcherInspector->setWeightWatcher(op->weightWatcher());
  }
  LGInspector::displayPatient(sender);
}

void PerformanceOperatorInspector::showWeightWatcherInspector(ns::Object*) {
  auto* op = ns::as<PerformanceOperator>(patient());
  if (!op) return;
  // Loaded on first use with this inspector as owner. The load is expected to fill
  // myWeightWatcherInspector; if it is still null afterwards, no window is brought up.
  if (!myWeightWatcherInspector)
    loadLayoutFromBundle("WeightWatcherInspector.nib", ns::Bundle::mainBundle(), this);
  if (!myWeightWatcherInspector) return;
  myWeightWatcherInspector->setWeightWatcher(op->weightWatcher());
  for (ns::Window* w :
       {myWeightWatcherInspector->inspectorPanel(), myWeightWatcherInspector->weightViewPanel(),
        myWeightWatcherInspector->weightSumViewPanel()})
    if (w) w->makeKeyAndOrderFront();
}

void PerformanceOperatorInspector::setLGEdited(bool edited) {
  if (edited) setValue(this);
}

// ---- GenericFieldOperatorInspector

namespace {

using F = GenericFieldOperator;

// The settings in the order of the controls: the tolerances and epsilon as
// numbers, the budgets as counts (a negative or larger count is refused).
struct Setting {
  const char* title;
  std::function<double(const F&)> get;
  std::function<void(F&, double)> set;
};

void setCount(F& op, double x, F* (F::*set)(std::uint32_t)) {
  // Tested before the cast, because converting a double outside the target's range is undefined in
  // C++. So -1 and 4294967296 leave the setting alone, while 12.7 is passed on as 12.
  if (x < 0 || x > std::numeric_limits<std::uint32_t>::max()) return;
  (op.*set)(static_cast<std::uint32_t>(x));
}

const std::array<Setting, 5>& settings() {
  static const std::array<Setting, 5> rows = {{
      {"Absolute error", &F::absIntegrationError,
       [](F& op, double x) { op.setAbsIntegrationError(x); }},
      {"Relative error", &F::relIntegrationError,
       [](F& op, double x) { op.setRelIntegrationError(x); }},
      {"Machine epsilon", &F::machEpsilon, [](F& op, double x) { op.setMachepsilon(x); }},
      {"Evaluations (Cmax)", [](const F& op) { return double(op.Cmax()); },
       [](F& op, double x) { setCount(op, x, &F::setCmax); }},
      {"Trials (limit)", [](const F& op) { return double(op.limit()); },
       [](F& op, double x) { setCount(op, x, &F::setLimit); }},
  }};
  return rows;
}

const std::array<std::function<double(const F&)>, 5>& statistics() {
  // The titles are listed apart in statisticTitles, so a row moved here has to move there too.
  static const std::array<std::function<double(const F&)>, 5> rows = {{
      [](const F& op) { return double(op.kernel()->count()); },
      [](const F& op) { return double(op.hashTableSize()); },
      [](const F& op) { return double(op.hashHits()); },
      [](const F& op) { return double(op.calcCount()); },
      [](const F& op) { return double(op.hitPointCalls()); },
  }};
  return rows;
}

}  // namespace

const std::array<const char*, 5>& GenericFieldOperatorInspector::settingTitles() {
  // Built once from settings(), so a label cannot drift from the getter and setter of its row.
  static const std::array<const char*, 5> titles = [] {
    std::array<const char*, 5> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = settings()[i].title;
    return t;
  }();
  return titles;
}

const std::array<const char*, 5>& GenericFieldOperatorInspector::successTitles() {
  // Title i belongs to code i + 1, as displayPatient counts them.
  static const std::array<const char*, 5> titles = {"Not finite (1)", "No progress (2)",
                                                    "Out of budget (3)", "No tolerance (4)",
                                                    "Step too small (5)"};
  return titles;
}

const std::array<const char*, 5>& GenericFieldOperatorInspector::statisticTitles() {
  static const std::array<const char*, 5> titles = {"Kernel events", "Table entries", "Table hits",
                                                    "Integrations", "Hit-point searches"};
  return titles;
}

void GenericFieldOperatorInspector::setControls(const Controls& controls) {
  c_ = controls;
  // Only the controls that can be edited are connected; the success and statistics fields just
  // show results.
  for (QLineEdit* f : c_.settings) sendEdits(f);
  sendEdits(c_.backwardTimeGuess);
  sendEdits(c_.forwardTimeGuess);
}

void GenericFieldOperatorInspector::setValueFromControl(QObject* control) {
  // The test for a null control matters: null would equal an unset entry of c_, which would then
  // be dereferenced.
  if (auto* op = ns::as<F>(patient()); op && control) {
    // Text that is not a number is skipped, and the operator keeps its setting.
    for (std::size_t i = 0; i < c_.settings.size(); ++i)
      if (control == c_.settings[i])
        if (auto x = gl::numberFrom(c_.settings[i]->text().toStdString()))
          settings()[i].set(*op, *x);
    if (control == c_.backwardTimeGuess)
      op->setDoBackwardTimeGuess(c_.backwardTimeGuess->isChecked());
    if (control == c_.forwardTimeGuess) op->setDoForwardTimeGuess(c_.forwardTimeGuess->isChecked());
  }
  PerformanceOperatorInspector::setValueFromControl(control);
}

void GenericFieldOperatorInspector::displayPatient(ns::Object* sender) {
  if (auto* op = ns::as<F>(patient())) {
    for (std::size_t i = 0; i < c_.settings.size(); ++i)
      show(c_.settings[i], settings()[i].get(*op));
    if (c_.backwardTimeGuess) c_.backwardTimeGuess->setChecked(op->doBackwardTimeGuess());
    if (c_.forwardTimeGuess) c_.forwardTimeGuess->setChecked(op->doForwardTimeGuess());
    // Failed events are counted by the whole part of their value: 3.0 and 3.7 both raise
    // failed[2], shown as code 3. Values that truncate to anything outside 1 to 5 are left out.
    std::array<double, 5> failed{};
    for (const auto& e : op->abortedKernel()->myArray()->items()) {
      const double code = std::trunc(static_cast<MatrixEvent&>(*e).doubleValue());
      if (code >= 1 && code <= 5) ++failed[static_cast<std::size_t>(code) - 1];
    }
    for (std::size_t i = 0; i < failed.size(); ++i) show(c_.success[i], failed[i]);
    for (std::size_t i = 0; i < c_.statistics.size(); ++i)
      show(c_.statistics[i], statistics()[i](*op));
  }
  PerformanceOperatorInspector::displayPatient(sender);
}
