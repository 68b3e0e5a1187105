#include <gtest/gtest.h>

#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "PredicateTrees.h"

namespace {

std::string math(GenericPredicate& p, std::int32_t tabs) {
  auto text = ns::String::mutableWith("");
  p.appendToMathStringAndTabs(text, tabs);
  return text->str();
}

std::string written(GenericPredicate& p, const PredicateDelimiter* d, std::int32_t indent = -1) {
  auto text = ns::String::mutableWith("");
  EXPECT_EQ(p.appendToStringWithDelimitersAndIndent(text, d, indent), &p);
  return text->str();
}

ns::Ref<PredicateDelimiter> plain() {
  auto d = ns::make<PredicateDelimiter>();
  d->setStart("[")->setEnd("]")->setFieldStart("<")->setFieldEnd(">")->setFieldDelimiter(",");
  return d;
}

}  // namespace

TEST(TextOutput, MathNotationOfANote) {
  auto n = listPredicate("Note", {valuePredicate("E", 0).get(), valuePredicate("H", 60).get()});
  EXPECT_EQ(math(*n, 0),
            "\npredLIST[\"Note\",\"ListForm\","
            "\n\tpredSTRING[\"E\",\"ValueForm\",\"0\"],"
            "\n\tpredSTRING[\"H\",\"ValueForm\",\"60\"]]");
  auto oneLine = ns::String::mutableWith("");
  n->appendToMathString(oneLine);
  EXPECT_EQ(oneLine->str(),
            "predLIST[\"Note\",\"ListForm\",predSTRING[\"E\",\"ValueForm\",\"0\"],"
            "predSTRING[\"H\",\"ValueForm\",\"60\"]]");
}

TEST(TextOutput, EmptyListKeepsTheDelimiterAfterTheForm) {
  EXPECT_EQ(math(*listPredicate("Scores"), -1), "predLIST[\"Scores\",\"ListForm\",]");
}

TEST(TextOutput, SwitchesChooseTheFields) {
  auto e = valuePredicate("E", 1);
  auto n = listPredicate("Note", {e.get()});
  auto d = plain();
  EXPECT_EQ(written(*e, d), "predSTRING[<E>,<ValueForm>,<1>]");
  d->withForm(false);
  EXPECT_EQ(written(*e, d), "predSTRING[<E><1>]");
  EXPECT_EQ(written(*n, d), "predLIST[<Note>,predSTRING[<E><1>]]");
  d->withType(false)->withName(false)->withValue(false);
  EXPECT_EQ(written(*e, d), "[]");
  EXPECT_EQ(written(*n, d), "[[]]");  // children are written whatever the switches
}

TEST(TextOutput, UnreadableValueWritesNil) {
  auto form = ns::make<SimpleForm>();
  form->setNameString("Rest");
  auto p = form->makePredicate();
  form->setTypeString("EMPTY");
  EXPECT_EQ(math(*p, -1), "predEMPTY[\"Rest\",\"Rest\",\"NIL\"]");
}

TEST(TextOutput, DefaultDelimitersWriteNoVisiblePrefix) {
  auto e = valuePredicate("E", 1);
  EXPECT_EQ(written(*e, nullptr, 2), "predSTRINGEValueForm1");
  auto indented = plain();
  indented->setNew("|")->setIndent("-");
  EXPECT_EQ(written(*e, indented, 2), "|--predSTRING[<E>,<ValueForm>,<1>]");
  EXPECT_EQ(written(*e, indented, 0), "|predSTRING[<E>,<ValueForm>,<1>]");
}

TEST(TextOutput, MissingTextWritesNothing) {
  auto e = valuePredicate("E", 1);
  EXPECT_EQ(e->appendToMathString(nullptr), e.get());
}

TEST(TextOutput, FormsWriteTheirOwnTypeAndName) {
  EXPECT_EQ(math(*SimpleForm::valueForm(), -1), "formSTRING[\"ValueForm\",\"ValueForm\",\"\"]");
  auto chord = ns::make<CompoundForm>();
  chord->setNameString("Chord");
  chord->addValue(SimpleForm::valueForm());
  EXPECT_EQ(math(*chord, -1),
            "formLIST[\"Chord\",\"Chord\",formSTRING[\"ValueForm\",\"ValueForm\",\"\"]]");
  auto generic = ns::make<GenericForm>();
  EXPECT_EQ(math(*generic, -1), "formSTRING[\"NIL\",\"NIL\",]");
}

TEST(TextOutput, MakeStringWritesTheFixedFieldSet) {
  auto n = note(0, 60);
  auto d = plain();
  d->withType(false)->withName(false)->withForm(false)->withValue(false);
  ns::Ref<StringConverter> made = n->makeStringWithDelimitersAndIndent(nullptr, d, -1);
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->UTF8String(), "predLIST[<Note>,predSTRING[<E>,<0>],predSTRING[<H>,<60>]]");
  auto existing = ns::make<StringConverter>();
  existing->setCStringValue(">");
  EXPECT_EQ(n->makeStringWithDelimitersAndIndent(existing, d, -1).get(), existing.get());
  EXPECT_EQ(std::string(existing->UTF8String()).substr(0, 10), ">predLIST[");
}

TEST(TextOutput, ListThatHoldsItselfIsWrittenOnce) {
  auto loop = listPredicate("Loop");
  loop->addValue(loop);
  loop->addValue(valuePredicate("E", 1));
  EXPECT_EQ(math(*loop, -1),
            "predLIST[\"Loop\",\"ListForm\",predSTRING[\"E\",\"ValueForm\",\"1\"]]");
  loop->removeValue(loop);
}

TEST(TextOutput, DelimiterSetters) {
  auto d = ns::make<PredicateDelimiter>();
  EXPECT_TRUE(d->hasType() && d->hasName() && d->hasForm() && d->hasValue());
  EXPECT_EQ(d->start(), "");
  EXPECT_EQ(d->setStart("(")->setEnd(nullptr), d.get());
  EXPECT_EQ(d->start(), "(");
  EXPECT_EQ(d->end(), "");
  const PredicateDelimiter& m = PredicateDelimiter::mathDelimiters();
  EXPECT_EQ(m.newLine(), "\n");
  EXPECT_EQ(m.indent(), "\t");
  EXPECT_EQ(m.fieldDelimiter(), ",");
}
