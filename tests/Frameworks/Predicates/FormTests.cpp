#include <gtest/gtest.h>

#include "PredicateTrees.h"

TEST(Forms, NewFormsAndTheirOwnForm) {
  auto simple = ns::make<SimpleForm>();
  EXPECT_EQ(simple->name()->str(), "NIL");
  EXPECT_EQ(simple->type()->str(), "STRING");
  EXPECT_EQ(simple->stringValue()->str(), "");
  EXPECT_EQ(simple->form(), simple.get());
  EXPECT_EQ(simple->retainCount(), 1u);  // no share of itself
  EXPECT_STREQ(simple->fileTypeString(), "form");
  EXPECT_STREQ(simple->inspectorNibFile(), "SimpleFormInspector.nib");
  auto compound = ns::make<CompoundForm>();
  EXPECT_EQ(compound->type()->str(), "LIST");
  EXPECT_STREQ(compound->inspectorNibFile(), "CompoundFormInspector.nib");
  EXPECT_STREQ(ns::make<GenericForm>()->inspectorNibFile(), "ValueInspector.nib");
  EXPECT_EQ(ns::make<GenericForm>()->makePredicate(), nullptr);
}

TEST(Forms, SharedFormsExistOnceLockedWithTheirPermissions) {
  SimpleForm* value = SimpleForm::valueForm();
  CompoundForm* list = CompoundForm::listForm();
  EXPECT_EQ(value, SimpleForm::valueForm());
  EXPECT_EQ(list, CompoundForm::listForm());
  EXPECT_EQ(value->name()->str(), "ValueForm");
  EXPECT_EQ(list->name()->str(), "ListForm");
  EXPECT_TRUE(value->isLocked());
  EXPECT_TRUE(list->isLocked());
  EXPECT_TRUE(value->allowsToChangeType());
  EXPECT_FALSE(list->allowsToChangeType());
  EXPECT_TRUE(list->allowsToChangeName() && list->allowsToChangeValue());
  EXPECT_EQ(list->count(), 0u);
  auto byName = ns::Class::named("CompoundForm")->performClassOperation("listForm");
  EXPECT_EQ(byName.get(), list);
}

TEST(Forms, LockFixesNameTypeAndPermissionsButNotTheValue) {
  auto form = ns::make<SimpleForm>();
  form->setNameString("E");
  form->setLocked(true);
  form->setNameString("other");
  form->setName(ns::String::with("other"));
  form->setAllowsToChangeValue(false);
  form->setAllowsToChangeNameTypeValue(false, false, false);
  form->setNeedsUniqueName(true);
  form->setTypeString("INTEGER");
  form->setType(ns::String::with("INTEGER"));
  EXPECT_EQ(form->name()->str(), "E");
  EXPECT_EQ(form->type()->str(), "STRING");
  EXPECT_TRUE(form->allowsToChangeValue());
  EXPECT_FALSE(form->needsUniqueName());
  EXPECT_FALSE(form->canChangeTypeString("STRING"));
  EXPECT_EQ(form->changeTypeString("STRING"), nullptr);
  form->setStringValue(ns::String::with("0.5"));
  EXPECT_EQ(form->stringValue()->str(), "0.5");
}

TEST(Forms, PermissionsGovernTheFormItselfAndItsPredicates) {
  auto form = ns::make<SimpleForm>();
  form->setAllowsToChangeName(false);
  form->setNameString("refused");
  EXPECT_EQ(form->name()->str(), "NIL");
  auto p = form->makePredicate();
  p->setNameString("refused too");
  EXPECT_EQ(p->name()->str(), "NIL");
  EXPECT_TRUE(form->allowsTo("setName:"));
  form->setAllowsToChangeType(false);
  EXPECT_FALSE(form->allowsTo("changeType:"));
  form->setType(ns::String::with("INTEGER"));
  EXPECT_EQ(form->type()->str(), "STRING");
}

TEST(Forms, SetTypeTakesTypeNamesOrTexts) {
  auto form = ns::make<CompoundForm>();
  form->setType(valuePredicate("p", 1));  // a predicate's typeName: the kind of its value
  EXPECT_EQ(form->type()->str(), "FLOATING");
  form->setType(ns::String::with("anything"));
  EXPECT_EQ(form->type()->str(), "anything");
  form->setType(nullptr);
  EXPECT_EQ(form->type()->str(), "anything");
  form->setForm(SimpleForm::valueForm());
  EXPECT_EQ(form->form(), form.get());
}

