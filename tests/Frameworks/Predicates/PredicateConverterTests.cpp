/*
 * Checks the conversion between three shapes of the same data: property list text such as "(Note,
 * (E, 1), (H, 60))", trees of predicates, and what lies on a pasteboard. Most tests parse a short
 * text with the helper below, hand the list to the converter and compare the result as text,
 * because predicates are equal only to themselves. Failed conversions are expected to answer
 * nothing and log one fixed message, which a scoped log sink collects. The pasteboard tests share
 * one converter object, so a setting changed in one test must be put back before it ends. The last
 * test covers the array view onto part of another array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frameworks/Predicates/TQPredicateConverter.h"
#include "Frameworks/Predicates/TQRangeArray.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"
#include "PredicateTrees.h"

namespace {

using ns::Array;
using ns::Ref;

// Parsing with mutable containers gives each call fresh arrays, so no case in a table can disturb
// the next one.
Ref<Array> plist(const char* text) {
  return ns::as<Array>(ns::PropertyList::read(text, ns::PropertyListMutability::MutableContainers));
}

std::string text(const ns::Object* o) { return o ? o->description() : "nothing"; }

// Writes the predicate as math text from tab depth 0, which lets two separately built trees be
// compared by content.
std::string math(GenericPredicate* p) {
  if (!p) return "nothing";
  auto out = ns::String::mutableWith("");
  p->appendToMathStringAndTabs(out, 0);
  return out->str();
}

// Collects the log lines written while it is in scope, leaving out Debug lines. The sink's lambda
// captures this, so an instance must stay where it was built. The lines are declared before the
// sink, so they exist before the first message can arrive and are destroyed after the sink.
struct LogLines {
  std::vector<std::string> lines;
  ns::log::ScopedSink sink{[this](ns::log::Level level, std::string_view m) {
    if (level != ns::log::Level::Debug) lines.emplace_back(m);
  }};
};

using C = TQPredicateConverter;

TEST(PredicateConverter, ListsBecomePredicatesAndBack) {
  struct Case {
    const char* list;
    const char* names;  // nullptr: none
    const char* kind;
    const char* listForm;
  };
  // With names, the first one names the whole list and the others go to the elements in turn, the
  // last one repeating: (a, b, c) with (Name, X, Y) gives X to a and Y to both b and c. A nested
  // name list applies afresh to each sublist, so (Inner, V) names both (x, 1) and (y, 2).
  const Case cases[] = {
      {"(E, 0.5)", nullptr, "SimplePredicate", "(E, 0.5)"},
      {"(Note, (E, 0), (H, 60))", nullptr, "CompoundPredicate", "(Note, (E, 0), (H, 60))"},
      {"(Scores)", nullptr, "CompoundPredicate", "(Scores)"},
      {"(a, b)", "(Name, X)", "CompoundPredicate", "(Name, (X, a), (X, b))"},
      {"(a, b, c)", "(Name, X, Y)", "CompoundPredicate", "(Name, (X, a), (Y, b), (Y, c))"},
      {"(a)", "Solo", "SimplePredicate", "(Solo, a)"},
      {"((x, 1), (y, 2))", "(Outer, (Inner, V))", "CompoundPredicate",
       "(Outer, (Inner, (V, x), (V, 1)), (Inner, (V, y), (V, 2)))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // A leading parenthesis in the table marks a list of names; otherwise the text is passed as
    // one single name, as with Solo.
    Ref<ns::Object> names;
    if (c.names)
      names = c.names[0] == '(' ? Ref<ns::Object>(plist(c.names)) : ns::String::with(c.names);
    LogLines log;
    Ref<GenericPredicate> p = C::predicateForListWithGivenNameOrNames(plist(c.list), names.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->className(), c.kind);
    EXPECT_TRUE(log.lines.empty());
    // Both sides go through the same writer, so spacing and quoting in the table's text do not
    // matter.
    Ref<Array> back = C::listForPredicateUseNames(p.get(), true);
    EXPECT_EQ(ns::PropertyList::write(back.get(), ns::PropertyListFormat::OpenStep),
              ns::PropertyList::write(plist(c.listForm).get(), ns::PropertyListFormat::OpenStep));
  }
}

TEST(PredicateConverter, PredicatesComeFromTheSharedForms) {
  Ref<GenericPredicate> p = C::predicateForList(plist("(Note, (E, 0), (H, 60))"));
  // Pointers are compared here: the converter must attach the shared form objects, not equal
  // copies of them.
  EXPECT_EQ(p->form(), CompoundForm::listForm());
  auto* e = ns::as<GenericPredicate>(p->getValueAt(0));
  EXPECT_EQ(e->form(), SimpleForm::valueForm());
  EXPECT_STREQ(e->nameString(), "E");
}

TEST(PredicateConverter, ValuesComeBackAsTexts) {
  // The value starts as the number 60, but the list form holds it as text, so the way back yields
  // a STRING and the number kind is lost.
  Ref<SimplePredicate> sixty = valuePredicate("H", 60);
  Ref<Array> list = C::listForPredicateUseNames(sixty.get(), true);
  Ref<GenericPredicate> back = C::predicateForList(list.get());
  EXPECT_EQ(text(back->getStringValue()), "60");
  EXPECT_TRUE(ns::as<ns::String>(back->getStringValue()));
  EXPECT_STREQ(back->typeName()->UTF8String(), "STRING");
  // Without names each predicate shrinks to its value in parentheses, and the Note itself to the
  // list around them.
  EXPECT_EQ(text(C::listForPredicateUseNames(note(1, 2).get(), false).get()), "((1), (2))");
}

TEST(PredicateConverter, FailuresAnswerNothingWithTheirMessage) {
  struct Case {
    const char* list;
    const char* names;
    const char* message;
  };
  // Each case must produce exactly one message. In the nested case, (Inner, a, b) fails on its own
  // because a is text where a named element is needed, and that makes the whole of Outer fail
  // without a second message.
  const Case cases[] = {
      {"()", nullptr, "Could not create Predicate for List. List has no Name entry"},
      {"(Name, a, b)", nullptr,
       "Could not create Predicate for List. Name for Elements is not a String."},
      {"((A), b)", nullptr, "Could not create Predicate for List. Wrong type of first element."},
      {"(a)", "(OnlyOne)", "Could not create Predicate for List. Wrong type of first element."},
      {"(Outer, (Inner, a, b))", nullptr,
       "Could not create Predicate for List. Name for Elements is not a String."},
      {"(Name, <0a0b>)", nullptr, "Could not create Predicate for List. Unexpected element class."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Ref<ns::Object> names = c.names ? Ref<ns::Object>(plist(c.names)) : nullptr;
    LogLines log;
    EXPECT_FALSE(C::predicateForListWithGivenNameOrNames(plist(c.list), names.get()));
    EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
  }
  LogLines log;
  // The table's texts yield strings, so a list starting with a real number has to be built by
  // hand.
  auto numbered = Array::with({ns::Number::withInt(3), ns::String::with("a")});
  EXPECT_FALSE(C::predicateForList(numbered.get()));
  EXPECT_EQ(log.lines.back(), "Could not create Predicate for List. Wrong type of first element.");
  // An argument that is not an array at all is a caller's mistake and throws, unlike a malformed
  // list, which is only logged.
  EXPECT_THROW(C::predicateForList(ns::String::with("(a)").get()), ns::Exception);
}

TEST(PredicateConverter, FormsAndListsHoldingThemselvesHaveNoListForm) {
  LogLines log;
  EXPECT_FALSE(C::listForPredicateUseNames(SimpleForm::valueForm(), true));
  EXPECT_FALSE(C::listForPredicateUseNames(CompoundForm::listForm(), true));
  // The form sits one level down here, so the failure of a child must reach the caller as the
  // failure of the whole list.
  Ref<CompoundPredicate> holder = listPredicate("Holder", {SimpleForm::valueForm()});
  EXPECT_FALSE(C::listForPredicateUseNames(holder.get(), true));
  const std::string unexpected =
      "Unexpected Object, which is not a SimplePredicate or CompoundPredicate.";
  EXPECT_EQ(log.lines, (std::vector<std::string>{unexpected, unexpected, unexpected}));

  Ref<CompoundPredicate> loop = listPredicate("Loop");
  // The list now contains itself, and a converter that simply followed children would never
  // return.
  loop->addValue(loop.get());
  EXPECT_FALSE(C::listForPredicateUseNames(loop.get(), true));
  // Parents keep their children alive, so the loop has to be broken by hand or the predicate would
  // never be freed.
  loop->removeValue(loop.get());
}

TEST(PredicateConverter, PasteboardConvertsBetweenArchiveAndText) {
  C* converter = C::predicateConverter();
  EXPECT_EQ(converter, C::predicateConverter());
  EXPECT_STREQ(converter->textIsOfType()->UTF8String(), TQPropertyListPboardType);
  Ref<ns::Pasteboard> pb = ns::Pasteboard::withUniqueName();

  converter->putPredicateToPasteboard(note(1, 60).get(), pb.get());
  EXPECT_EQ(pb->types(), std::vector<std::string>{"pred"});
  // Reading goes both ways: an archived predicate comes back as a list, while pasted list text
  // comes back as a predicate further down.
  Ref<ns::Object> list = converter->convertFromPasteboard(pb.get());
  EXPECT_EQ(text(list.get()), "(Note, (E, 1), (H, 60))");

  // The two similar calls differ in what they write: this one turns the list into an archived
  // predicate under "pred", the next one puts the list down as plain text.
  converter->convertObjectToPasteBoard(list.get(), pb.get());
  EXPECT_EQ(pb->types(), std::vector<std::string>{"pred"});
  converter->putObjectToPasteBoard(list.get(), pb.get());
  EXPECT_EQ(pb->types(), std::vector<std::string>{ns::StringPboardType});
  Ref<ns::Object> pasted = converter->convertFromPasteboard(pb.get());
  // The pasted tree holds texts where the original holds numbers, yet both write the same math
  // text.
  EXPECT_EQ(math(ns::as<GenericPredicate>(pasted.get())), math(note(1, 60).get()));

  converter->convertArrayToPredicateInPasteboard(plist("(E, 0.5)"), pb.get());
  EXPECT_EQ(text(converter->convertFromPasteboard(pb.get()).get()), "(E, 0.5)");

  // Two beeps are expected: one for the null predicate and one for the empty list, which has no
  // name entry and so makes no predicate.
  const std::uint64_t beeps = ns::beepCount();
  converter->putPredicateToPasteboard(nullptr, pb.get());
  LogLines log;
  converter->convertArrayToPredicateInPasteboard(plist("()"), pb.get());
  EXPECT_EQ(ns::beepCount(), beeps + 2);
  EXPECT_EQ(pb->types(), std::vector<std::string>{"pred"});
}

TEST(PredicateConverter, PastedTextThatIsNoListAnswersNothing) {
  C* converter = C::predicateConverter();
  Ref<ns::Pasteboard> pb = ns::Pasteboard::withUniqueName();
  // In order: broken syntax, a dictionary, words without a list, and a list that is never closed.
  for (const char* pasted : {"not ( a list", "{a = b;}", "plain words", "(a, <0a>"}) {
    SCOPED_TRACE(pasted);
    converter->putStringToPasteboard(ns::String::with(pasted).get(), pb.get());
    EXPECT_FALSE(converter->convertFromPasteboard(pb.get()));
  }
  // Once the converter takes text for Lisp, the same "(E, 0.5)" that converts as a property list
  // is no longer accepted, though lists are still written out in that form.
  converter->setTextIsOfType(ns::String::with(TQLispPboardType).get());
  converter->putStringToPasteboard(ns::String::with("(E, 0.5)").get(), pb.get());
  EXPECT_FALSE(converter->convertFromPasteboard(pb.get()));
  converter->putObjectToPasteBoard(plist("(E, 0.5)"), pb.get());
  EXPECT_EQ(text(pb->stringForType(ns::StringPboardType).get()), "(E, 0.5)");
  // The converter is shared by the whole test program, so the property list setting must be
  // restored or later tests would read text as Lisp.
  converter->setTextIsOfType(ns::String::with(TQPropertyListPboardType).get());
  EXPECT_FALSE(converter->convertObject(ns::Number::withInt(1).get()));
}

TEST(PredicateConverter, PastedArchivesMakeOnlyPredicateBaseClasses) {
  C* converter = C::predicateConverter();
  Ref<ns::Pasteboard> pb = ns::Pasteboard::withUniqueName();
  pb->declareTypesOwner({"pred"}, nullptr);
  // This is a well-formed archive, but its root is the converter and not a predicate, so it tests
  // the check on classes and not the decoding of damaged data.
  ns::Ref<ns::Data> foreign = ns::Archiver::archivedDataWithRootObject(converter);
  pb->setDataForType(*foreign, "pred");
  LogLines log;
  EXPECT_FALSE(converter->convertFromPasteboard(pb.get()));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("unreadable pasted predicate"), std::string::npos);
  // Bytes that are no archive at all must end the same way, with nothing answered and no exception
  // escaping.
  pb->declareTypesOwner({"pred"}, nullptr);
  pb->setDataForType(*ns::Data::with("garbage"), "pred");
  EXPECT_FALSE(converter->convertFromPasteboard(pb.get()));
}

TEST(PredicateConverter, ConvertPasteboardRewritesTheGeneralPasteboard) {
  C* converter = C::predicateConverter();
  ns::Pasteboard& general = ns::Pasteboard::general();
  converter->putStringToPasteboard(ns::String::with("(Note, (E, 1))").get(), &general);
  // Works in place on the general pasteboard, whether it holds text or an archived predicate, and
  // answers false when it finds neither, as with the type "other" below.
  EXPECT_TRUE(converter->convertPasteboard());
  EXPECT_EQ(text(general.stringForType(ns::StringPboardType).get()), "(Note, (E, 1))");
  converter->putPredicateToPasteboard(note(2, 3).get(), &general);
  EXPECT_TRUE(converter->convertPasteboard());
  EXPECT_EQ(text(converter->convertFromPasteboard(&general).get()), "(Note, (E, 2), (H, 3))");
  general.declareTypesOwner({"other"}, nullptr);
  EXPECT_FALSE(converter->convertPasteboard());
}

TEST(RangeArray, ViewsPartOfAnArrayAndNeverReadsPastIt) {
  auto five = plist("(a, b, c, d, e)");
  // The range is a location and a length, so {1, 3} covers the indexes 1 to 3, and index 3 of the
  // view already lies outside it.
  Ref<TQRangeArray> view = TQRangeArray::rangeArrayWithSuperArrayRange(five.get(), {1, 3});
  EXPECT_EQ(view->count(), 3u);
  EXPECT_EQ(text(view.get()), "(b, c, d)");
  EXPECT_EQ(view->superArray(), five.get());
  EXPECT_THROW(view->objectAtIndex(3), ns::Exception);
  struct Case {
    std::uint64_t location, length;
    const char* elements;
  };
  // The length is cut to what remains: from 3 in five elements only 2 are left, and a start at or
  // past the end leaves none. In the last case location plus length wraps around to 1, so an end
  // computed by plain addition would come out before the start.
  for (const Case& c :
       {Case{3, 10, "(d, e)"}, Case{5, 1, "()"}, Case{9, 2, "()"}, Case{2, ~0ull, "(c, d, e)"}}) {
    Ref<TQRangeArray> v =
        TQRangeArray::rangeArrayWithSuperArrayRange(five.get(), {c.location, c.length});
    EXPECT_EQ(text(v.get()), c.elements);
  }
}

}  // namespace
