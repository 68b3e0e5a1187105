/*
 * Tests the predicate classes themselves: the common base, simple predicates holding one value,
 * and compound predicates holding a list of others. Each predicate leans on a form, which supplies
 * its type and decides whether its value may change, while the value's own kind is reported
 * separately. Many setters answer the receiver even when they refuse, so the tests read the state
 * back and do not trust the return value. Identity matters throughout: equality, duplicate checks
 * and sharing between copies are all judged by object, not by content.
 */
#include <gtest/gtest.h>

#include "Frameworks/Predicates/TqFract.h"
#include "Platform/Foundation/Binding.h"
#include "PredicateTrees.h"

namespace {

// Makes a new form on each call, so a test can change its type or permissions without touching the
// shared value form that other predicates use.
ns::Ref<SimpleForm> unlockedForm(const char* type = "STRING") {
  auto form = ns::make<SimpleForm>();
  form->setTypeString(type);
  return form;
}

}  // namespace

TEST(GenericPredicate, WithoutFormKeepsItsNameAndHasNoType) {
  auto p = ns::make<GenericPredicate>();
  EXPECT_EQ(p->name()->str(), "Predicate Name");
  // The setter answers the receiver although nothing changes: without a form the name stays at its
  // default.
  EXPECT_EQ(p->setNameString("other"), p.get());
  p->setName(ns::String::with("other"));
  EXPECT_EQ(p->name()->str(), "Predicate Name");
  EXPECT_EQ(p->type(), nullptr);
  EXPECT_EQ(p->typeString(), nullptr);
  EXPECT_FALSE(p->canChangeTypeString("STRING"));
  EXPECT_EQ(p->tag(), 0);
}

TEST(GenericPredicate, SetNameTakesPredicateNamesAndTextsOnly) {
  auto p = textPredicate("old", "");
  // Given a predicate, only its name is taken over; its value plays no part. An array or null
  // leaves the name as it was.
  p->setName(textPredicate("from predicate", "value"));
  EXPECT_EQ(p->name()->str(), "from predicate");
  p->setName(ns::String::with("from text"));
  EXPECT_EQ(p->name()->str(), "from text");
  p->setName(ns::Array::mutableArray());
  p->setName(nullptr);
  EXPECT_EQ(p->name()->str(), "from text");
  // The C string setter differs from setName: null here means an empty name, not "leave it alone".
  p->setNameString(nullptr);
  EXPECT_EQ(p->name()->str(), "");
}

TEST(GenericPredicate, FormIsAttachedOnceAndOnlyAForm) {
  auto p = ns::make<SimplePredicate>();
  p->setForm(ns::String::with("not a form"));
  EXPECT_EQ(p->form(), nullptr);
  p->setForm(SimpleForm::valueForm());
  EXPECT_EQ(p->form(), SimpleForm::valueForm());
  // The first form wins; a later one is ignored without a sign, even though it is a proper form.
  p->setForm(CompoundForm::listForm());
  EXPECT_EQ(p->form(), SimpleForm::valueForm());
}

TEST(GenericPredicate, PredicateKeepsItsFormAlive) {
  // The weak reference watches the form without keeping it alive. After the inner scope only the
  // predicate holds it, so it must live on until p is cleared and then go at once.
  ns::Weak<SimpleForm> watched;
  ns::Ref<GenericPredicate> p;
  {
    auto form = unlockedForm();
    watched = form.get();
    p = form->makePredicate();
  }
  ASSERT_NE(watched.get(), nullptr);
  EXPECT_EQ(p->form(), watched.get());
  p = nullptr;
  EXPECT_EQ(watched.get(), nullptr);
}

TEST(GenericPredicate, EqualityIsIdentity) {
  auto a = valuePredicate("x", 1);
  // Same name and same value as the first, but still a different predicate, so the two are not
  // equal.
  auto b = valuePredicate("x", 1);
  EXPECT_TRUE(a->isEqual(a.get()));
  EXPECT_FALSE(a->isEqual(b.get()));
}

