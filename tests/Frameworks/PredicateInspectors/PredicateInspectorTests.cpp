// The predicate and form inspectors in the inspector driver: their layouts,
// the type menu and its conversions, the form checks with the irreversible
// lock, unique names and the value fields of a patient or of its child.
#include <gtest/gtest.h>

#include "Frameworks/PredicateInspectors/CompoundFormInspector.h"
#include "Frameworks/PredicateInspectors/ListInspector.h"
#include "Frameworks/PredicateInspectors/SimpleFormInspector.h"
#include "Frameworks/PredicateInspectors/ValueInspector.h"
#include "Frameworks/Predicates/FormListProtocol.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Binding.h"
#include "tests/Frameworks/Ombrino/InspectorDriverTesting.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"

namespace {

// Records what the inspector tells it and lists forms for unique names.
class Manager : public ns::Object, public FormListProtocol {
  NS_CLASS(Manager)
 public:
  std::vector<bool> edited;
  ns::Ref<CompoundPredicate> forms = listPredicate("List Of ALL Forms");
  void setDocumentEdited(bool e) { edited.push_back(e); }
  GenericPredicate* formList() override { return forms.get(); }
  ns::Object* addForm(ns::Object*) override { return nullptr; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(Manager, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setDocumentEdited:", &Manager::setDocumentEdited);
})

namespace {

class PredicateInspectors : public InspectorDriverTest {
 protected:
  void SetUp() override {
    InspectorDriverTest::SetUp();
    if (HasFatalFailure()) return;
    driver_->setManager(manager_);
  }

  // Chooses the type menu's item of that tag, as the user does.
  static void chooseType(PredicateInspector& inspector, std::int64_t tag) {
    ns::PopUpButton* menu = inspector.typeMenu();
    for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
      if (menu->itemAtIndex(i)->tag() == tag) menu->choose(i);
  }