TEST(Forms, SimpleFormMakesValuePredicates) {
  auto form = ns::make<SimpleForm>();
  form->setNameString("E");
  form->setDoubleValue(0.5);
  auto p = ns::as<SimplePredicate>(form->makePredicate());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name()->str(), "E");
  EXPECT_EQ(p->form(), form.get());
  EXPECT_TRUE(ns::as<ns::String>(p->value()));
  EXPECT_EQ(p->stringValue()->str(), "0.5");

  form->setAllowsToChangeValue(false);
  EXPECT_EQ(form->makePredicate()->stringValue()->str(), "");
  form->setAllowsToChangeValue(true);
  form->setTypeString("EMPTY");
  EXPECT_EQ(ns::as<SimplePredicate>(form->makePredicate())->value()->description(), "NIL");
}

TEST(Forms, TypedSettersRetypeAnUnlockedSimpleForm) {
  struct Case {
    void (*set)(SimpleForm&);
    const char* type;
  };
  const Case cases[] = {
      {[](SimpleForm& f) { f.setIntValue(3); }, "INTEGER"},
      {[](SimpleForm& f) { f.setFloatValue(1.5f); }, "FLOATING"},
      {[](SimpleForm& f) { f.setDoubleValue(1.5); }, "FLOATING"},
      {[](SimpleForm& f) { f.setBoolValue(true); }, "BOOLEAN"},
      {[](SimpleForm& f) {
         f.setFractValue({1, 2, true});
       },
       "STRING"},  // refused
  };
  for (const Case& c : cases) {
    auto form = ns::make<SimpleForm>();
    c.set(*form);
    EXPECT_EQ(form->type()->str(), c.type);
  }
  auto form = ns::make<SimpleForm>();
  form->setIntValue(3);
  EXPECT_EQ(form->stringValue()->str(), "3");
  form->setStringValue(ns::String::with("x"));
  EXPECT_EQ(form->type()->str(), "STRING");
}

TEST(Forms, TypeTablesOfSimpleAndCompoundForms) {
  struct Row {
    const char* type;
    bool simpleCan;
    const char* simpleAfter;  // type after changeTypeString, null: answers nothing
    bool compoundCan;
    const char* compoundAfter;
  };
  const Row rows[] = {
      {"GENERIC", false, nullptr, false, "LIST"},  {"EMPTY", true, "EMPTY", true, "LIST"},
      {"PREDICATE", true, nullptr, true, "LIST"},  {"INTEGER", true, "INTEGER", true, "LIST"},
      {"BOOLEAN", true, "BOOLEAN", true, "LIST"},  {"MUSICAL", false, nullptr, true, "LIST"},
      {"PRODUCT", true, nullptr, true, "PRODUCT"}, {"COPRODUCT", true, nullptr, true, "COPRODUCT"},
      {"SUBSET", true, nullptr, false, "SUBSET"},  {"FRACTION", false, nullptr, false, nullptr},
      {"other", false, nullptr, false, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    auto simple = ns::make<SimpleForm>();
    auto compound = ns::make<CompoundForm>();
    simple->setTypeString("FLOATING");
    EXPECT_EQ(simple->canChangeTypeString(r.type), r.simpleCan);
    EXPECT_EQ(compound->canChangeTypeString(r.type), r.compoundCan);
    GenericPredicate* s = simple->changeTypeString(r.type);
    GenericPredicate* c = compound->changeTypeString(r.type);
    EXPECT_EQ(s != nullptr, r.simpleAfter != nullptr);
    EXPECT_EQ(simple->type()->str(), r.simpleAfter ? r.simpleAfter : "FLOATING");
    EXPECT_EQ(c != nullptr, r.compoundAfter != nullptr);
    EXPECT_EQ(compound->type()->str(), r.compoundAfter ? r.compoundAfter : "LIST");
  }
  auto simple = ns::make<SimpleForm>();
  EXPECT_TRUE(simple->canChangeTypeString("STRING"));
  EXPECT_EQ(simple->changeTypeString("STRING"), simple.get());
  auto compound = ns::make<CompoundForm>();
  compound->setTypeString("SUBSET");  // accepted by the change, refused by the check
  EXPECT_EQ(compound->type()->str(), "LIST");
  compound->setTypeString("PRODUCT");
  EXPECT_EQ(compound->type()->str(), "PRODUCT");
  EXPECT_FALSE(ns::make<GenericForm>()->canChangeTypeString("STRING"));
}

TEST(Forms, CompoundFormMakesOnePredicatePerChildFormAndLocks) {
  auto a = ns::make<SimpleForm>();
  a->setNameString("A");
  auto b = ns::make<CompoundForm>();
  b->setNameString("B");
  auto product = ns::make<CompoundForm>();
  product->setNameString("Chord");
  product->setTypeString("PRODUCT");
  product->addValue(a);
  product->addValue(b);
  auto p = ns::as<CompoundPredicate>(product->makePredicate());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name()->str(), "Chord");
  EXPECT_EQ(p->form(), product.get());
  EXPECT_EQ(names(p->values()), "A B");
  EXPECT_TRUE(product->isLocked());
  EXPECT_TRUE(b->isLocked());
  EXPECT_FALSE(a->isLocked());

  auto coproduct = ns::make<CompoundForm>();
  coproduct->setTypeString("COPRODUCT");
  EXPECT_EQ(coproduct->makePredicate()->count(), 0u);
  coproduct->addValue(a);
  coproduct->addValue(b);
  EXPECT_EQ(names(ns::as<CompoundPredicate>(coproduct->makePredicate())->values()), "A");
}