TEST(GenericPredicate, CopySharesTheFormAndCopiesNameValueAndTag) {
  auto p = valuePredicate("E", 2.5);
  p->setTag(7);
  auto c = ns::as<SimplePredicate>(p->copy());
  ASSERT_TRUE(c);
  EXPECT_NE(c.get(), p.get());
  EXPECT_EQ(c->name()->str(), "E");
  EXPECT_EQ(c->form(), p->form());
  EXPECT_EQ(c->tag(), 7);
  EXPECT_EQ(c->stringValue()->str(), "2.5");
  // The value is separate from the start: changing the original to 3 leaves 2.5 in the copy.
  p->setDoubleValue(3);
  EXPECT_EQ(c->doubleValue(), 2.5);
  // The name, form and tag are shared until one of the two changes them.
  c->setNameString("F");
  c->setTag(8);
  EXPECT_EQ(p->name()->str(), "E");
  EXPECT_EQ(p->tag(), 7);
  // The check is made in both directions, since a change on the original's side must not reach the
  // copy either.
  p->setTag(9);
  EXPECT_EQ(c->tag(), 8);
}

TEST(GenericPredicate, PredicatesMadeLikeAModelAnswerAsIfEachWasSet) {
  auto model = valuePredicate("E", 0);
  // 257 does not fit into one byte; a tag stored too narrowly would come back as 1.
  model->setTag(257);
  const auto half = ns::Number::withDouble(0.5);
  auto a = SimplePredicate::like(*model, ns::String::with("x"));
  auto b = SimplePredicate::like(*model, half);
  for (const auto& p : {a, b}) {
    EXPECT_EQ(p->name(), model->name());
    EXPECT_EQ(p->form(), model->form());
    EXPECT_EQ(p->tag(), 257);
  }
  EXPECT_EQ(a->stringValue()->str(), "x");
  // The very number object passed in is held, not a copy of it.
  EXPECT_EQ(b->value(), half.get());
  EXPECT_EQ(b->typeName()->str(), "FLOATING");
  // Each of these changes touches something a shares with b and the model, so a must part from the
  // shared data first.
  a->setNameString("D");
  a->setTag(1);
  a->setDoubleValue(2);
  EXPECT_EQ(b->name()->str(), "E");
  EXPECT_EQ(b->tag(), 257);
  EXPECT_EQ(model->name()->str(), "E");
  EXPECT_EQ(model->doubleValue(), 0);

  auto listModel = listPredicate("Note");
  listModel->setTag(3);
  auto list = CompoundPredicate::like(*listModel);
  EXPECT_EQ(list->name()->str(), "Note");
  EXPECT_EQ(list->typeString(), std::string("LIST"));
  EXPECT_EQ(list->tag(), 3);
  EXPECT_EQ(list->count(), 0u);
  model = nullptr;  // what was made lives on with its own share of the form
  EXPECT_EQ(a->typeString(), std::string("STRING"));
}

TEST(GenericPredicate, ChildValuesByNameReachAnyDepth) {
  // The tree is Score, Part 1, Note, then E and H, so finding H means descending three levels.
  auto score = listPredicate("Score", {listPredicate("Part 1", {note(1, 60).get()}).get()});
  EXPECT_EQ(score->intValueOf("H"), 60);
  EXPECT_EQ(score->stringValueOf("E"), "1");
  EXPECT_EQ(score->getValueOf("Note")->name()->str(), "Note");
  // A missing name gives the text "NIL", zero or false, so callers who must tell "missing" from a
  // real value need the getters that answer null.
  EXPECT_EQ(score->stringValueOf("missing"), "NIL");
  EXPECT_EQ(score->intValueOf("missing"), 0);
  EXPECT_FALSE(score->boolValueOf("missing"));
  EXPECT_EQ(score->getStringValueOf("missing"), nullptr);
  EXPECT_EQ(score->stringValueOfPredicateWithName(ns::String::with("H"))->str(), "60");
  EXPECT_EQ(score->stringValueOfPredicateWithName(ns::String::with("none")), nullptr);
}