  ScriptedPanels panels_;
  ns::ScopedPanelService use_{panels_};
  ns::Ref<Manager> manager_ = ns::make<Manager>();
};

TEST_F(PredicateInspectors, EachKindGetsItsLayoutAndTheTypeMenuShowsWhatItCanBecome) {
  auto simpleForm = ns::make<SimpleForm>();
  auto compoundForm = ns::make<CompoundForm>();
  auto list = listPredicate("L", {valuePredicate("E", 2.5).get(), listPredicate("M").get()});
  EXPECT_NE(show<SimpleFormInspector>(simpleForm), nullptr);
  EXPECT_NE(show<CompoundFormInspector>(compoundForm), nullptr);
  EXPECT_NE(show<ValueInspector>(valuePredicate("E", 1)), nullptr);

  ListInspector* inspector = show<ListInspector>(list);
  ASSERT_NE(inspector, nullptr);
  ns::Browser* browser = inspector->childBrowser();
  ASSERT_EQ(browser->numberOfRowsInColumn(0), 2);
  EXPECT_EQ(browser->loadedCellAtRowColumn(0, 0)->stringValue(), "E: 2.5");
  EXPECT_EQ(browser->loadedCellAtRowColumn(1, 0)->stringValue(), "M");
  EXPECT_TRUE(browser->loadedCellAtRowColumn(1, 0)->isLeaf());
  EXPECT_FALSE(inspector->browserIsColumnValid(browser, 0));

  // A simple form of type FLOATING: the menu shows it, PREDICATE it may take,
  // MUSICAL not; without patient every item is enabled.
  simpleForm->setTypeString("FLOATING");
  auto* form = show<SimpleFormInspector>(simpleForm);
  ns::PopUpButton* menu = form->typeMenu();
  EXPECT_EQ(menu->selectedItem()->tag(), 5);
  EXPECT_EQ(menu->title(), "FLOATING");
  EXPECT_TRUE(menu->itemAtIndex(2)->isEnabled());
  EXPECT_FALSE(menu->itemAtIndex(11)->isEnabled());
  form->setPatient(nullptr);
  form->showType();
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
    EXPECT_TRUE(menu->itemAtIndex(i)->isEnabled());
}

TEST_F(PredicateInspectors, ATypeChangeConvertsThePatientAndTellsTheManagerOnlyWhenItDid) {
  auto form = ns::make<SimpleForm>();
  form->setTypeString("FLOATING");
  auto* inspector = show<SimpleFormInspector>(form);
  chooseType(*inspector, 4);
  EXPECT_EQ(form->type()->str(), "INTEGER");
  EXPECT_EQ(driver_->patient(), form.get());
  EXPECT_EQ(manager_->edited, std::vector<bool>{true});
  EXPECT_EQ(inspector->typeMenu()->selectedItem()->tag(), 4);

  // PREDICATE is offered but the conversion answers nothing: the inspector
  // keeps its patient and reports no edit.
  chooseType(*inspector, 2);
  EXPECT_EQ(driver_->patient(), form.get());
  EXPECT_EQ(form->type()->str(), "INTEGER");
  EXPECT_EQ(manager_->edited, std::vector<bool>{true});
  EXPECT_EQ(inspector->typeMenu()->selectedItem()->tag(), 4);

  // The framework keeps no saved copy, so revert beeps and asks nothing.
  std::uint64_t beeps = ns::beepCount();
  inspector->revert(nullptr);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  EXPECT_TRUE(panels_.alerts.empty());
  EXPECT_EQ(driver_->patient(), form.get());
}

TEST_F(PredicateInspectors, LockingAsksFirstAndThenDisablesEveryCheckAndTheName) {
  auto form = ns::make<SimpleForm>();
  form->setNameString("F");
  auto* inspector = show<SimpleFormInspector>(form);
  FormChecks& checks = inspector->checks();

  panels_.alertAnswers = {1};  // Cancel
  checks.lockedForm->click();
  ASSERT_EQ(panels_.alerts.size(), 1u);
  EXPECT_EQ(panels_.alerts[0].title, "Lock Form");
  EXPECT_EQ(panels_.alerts[0].message,
            "Locking a form is not reversible. Once a form is locked, it cannot be changed in any "
            "way or unlocked. Proceed?");
  EXPECT_EQ(panels_.alerts[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_FALSE(form->isLocked());
  EXPECT_FALSE(checks.lockedForm->isChecked());
  EXPECT_TRUE(manager_->edited.empty());

  checks.lockedForm->click();  // OK
  EXPECT_TRUE(form->isLocked());
  EXPECT_TRUE(checks.lockedForm->isChecked());
  EXPECT_EQ(manager_->edited, std::vector<bool>{true});
  for (QCheckBox* box :
       {checks.lockedForm.data(), checks.changeName.data(), checks.changeType.data(),
        checks.changeValue.data(), checks.uniqueName.data()})
    EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(inspector->nameField()->isEnabled());

  // A refused edit marks nothing; the value of a locked form still changes.
  inspector->nameField()->setText("G");
  inspector->setValueFromControl(inspector->nameField());
  EXPECT_STREQ(form->nameString(), "F");
  EXPECT_EQ(inspector->nameField()->text(), "F");
  EXPECT_EQ(manager_->edited, std::vector<bool>{true});
  inspector->fields().stringField->setText("abc");
  inspector->setValueFromControl(inspector->fields().stringField);
  EXPECT_EQ(form->stringValue()->str(), "abc");
  EXPECT_EQ(manager_->edited, (std::vector<bool>{true, true}));
}

TEST_F(PredicateInspectors, AFormNeedingAUniqueNameKeepsItsNameWhenAnotherFormBearsIt) {
  auto form = ns::make<SimpleForm>();
  auto other = ns::make<CompoundForm>();
  form->setNameString("A");
  other->setNameString("B");
  manager_->forms->addValue(form);
  manager_->forms->addValue(other);
  auto* inspector = show<SimpleFormInspector>(form);
  inspector->checks().uniqueName->click();
  ASSERT_TRUE(form->needsUniqueName());

  std::uint64_t beeps = ns::beepCount();
  inspector->nameField()->setText("B");
  inspector->setValueFromControl(inspector->nameField());
  EXPECT_STREQ(form->nameString(), "A");
  EXPECT_EQ(inspector->nameField()->text(), "A");
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  EXPECT_EQ(manager_->edited, std::vector<bool>{true});

  inspector->nameField()->setText("C");
  inspector->setValueFromControl(inspector->nameField());
  EXPECT_STREQ(form->nameString(), "C");
}

TEST_F(PredicateInspectors, ValueFieldsEditThePatientOrItsNamedChild) {
  auto fraction = valuePredicate("F", 0);
  fraction->setFractValue({3, 4, true});
  auto* inspector = show<ValueInspector>(fraction);
  EXPECT_EQ(inspector->typeMenu()->selectedItem(), nullptr);
  EXPECT_EQ(inspector->fields().fractField->text(), "3/4");

  // A child named "E" of the patient (here a list, to tell its children
  // apart; the layout itself is for value predicates).
  auto list = note(1.5, 60);
  inspector->setPatient(list);
  ValueFields& fields = inspector->fields();
  inspector->childName()->setText("E");
  inspector->setChildTag(1);
  EXPECT_EQ(fields.doubleField->text(), "1.5");
  fields.doubleField->setText("2.25");
  inspector->setValueFromControl(fields.doubleField);
  EXPECT_EQ(inspector->valueTag(), 3);
  EXPECT_DOUBLE_EQ(list->doubleValueOf("E"), 2.25);
  EXPECT_DOUBLE_EQ(list->doubleValueOf("H"), 60);

  // A control that is no value field writes nothing.
  auto value = valuePredicate("V", 7);
  inspector = show<ValueInspector>(value);
  QLineEdit stranger("9");
  inspector->setValueFromControl(&stranger);
  EXPECT_EQ(inspector->valueTag(), -1);
  EXPECT_DOUBLE_EQ(value->doubleValue(), 7);
}

}  // namespace
