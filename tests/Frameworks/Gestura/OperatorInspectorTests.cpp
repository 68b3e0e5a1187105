// The score and operator inspectors in the inspector driver, edited as a
// person edits them: which inspector each score gets, the operator string
// and frame, the field's cells with the operator's refusals, parallel pairs,
// the field operator's settings, failed events and statistics, and the
// weight watcher's inspector marking the patient edited.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Gestura/OperatorInspectors.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"
#include "tests/Frameworks/Ombrino/InspectorDriverTesting.h"

using ns::Ref;

namespace {

// Records what the inspector tells the document.
class EditRecorder : public ns::Object {
  NS_CLASS(EditRecorder)
 public:
  int edits = 0;
  // Counts the calls that mark the document edited and ignores those that clear the mark. The
  // recorder shares no interface with a real document, so it is reached by the operation name
  // registered below.
  void setDocumentEdited(bool e) { edits += e ? 1 : 0; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(EditRecorder, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setDocumentEdited:", &EditRecorder::setDocumentEdited);
})

namespace {

class OperatorInspectors : public InspectorDriverTest {
 protected:
  void SetUp() override {
    InspectorDriverTest::SetUp();
    // A fatal failure in the base class returns from its SetUp alone, so without this check the
    // lines below would go on with a driver that may not be set up.
    if (HasFatalFailure()) return;
    driver_->setManager(recorder_.get());
    root_ = rootOver(events(E | H | D, {{0, 60, 1}, {2, 64, 0.5}}).get());
    op_ = ns::as<PerformanceOperator>(
        root_->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
    GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, op_);
    // The scores form a chain of root_, op_ and field_. The last two are plain pointers to
    // daughters, so they are good for as long as root_ holds the chain.
    field_ = ns::as<GenericFieldOperator>(op_->daughterAt(0));
  }
  // Types into a cell as a person does, finishing the entry.
  static void type(ns::Cell* cell, const std::string& text) {
    auto* f = qobject_cast<QLineEdit*>(cell->control());
    ASSERT_TRUE(f);
    // Setting the text emits no editingFinished, and that signal is what a person's finished entry
    // would send; it is therefore emitted here.
    f->setText(QString::fromStdString(text));
    emit f->editingFinished();
  }
  static void type(QLineEdit* f, const std::string& text) {
    f->setText(QString::fromStdString(text));
    emit f->editingFinished();
  }
  static std::string text(const QLineEdit* f) { return f->text().toStdString(); }