TEST(GenericPredicate, SettersByNameNeedTheReceiversValuePermission) {
  // The list refuses value changes while its child H would accept them. Setting by name asks the
  // predicate that receives the call, so H keeps 60.
  auto locked = ns::make<CompoundForm>();
  locked->setAllowsToChangeValue(false);
  auto held = ns::as<CompoundPredicate>(locked->makePredicate());
  ASSERT_TRUE(held);
  auto h = valuePredicate("H", 60);
  held->addValue(h);
  held->setIntValueOfTo("H", 61);
  EXPECT_EQ(h->intValue(), 60);

  auto open = note(0, 60);
  EXPECT_EQ(open->setIntValueOfTo("H", 62), open.get());
  EXPECT_EQ(open->intValueOf("H"), 62);
  open->setStringValueOfTo("E", "3/4");
  // The text "3/4" is parsed as a fraction when it is read, which gives the denominator 4.
  EXPECT_EQ(open->fractValueOf("E").denominator, 4u);
  open->setIntValueOfTo("missing", 1);  // nothing to change
}

TEST(GenericPredicate, SetValueOfAddsToCompoundsAndLeavesSimplesAlone) {
  auto score =
      listPredicate("Score", {listPredicate("Part 1").get(), valuePredicate("x", 1).get()});
  auto extra = valuePredicate("extra", 2);
  // The name x leads to a simple predicate, which is neither changed nor replaced. "Part 1" leads
  // to a list, so there the extra predicate is added as a child and can then be found from the
  // top.
  score->setValueOfTo("x", extra);
  EXPECT_EQ(score->getValueOf("x")->doubleValue(), 1);
  score->setValueOfTo("Part 1", extra);
  EXPECT_EQ(score->getValueOf("Part 1")->count(), 1u);
  EXPECT_EQ(score->getValueOf("extra"), extra.get());
}

TEST(GenericPredicate, BaseClassAnswersDefaults) {
  auto p = ns::make<GenericPredicate>();
  EXPECT_EQ(p->count(), 0u);
  // Not found is a special index and not zero, which would mean the first place.
  EXPECT_EQ(p->indexOfValue(p.get()), ns::NotFound);
  EXPECT_EQ(p->getValue(), nullptr);
  EXPECT_EQ(p->stringValueAt(0), "NIL");
  EXPECT_EQ(p->stringValue()->str(), "NIL");
  EXPECT_EQ(p->intValue(), 0);
  EXPECT_FALSE(p->boolValue());
  EXPECT_FALSE(p->fractValue().isFraction);
  EXPECT_FALSE(p->hasPredicateAt(0));
  EXPECT_EQ(p->removeValue(p.get()), nullptr);
  EXPECT_EQ(p->deleteValue(p.get()), nullptr);
  // Removing, deleting and replacing all answer null in the base class, because it has no
  // children.
  EXPECT_EQ(p->replaceValueWith(p.get(), nullptr), nullptr);
  EXPECT_EQ(p->parent(), nullptr);
  // Setting a parent can be chained but stores nothing; the parent stays null.
  EXPECT_EQ(p->setParent(p.get())->parent(), nullptr);
  EXPECT_STREQ(p->fileTypeString(), "pred");
  EXPECT_STREQ(p->inspectorNibFile(), "ValueInspector.nib");
}

TEST(GenericPredicate, KeyValueDescriptionAndDynamicSends) {
  auto p = valuePredicate("E", 1);
  EXPECT_EQ(p->attributeKeys()->description(),
            ns::Array::with(
                {ns::String::with("name"), ns::String::with("type"), ns::String::with("myValue")})
                ->description());
  EXPECT_EQ(p->toOneRelationshipKeys()->count(), 1u);
  EXPECT_TRUE(p->conformsToProtocol("PredicateProtocol"));
  EXPECT_TRUE(p->conformsToProtocol("Inspectable"));
  // Sending by name returns objects, so plain results come wrapped: text as a string, a fraction
  // as a TqFract. Arguments must be wrapped too, as the number 4 is below.
  auto answer = ns::as<ns::String>(p->perform("name"));
  EXPECT_EQ(answer->str(), "E");
  p->perform("setIntValue:", {ns::Number::withInt(4)});
  EXPECT_EQ(p->intValue(), 4);
  auto fract = ns::as<TqFract>(p->perform("fractValue"));
  ASSERT_TRUE(fract);
  EXPECT_EQ(fract->fract().numerator, 4);
  auto list = listPredicate("L");
  EXPECT_EQ(list->toManyRelationshipKeys()->count(), 1u);
  // The same array object comes back, not a copy, so a caller may edit the list through it.
  EXPECT_EQ(list->perform("values").get(), list->values());
}

// Simple predicates.