TEST(Forms, CompoundFormOfAnotherTypeMakesNothingButLocks) {
  auto form = ns::make<CompoundForm>();
  form->setType(ns::String::with("STRING"));
  EXPECT_EQ(form->makePredicate(), nullptr);
  EXPECT_TRUE(form->isLocked());
}

TEST(Forms, ChildListWithNonFormsOrItselfIsSkipped) {
  auto form = ns::make<CompoundForm>();
  form->setNameString("Loop");
  auto a = ns::make<SimpleForm>();
  a->setNameString("A");
  auto inner = ns::make<CompoundForm>();
  inner->setNameString("Inner");
  inner->addValue(form);  // a cycle through another form
  form->addValue(valuePredicate("not a form", 1));
  form->addValue(form);
  form->addValue(a);
  form->addValue(inner);
  auto p = ns::as<CompoundPredicate>(form->makePredicate());
  ASSERT_TRUE(p);
  EXPECT_EQ(names(p->values()), "A Inner");
  EXPECT_EQ(ns::as<CompoundPredicate>(p->getValueAt(1))->count(), 0u);
  form->removeValue(form);  // break the cycles the test made
  inner->removeValue(form);
}

TEST(Forms, RolesDefaultToTheOneBasedIndex) {
  auto form = ns::make<CompoundForm>();
  EXPECT_EQ(form->roleAtIndex(4)->str(), "5");
  EXPECT_EQ(form->roleAtIndex(0)->str(), "1");
  form->setRoleOfIndexTo(0, ns::String::with("Bass"));
  EXPECT_EQ(form->roleAtIndex(0)->str(), "Bass");
  EXPECT_EQ(CompoundForm::roleWithoutFather()->str(), "");
}

TEST(Forms, CopyOfAForm) {
  auto form = ns::make<CompoundForm>();
  form->setNameString("Chord");
  form->setNeedsUniqueName(true);
  form->setTypeString("PRODUCT");
  form->setRoleOfIndexTo(1, ns::String::with("Top"));
  auto child = ns::make<SimpleForm>();
  form->addValue(child);
  auto copy = ns::as<CompoundForm>(form->copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name()->str(), "Chord copy");
  EXPECT_EQ(copy->type()->str(), "PRODUCT");
  EXPECT_EQ(copy->form(), form.get());
  EXPECT_TRUE(copy->needsUniqueName());
  EXPECT_EQ(copy->getValueAt(0), child.get());
  EXPECT_NE(copy->values(), form->values());
  EXPECT_EQ(copy->roleAtIndex(1)->str(), "Top");
  copy->setRoleOfIndexTo(1, ns::String::with("changed"));
  EXPECT_EQ(form->roleAtIndex(1)->str(), "Top");

  auto plain = ns::make<SimpleForm>();
  plain->setNameString("E");
  plain->setIntValue(2);
  auto plainCopy = ns::as<SimpleForm>(plain->copy());
  EXPECT_EQ(plainCopy->name()->str(), "E");
  EXPECT_EQ(plainCopy->intValue(), 2);
}