  Ref<EditRecorder> recorder_ = ns::make<EditRecorder>();
  Ref<LocalGestura> root_;
  PerformanceOperator* op_ = nullptr;
  GenericFieldOperator* field_ = nullptr;
};

}  // namespace

TEST_F(OperatorInspectors, EachScoreGetsItsInspectorWithItsOperatorStringAndFrame) {
  // Each operator puts parentheses around its mother's string, so their depth is the distance from
  // the root. In the frame matrix the row is the dimension, with the origin in column 0 and the
  // end in column 1. Row 4 is G, which no event has, and shows 0.
  struct Case {
    const char* what;
    ns::Object* patient;
    const char* inspectorClass;
    const char* operatorString;
  } cases[] = {
      {"a root", root_.get(), "LGInspector", "Generic LG"},
      {"an operator", op_, "PerformanceOperatorInspector", "(Generic LG)"},
      {"a field operator", field_, "GenericFieldOperatorInspector", "((Generic LG))"},
  };
  for (const Case& c : cases) {
    auto* inspector = show<LGInspector>(c.patient);
    ASSERT_TRUE(inspector) << c.what;
    EXPECT_EQ(inspector->className(), c.inspectorClass) << c.what;
    EXPECT_EQ(text(inspector->operatorStringField()), c.operatorString) << c.what;
    EXPECT_EQ(inspector->frameMatrix()->cellAtRowColumn(1, 0)->stringValue(), "60") << c.what;
    EXPECT_EQ(
        gestura_layout::numberFrom(inspector->frameMatrix()->cellAtRowColumn(1, 1)->stringValue()),
        ns::as<LocalGestura>(c.patient)->frameEndAt(1))
        << c.what;
    EXPECT_EQ(inspector->frameMatrix()->cellAtRowColumn(4, 0)->stringValue(), "0") << c.what;
  }
}

TEST_F(OperatorInspectors, TheFieldShowsWhatTheOperatorAccepted) {
  auto* inspector = show<PerformanceOperatorInspector>(op_);
  ASSERT_TRUE(inspector);
  ns::Matrix* field = inspector->distributionMatrix();
  // The tags run the other way round than in the dialog that applies an operator: here 0 to 5 are
  // dilatations and 6 to 11 translations. The edits add up. After the third one the dilatation is
  // 0, so the translation may no longer become 0, and its cell goes back to 0.25.
  struct Case {
    const char* what;
    std::int64_t tag;
    const char* typed;
    std::string dilatation, translation;  // of E, as shown after the edit
  } cases[] = {
      {"a negative dilatation", 0, "-2.5", "2.5", "0"},
      {"a translation", 6, "0.25", "2.5", "0.25"},
      {"dilatation 0 beside a translation", 0, "0", "0", "0.25"},
      {"translation 0 beside dilatation 0", 6, "0", "0", "0.25"},
      {"a number that is not finite", 0, "inf", "0", "0.25"},
  };
  for (const Case& c : cases) {
    type(field->cellWithTag(c.tag), c.typed);
    EXPECT_EQ(field->cellWithTag(0)->stringValue(), c.dilatation) << c.what;
    EXPECT_EQ(field->cellWithTag(6)->stringValue(), c.translation) << c.what;
  }
  EXPECT_EQ(op_->fieldDilatationAt(0), 0);
  EXPECT_GT(recorder_->edits, 0);
  // Marking E D parallel disables the cells of D and shows the flag at D too.
  EXPECT_TRUE(field->cellWithTag(3)->isEnabled());
  // D is dimension 3, so its dilatation has tag 3 and its translation tag 9, and both are locked
  // once E and D are parallel. Tag 4 belongs to G, which is not part of this pair and stays open.
  qobject_cast<QAbstractButton*>(inspector->parallelFieldMatrix()->cellWithTag(0)->control())
      ->click();
  EXPECT_TRUE(op_->fieldIsParallelAt(3));
  EXPECT_EQ(inspector->parallelFieldMatrix()->cellWithTag(3)->state(), 1);
  EXPECT_FALSE(inspector->parallelFieldMatrix()->cellWithTag(3)->isEnabled());
  EXPECT_FALSE(field->cellWithTag(3)->isEnabled());
  EXPECT_FALSE(field->cellWithTag(9)->isEnabled());
  EXPECT_TRUE(field->cellWithTag(4)->isEnabled());
  qobject_cast<QAbstractButton*>(inspector->directionMatrix()->cellWithTag(1)->control())->click();
  EXPECT_EQ(op_->space(), H);
}

TEST_F(OperatorInspectors, TheFieldOperatorsSettingsRefuseWhatCannotBeStored) {
  auto* inspector = show<GenericFieldOperatorInspector>(field_);
  ASSERT_TRUE(inspector);
  const GenericFieldOperatorInspector::Controls& c = inspector->controls();
  // After each entry the field shows what the operator holds, so a refused text gives way to the
  // stored value. 4294967296 is 2 to the 32nd, one more than 32 unsigned bits can hold; cut down
  // to them it would become 0, and so the budget stays at 1000.
  struct Case {
    const char* what;
    std::size_t row;  // absolute, relative, epsilon, Cmax, limit
    const char* typed;
    const char* shown;
  } cases[] = {
      {"a negative tolerance", 0, "-1e-4", "1e-04"},
      {"a tolerance that is no number", 1, "tight", "1e-09"},
      {"an epsilon that is not finite", 2, "nan", "2e-15"},
      {"a negative budget", 3, "-5", "1000"},
      {"a budget past 32 bits", 3, "4294967296", "1000"},
      {"a budget", 3, "250", "250"},
      {"a limit", 4, "7", "7"},
  };
  for (const Case& k : cases) {
    type(c.settings[k.row], k.typed);
    EXPECT_EQ(text(c.settings[k.row]), k.shown) << k.what;
  }
  EXPECT_EQ(field_->absIntegrationError(), 1e-4);
  EXPECT_EQ(field_->Cmax(), 250u);
  EXPECT_EQ(field_->limit(), 7u);
  // The two time guesses exclude each other: switching the backward one off turns the forward one
  // on.
  c.backwardTimeGuess->click();
  EXPECT_FALSE(field_->doBackwardTimeGuess());
  EXPECT_TRUE(field_->doForwardTimeGuess());
}

TEST_F(OperatorInspectors, FailedEventsAreCountedByTheirCodesBesideTheStatistics) {
  field_->doPerform();
  // The five fields count the codes 1 to 5, with fractions cut off, so 3 and 3.9 both count as 3
  // and the result is 1, 0, 2, 0, 1. The codes 0, -2 and 6 fall outside and are counted nowhere.
  // Each code is also the coordinate, which keeps the events different from one another.
  for (double code : {0.0, -2.0, 6.0, 1.0, 3.0, 3.9, 5.0})
    field_->abortedKernel()->addObject(event(E, {code}, code).get());
  auto* inspector = show<GenericFieldOperatorInspector>(field_);
  ASSERT_TRUE(inspector);
  const GenericFieldOperatorInspector::Controls& c = inspector->controls();
  std::vector<std::string> success, statistics;
  for (QLineEdit* f : c.success) success.push_back(text(f));
  for (QLineEdit* f : c.statistics) statistics.push_back(text(f));
  EXPECT_EQ(success, (std::vector<std::string>{"1", "0", "2", "0", "1"}));
  EXPECT_EQ(statistics[0], "2");
  EXPECT_EQ(statistics[1], std::to_string(field_->hashTableSize()));
  EXPECT_EQ(statistics[3], std::to_string(field_->calcCount()));
  EXPECT_EQ(statistics[4], std::to_string(field_->hitPointCalls()));
  // Makes sure that the run really calculated something; otherwise the comparison with calcCount
  // could hold as 0 against 0.
  EXPECT_NE(statistics[3], "0");
}

TEST_F(OperatorInspectors, TheWeightWatchersEditsMarkThePatientEdited) {
  auto* inspector = show<PerformanceOperatorInspector>(op_);
  ASSERT_TRUE(inspector);
  inspector->showWeightWatcherInspector(nullptr);
  WeightWatcherInspector* watcher = inspector->weightWatcherInspector();
  ASSERT_TRUE(watcher);
  EXPECT_EQ(watcher->weightWatcher(), op_->weightWatcher());
  EXPECT_TRUE(watcher->inspectorPanel()->isVisible());
  const int before = recorder_->edits;
  // Sends the edit through the watcher's owner, the way by which it reaches the document.
  // Comparing with the count taken just before leaves out edits reported earlier.
  watcher->owner()->perform("setLGEdited:", {ns::Number::withBool(true)});
  EXPECT_EQ(recorder_->edits, before + 1);
  // Shown another operator, the panel follows its watcher.
  show<PerformanceOperatorInspector>(field_);
  // Asks the driver for its present inspector, since another patient may bring an inspector of
  // another class, and the pointer from above belongs to op_.
  auto* fieldInspector = ns::as<PerformanceOperatorInspector>(driver_->objectInspector());
  fieldInspector->showWeightWatcherInspector(nullptr);
  EXPECT_EQ(fieldInspector->weightWatcherInspector()->weightWatcher(), field_->weightWatcher());
}