TEST(SimplePredicate, NewOneIsEmptyTextWithoutForm) {
  // Without a form type() has nothing to answer, but typeName() looks at the value, which is empty
  // text and so reads STRING.
  auto p = ns::make<SimplePredicate>();
  EXPECT_EQ(p->name()->str(), "EMPTY");
  EXPECT_EQ(p->typeName()->str(), "STRING");
  EXPECT_EQ(p->type(), nullptr);
  EXPECT_EQ(p->stringValue()->str(), "");
  p->setIntValue(3);  // no form, no value permission
  EXPECT_EQ(p->stringValue()->str(), "");
}

// Two notions of type are kept apart: typeName follows the value and changes with each setter,
// while type comes from the form and stays STRING. A boolean is held as a number and so reads
// FLOATING, and a null text becomes empty text.
TEST(SimplePredicate, KindOfValueAndTypeOfForm) {
  auto p = valuePredicate("H", 60);
  EXPECT_EQ(p->stringValue()->str(), "60");
  EXPECT_EQ(p->typeName()->str(), "FLOATING");
  EXPECT_EQ(p->type()->str(), "STRING");
  p->setFractValue({3, 4, true});
  EXPECT_EQ(p->typeName()->str(), "FRACTION");
  EXPECT_EQ(p->stringValue()->str(), "3/4");
  p->setBoolValue(true);
  EXPECT_EQ(p->typeName()->str(), "FLOATING");
  p->setStringValueAtTo(0, nullptr);
  EXPECT_EQ(p->typeName()->str(), "STRING");
  EXPECT_EQ(p->stringValue()->str(), "");
}

TEST(SimplePredicate, ReadingsOfTextNumberAndFractionValues) {
  struct Case {
    const char* text;
    std::int32_t intValue;
    double doubleValue;
    bool boolValue;
  };
  // The truth value looks at the low byte of the whole number: 0.9 becomes 0 and is false, and 256
  // has a zero low byte and is false too. The word TRUE counts as true, YES does not. Leading
  // spaces and trailing letters are tolerated, so "  -3.5e1x" reads -35.
  for (const Case& c :
       {Case{"12abc", 12, 12, true}, Case{"1.9", 1, 1.9, true}, Case{"0.9", 0, 0.9, false},
        Case{"256", 256, 256, false}, Case{"TRUE", 0, 0, true}, Case{"YES", 0, 0, false},
        // Only a decimal number leads: no hexadecimal, infinity or NaN forms.
        Case{"  -3.5e1x", -35, -35, true}, Case{".5", 0, 0.5, false}, Case{"0x10", 0, 0, false},
        Case{"inf", 0, 0, false}, Case{"nan", 0, 0, false}, Case{"1e", 1, 1, true}}) {
    SCOPED_TRACE(c.text);
    auto p = textPredicate("t", c.text);
    EXPECT_EQ(p->intValue(), c.intValue);
    EXPECT_DOUBLE_EQ(p->doubleValue(), c.doubleValue);
    EXPECT_EQ(p->boolValue(), c.boolValue);
  }
  // A whole number before the fraction is folded in: 1 1/2 becomes 3/2.
  auto p = textPredicate("t", "1 1/2");
  const _Fract f = p->fractValue();
  EXPECT_EQ(f.numerator, 3);
  EXPECT_EQ(f.denominator, 2u);
  EXPECT_TRUE(f.isFraction);
  p->setFractValue({1, 4, true});
  EXPECT_DOUBLE_EQ(p->doubleValue(), 0.25);
}

TEST(SimplePredicate, EmptyTypeMakesTheValueUnreadable) {
  auto form = unlockedForm();
  auto p = form->makePredicate();
  p->setIntValue(5);
  // The form changes after the value was set. The value is still there, as the count of 1 shows,
  // but the readers answer their defaults while the type is EMPTY.
  form->setTypeString("EMPTY");
  EXPECT_EQ(p->stringValue()->str(), "NIL");
  EXPECT_EQ(p->intValue(), 0);
  EXPECT_FALSE(p->hasPredicateAt(0));
  EXPECT_EQ(p->getStringValue(), nullptr);
  EXPECT_EQ(p->count(), 1u);
}

TEST(SimplePredicate, IndexAccessIsIndexZeroOnly) {
  auto p = valuePredicate("E", 1);
  // A simple predicate has one place, index 0; writing to any other index is ignored and reading
  // from it gives "NIL".
  p->setIntValueAtTo(1, 9);
  EXPECT_EQ(p->intValue(), 1);
  EXPECT_EQ(p->stringValueAt(1), "NIL");
  EXPECT_EQ(p->getValueAt(0), nullptr);
  EXPECT_EQ(p->indexOfValue(p->value()), 0u);
  EXPECT_EQ(p->indexOfValue(p.get()), ns::NotFound);
  // Plain setValue does nothing on a simple predicate; storing an object takes the call with an
  // index, used below.
  p->setValue(ns::String::with("ignored"));
  EXPECT_EQ(p->intValue(), 1);
  // The string is changed after it was stored. The predicate must hold its own copy, or it would
  // read "copied later".
  auto kept = ns::String::mutableWith("copied");
  p->setValueAtTo(0, kept);
  kept->append(" later");
  EXPECT_EQ(p->stringValue()->str(), "copied");
}

TEST(SimplePredicate, ForbiddenValueChangesLeaveTheValue) {
  auto form = unlockedForm();
  auto p = form->makePredicate();
  // The value is set while that is still allowed. The permission is asked at every change, so
  // locking the form afterwards also binds predicates made before.
  p->setIntValue(1);
  form->setAllowsToChangeValue(false);
  EXPECT_EQ(p->setIntValueAtTo(0, 2), p.get());
  p->setStringValue(ns::String::with("x"));
  p->setValueAtTo(0, ns::String::with("y"));
  EXPECT_EQ(p->intValue(), 1);
}

TEST(SimplePredicate, TypeChangeTable) {
  auto p = valuePredicate("p", 1);
  for (const char* yes : {"FLOATING", "INTEGER", "BOOLEAN", "STRING"})
    EXPECT_TRUE(p->canChangeTypeString(yes)) << yes;
  // Names are matched exactly, so lower case "string" is refused. FRACTION is refused as a target
  // although a fraction can be set directly as a value.
  for (const char* no : {"GENERIC", "EMPTY", "PREDICATE", "MUSICAL", "PRODUCT", "COPRODUCT", "LIST",
                         "SUBSET", "FRACTION", "string", "other"})
    EXPECT_FALSE(p->canChangeTypeString(no)) << no;
  EXPECT_FALSE(p->canChangeTypeString(nullptr));
}

TEST(SimplePredicate, ChangeTypeConvertsTheValue) {
  auto p = textPredicate("p", "12abc");
  EXPECT_EQ(p->changeTypeString("INTEGER"), p.get());
  EXPECT_EQ(p->typeName()->str(), "FLOATING");
  // The type code tells the number kinds apart where typeName cannot: both INTEGER and BOOLEAN
  // read FLOATING, but are stored as 'i' and 'c'. The text "12abc" keeps its leading number, 12.
  EXPECT_EQ(ns::as<ns::Number>(p->value())->objCType(), 'i');
  EXPECT_EQ(p->intValue(), 12);

  p->setFractValue({3, 4, true});
  p->changeTypeString("STRING");
  EXPECT_TRUE(ns::as<ns::String>(p->value()));
  EXPECT_EQ(p->stringValue()->str(), "3/4");

  p->changeTypeString("BOOLEAN");
  EXPECT_EQ(ns::as<ns::Number>(p->value())->objCType(), 'c');
  p->changeTypeString("LIST");  // refused, still self
  EXPECT_EQ(p->changeTypeString("LIST"), p.get());
  EXPECT_EQ(ns::as<ns::Number>(p->value())->objCType(), 'c');
}

// Compound predicates.

TEST(CompoundPredicate, NewOneAndListFormPredicates) {
  auto bare = ns::make<CompoundPredicate>();
  EXPECT_EQ(bare->name()->str(), "EMPTY");
  EXPECT_EQ(bare->type(), nullptr);
  EXPECT_STREQ(bare->inspectorNibFile(), "ListInspector.nib");
  auto made = listPredicate("Score");
  EXPECT_EQ(made->type()->str(), "LIST");
  // A list reads its value from its first child, so an empty one answers "NIL".
  EXPECT_EQ(made->stringValue()->str(), "NIL");
}

TEST(CompoundPredicate, SetValueAddsEachPredicateOnce) {
  auto list = listPredicate("L");
  auto a = valuePredicate("a", 1);
  auto b = valuePredicate("b", 2);
  list->setValue(a);
  list->setValue(a);
  // From this array only b is new: the text is no predicate, a is already in the list, and the
  // second b has just been added.
  auto mixed = ns::Array::mutableArray();
  mixed->addObject(b);
  mixed->addObject(ns::String::with("text"));
  mixed->addObject(a);
  mixed->addObject(b);
  list->setValue(mixed);
  // An array that cannot be changed is not taken as a list of values, so its predicate does not
  // appear in the result.
  list->setValue(ns::Array::with({valuePredicate("immutable list", 0)}));
  list->setValue(ns::String::with("ignored"));
  EXPECT_EQ(names(list->values()), "a b");
  // Here the array being read is the one being added to; the duplicate check keeps it from growing
  // while it is walked.
  list->setValue(list->values());  // its own list: nothing new
  EXPECT_EQ(list->count(), 2u);
}

TEST(CompoundPredicate, SetValueAtInsertsClampedAndRefusesDuplicates) {
  auto a = valuePredicate("a", 1);
  auto list =
      listPredicate("L", {a.get(), valuePredicate("b", 2).get(), valuePredicate("c", 3).get()});
  // Null signals that nothing was inserted, for a duplicate as well as for a null value; success
  // answers the list itself.
  EXPECT_EQ(list->setValueAtTo(0, a), nullptr);
  EXPECT_EQ(list->setValueAtTo(0, nullptr), nullptr);
  EXPECT_EQ(names(list->values()), "a b c");
  // An index past the end is cut to the end, so 99 appends. The insertion at 1 then pushes b, c
  // and d back by one place.
  EXPECT_EQ(list->setValueAtTo(99, valuePredicate("d", 4)), list.get());
  EXPECT_EQ(list->setValueAtTo(1, valuePredicate("x", 0)), list.get());
  EXPECT_EQ(names(list->values()), "a x b c d");
}

TEST(CompoundPredicate, AddValueSkipsTheDuplicateCheckButNotNothing) {
  auto a = valuePredicate("a", 1);
  auto list = listPredicate("L");
  list->addValue(a);
  // The same predicate twice is allowed on this path, so callers who need each one once must use
  // setValue.
  list->addValue(a);
  list->addValue(nullptr);
  EXPECT_EQ(list->count(), 2u);
}

TEST(CompoundPredicate, TheListIsOneArrayFromTheFirstRequestOnAndSeesEveryChange) {
  auto a = valuePredicate("a", 1);
  auto b = valuePredicate("b", 2);
  auto list = listPredicate("L");
  // Reserving makes room only; the count still starts at zero.
  list->reserveValues(4);
  list->addValue(a);
  list->setValue(a);  // already there
  list->setValue(b);
  EXPECT_EQ(list->count(), 2u);
  EXPECT_EQ(list->getValue(), a.get());
  EXPECT_EQ(list->indexOfValue(b), 1u);

  // The tests above this point run before the array was ever asked for, and those below after.
  // From here on additions through the list and through the array must show up on both sides.
  ns::Ref<ns::Array> values = list->values();
  EXPECT_TRUE(values->isMutable());
  EXPECT_EQ(names(values), "a b");
  EXPECT_EQ(list->values(), values.get());
  list->addValue(a);
  values->addObject(valuePredicate("c", 3));
  EXPECT_EQ(names(values), "a b a c");
  EXPECT_EQ(list->count(), 4u);
  EXPECT_EQ(list->stringValueAt(3), "3");
  // The array outlives the list that gave it.
  list = nullptr;
  EXPECT_EQ(names(values), "a b a c");
}

TEST(CompoundPredicate, RemoveDeleteAndReplace) {
  auto a = valuePredicate("a", 1);
  auto b = valuePredicate("b", 2);
  auto outsider = valuePredicate("o", 0);
  auto list = listPredicate("L", {a.get(), b.get(), a.get()});

  // The argument comes back even though it was not in the list, so the return value does not prove
  // a removal; the count does.
  EXPECT_EQ(list->removeValue(outsider).get(), outsider.get());
  EXPECT_EQ(list->count(), 3u);
  EXPECT_EQ(list->replaceValueWith(outsider, b), nullptr);
  EXPECT_EQ(list->replaceValueWith(a, nullptr), nullptr);

  EXPECT_EQ(list->replaceValueWith(a, b).get(), a.get());  // first occurrence, no duplicate test
  EXPECT_EQ(names(list->values()), "b b a");
  // After the replacement the list is b b a. Removing b takes out both occurrences, not just the
  // first.
  ns::Ref<ns::Object> removed = list->removeValue(b);
  EXPECT_EQ(removed.get(), b.get());
  EXPECT_EQ(names(list->values()), "a");

  // Unlike removeValue, this call tells the two outcomes apart: null when nothing was there, the
  // list itself after a removal.
  EXPECT_EQ(list->deleteValue(outsider), nullptr);
  EXPECT_EQ(list->deleteValue(a), list.get());
  EXPECT_EQ(list->count(), 0u);
  // The list held a twice at the start. One reference left, the test's own, shows that replacing
  // and deleting each released theirs.
  EXPECT_EQ(a->retainCount(), 1u);
}

TEST(CompoundPredicate, IndexAccessReadsAndWritesTheChildren) {
  auto list = note(0.5, 60);
  EXPECT_EQ(list->stringValue()->str(), "0.5");  // the first child
  EXPECT_EQ(list->intValueAt(1), 60);
  EXPECT_EQ(list->stringValueAt(2), "NIL");
  EXPECT_EQ(list->getValueAt(2), nullptr);
  EXPECT_FALSE(list->hasPredicateAt(2));
  EXPECT_TRUE(list->hasPredicateAt(1));
  // Writing by index passes the value on to the child in that place, so H changes for everyone who
  // holds it.
  list->setIntValueAtTo(1, 62);
  list->setStringValueAtTo(0, "1/2");
  list->setDoubleValueAtTo(5, 1);  // no child there
  EXPECT_EQ(list->intValueOf("H"), 62);
  EXPECT_TRUE(list->fractValueAt(0).isFraction);
  EXPECT_EQ(list->indexOfValue(list->getValueAt(1)), 1u);
  EXPECT_EQ(list->getValue(), list->getValueAt(0));
}

TEST(CompoundPredicate, CopySharesTheChildren) {
  auto list = note(0, 60);
  auto copy = ns::as<CompoundPredicate>(list->copy());
  ASSERT_TRUE(copy);
  // The copy has its own array but the same child objects: adding to the copy leaves the original
  // at two, while a change inside a child would be seen by both.
  EXPECT_NE(copy->values(), list->values());
  EXPECT_EQ(copy->getValueAt(0), list->getValueAt(0));
  copy->addValue(valuePredicate("L", 80));
  EXPECT_EQ(list->count(), 2u);
}

TEST(CompoundPredicate, TypeChangeTableByFormType) {
  auto form = ns::make<CompoundForm>();
  form->setTypeString("PRODUCT");
  auto product = form->makePredicate();
  // A PRODUCT cannot turn into a LIST, yet a predicate whose form is already LIST accepts that
  // name, so the answer depends on the form's present type.
  EXPECT_FALSE(product->canChangeTypeString("LIST"));
  EXPECT_TRUE(listPredicate("L")->canChangeTypeString("LIST"));
  for (const char* yes : {"EMPTY", "PREDICATE", "INTEGER", "MUSICAL", "COPRODUCT"})
    EXPECT_TRUE(product->canChangeTypeString(yes)) << yes;
  for (const char* no : {"GENERIC", "SUBSET", "FRACTION", "other"})
    EXPECT_FALSE(product->canChangeTypeString(no)) << no;

  // The answer here is not the one canChangeTypeString gives: SUBSET and GENERIC are not allowed
  // targets, yet the receiver comes back, while LIST and FRACTION give null. In all four cases the
  // type remains PRODUCT.
  EXPECT_EQ(product->changeTypeString("SUBSET"), product.get());
  EXPECT_EQ(product->changeTypeString("GENERIC"), product.get());
  EXPECT_EQ(product->changeTypeString("LIST"), nullptr);
  EXPECT_EQ(product->changeTypeString("FRACTION"), nullptr);
  EXPECT_EQ(product->type()->str(), "PRODUCT");
}
