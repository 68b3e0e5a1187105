/*
 * Checks that predicates, forms and fractions come through the archiver whole and that archives in
 * older layouts can still be read. Current behaviour is tested by encoding a live object and
 * decoding the result. Older layouts are spelled out as text specs of hex bytes and quoted names,
 * which streamData turns into archive data for the unarchiver. Archives that are cut short or hold
 * a wrong kind of object must raise an exception instead of yielding a partly filled predicate.
 */
#include <gtest/gtest.h>

#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "OlderArchives.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Unarchiver.h"
#include "PredicateTrees.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using archivetest::hex;
using archivetest::hexOf;
using archivetest::MacHeader;
using archivetest::streamData;

namespace {

// Encodes and decodes in one step. The result is null when the decoded root is not a T, so tests
// check it before looking inside.
template <class T>
ns::Ref<T> roundTrip(const ns::Object* o) {
  ns::Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(o);
  return ns::as<T>(ns::Unarchiver::unarchiveObjectWithData(*data));
}

// The counterpart of roundTrip for handwritten archives: only the decoding is exercised, so a spec
// can hold a layout that the current encoder no longer writes.
template <class T>
ns::Ref<T> read(std::string_view spec) {
  return ns::as<T>(ns::Unarchiver::unarchiveObjectWithData(*streamData(spec)));
}

// Renders a whole tree as text, starting with no indentation, so two trees can be compared with a
// single string comparison that covers names, values and nesting.
std::string math(GenericPredicate& p) {
  auto text = ns::String::mutableWith("");
  p.appendToMathStringAndTabs(text, 0);
  return text->str();
}

// A simple predicate of the older layout (class versions 1): the name and
// the value are text values (StringConverter, "*cc"), the form is nil.
const std::string kOlderSimplePredicate =
    std::string(MacHeader) +
    "84 01 '@' 84 84 84 0f 'SimplePredicate' 01 84 84 10 'GenericPredicate' 01 "
    "84 84 08 'NSObject' 00 85 "
    "92 84 84 84 0f 'StringConverter' 00 95 84 03 '*cc' 84 84 01 'E' 01 00 86 "  // name
    "92 85 "                                                                     // form: nil
    "92 84 97 97 84 84 02 '60' 01 00 86 "                                        // value
    "86";

// The same predicate as the older system wrote it: kNeXTSimplePredicate.

// A simple form of the older layout (versions 1): the type is a text value
// and no default value follows the form part. The form refers to itself.
const std::string kOlderSimpleForm =
    std::string(MacHeader) +
    "84 01 '@' 84 84 84 0a 'SimpleForm' 01 84 84 0b 'GenericForm' 01 "
    "84 84 10 'GenericPredicate' 01 84 84 08 'NSObject' 00 85 "
    "92 84 84 84 0f 'StringConverter' 00 96 84 03 '*cc' 84 84 05 'Pitch' 01 00 86 "  // name
    "92 92 "                                      // form: the object itself
    "92 84 98 98 84 84 07 'INTEGER' 01 00 86 "    // type
    "84 05 '{ccc}' 01 00 01 84 01 'c' 00 9c 01 "  // permissions, unique, locked
    "86";

// A compound form of version 1: no role table after the child list.
const std::string kOlderCompoundForm =
    std::string(MacHeader) +
    "84 01 '@' 84 84 84 0c 'CompoundForm' 01 84 84 0b 'GenericForm' 02 "
    "84 84 10 'GenericPredicate' 02 84 84 08 'NSObject' 00 85 "
    "92 84 84 84 08 'NSString' 01 96 84 01 '+' 05 'Chord' 86 "  // name
    "92 92 "                                                    // form: itself
    "92 84 98 98 07 'PRODUCT' 86 "                              // type
    "84 05 '{ccc}' 01 01 01 84 01 'c' 01 9a 00 "
    "92 84 84 84 0e 'NSMutableArray' 00 84 84 07 'NSArray' 00 96 84 01 'i' 01 "
    "92 84 84 84 0a 'SimpleForm' 02 94 92 84 98 98 01 'A' 86 92 9d "
    "92 84 98 98 06 'STRING' 86 99 01 01 01 9a 00 9a 00 92 84 98 98 00 86 86 "
    "86 86";

// {3, 4, true}: one group "dlc" of the double 3.0 (a whole number, written
// as the integer), the 32-bit 4 and the flag; archives holding the real
// form read the same.
const std::string kFract = std::string(MacHeader) +
                           "84 01 '@' 84 84 84 07 'TqFract' 00 84 84 08 'NSObject' 00 85 "
                           "84 03 'dlc' 03 04 01 86";
// The long form of the same group: 83 announces the eight bytes of the double, where the short
// form has the single 03. The denominator and the flag are written alike in both.
const std::string kFractWithReal = std::string(MacHeader) +
                                   "84 01 '@' 84 84 84 07 'TqFract' 00 84 84 08 'NSObject' 00 85 "
                                   "84 03 'dlc' 83 00 00 00 00 00 00 08 40 04 01 86";

// Written under the class name of a simple predicate, with a number where
// the name belongs.
class NumberNamed : public ns::Object {
 public:
  // The archiver records the class named here instead of the object's own, so on reading
  // SimplePredicate's decoding runs over what this class has written.
  ns::Class& classForCoder() const override { return SimplePredicate::staticClass(); }
  // Objects in the archive are read back by position and not by key, so the number, written first,
  // lands where the reader takes the name.
  void encodeWithCoder(ns::Coder& coder) const override {
    coder.encodeObject(number.get());
    coder.encodeObject(nullptr);
    coder.encodeObject(nullptr);
  }
  ns::Ref<ns::Number> number = ns::Number::withInt(5);
};

}  // namespace

TEST(PredicateArchive, ScoreTreeRoundTrips) {
  auto pitch = valuePredicate("H", 60);
  // Set only to show that the tag is not archived: after the round trip it reads 0 and not 9.
  pitch->setTag(9);
  auto n = listPredicate("Note", {valuePredicate("E", 0.25).get(), pitch.get()});
  n->addValue(textPredicate("Text", "a \"quoted\" text"));
  auto d = valuePredicate("D", 0);
  // Gives D a fraction of 1/8 in place of the number 0, so the tree also carries a TqFract, which
  // must come back as one.
  d->setFractValue({1, 8, true});
  n->addValue(d);
  auto score = listPredicate("Score", {listPredicate("Part 1", {n.get()}).get()});

  auto back = roundTrip<CompoundPredicate>(score.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(math(*back), math(*score));
  auto e = ns::as<SimplePredicate>(back->getFirstPredicateOfNameString("E"));
  auto h = ns::as<SimplePredicate>(back->getFirstPredicateOfNameString("H"));
  EXPECT_EQ(h->tag(), 0);
  // Pointer equality matters here: the predicates share one form, and decoding must keep them
  // sharing it instead of giving each its own copy.
  EXPECT_EQ(e->form(), h->form());  // one form object in the archive, one after it
  EXPECT_EQ(e->form()->name()->str(), "ValueForm");
  EXPECT_TRUE(
      ns::as<TqFract>(ns::as<SimplePredicate>(back->getFirstPredicateOfNameString("D"))->value()));
  // H holds the whole number 60 but must come back as a double, so being whole does not change the
  // number's type.
  EXPECT_EQ(ns::as<ns::Number>(h->value())->objCType(), 'd');
}

TEST(PredicateArchive, FormsRoundTripWithTheirFlagsAndRoles) {
  auto form = ns::make<CompoundForm>();
  form->setNameString("Chord");
  form->setTypeString("PRODUCT");
  // The flags stand for name, type and value in that order. The middle one differs, so a mix-up
  // while reading would show in the checks below.
  form->setAllowsToChangeNameTypeValue(true, false, true);
  form->setNeedsUniqueName(true);
  form->setRoleOfIndexTo(0, ns::String::with("Bass"));
  auto child = ns::make<SimpleForm>();
  child->setNameString("A");
  child->setIntValue(3);
  form->addValue(child);
  form->setLocked(true);

  auto back = roundTrip<CompoundForm>(form.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->form(), back.get());
  // The form names itself as its form, yet only the local reference counts. If that self-reference
  // held a share, the count would be 2 and the form could never be freed.
  EXPECT_EQ(back->retainCount(), 1u);  // no share of itself
  EXPECT_EQ(back->type()->str(), "PRODUCT");
  EXPECT_FALSE(back->allowsToChangeType());
  EXPECT_TRUE(back->allowsToChangeName());
  EXPECT_TRUE(back->needsUniqueName());
  EXPECT_TRUE(back->isLocked());
  EXPECT_EQ(back->roleAtIndex(0)->str(), "Bass");
  auto a = ns::as<SimpleForm>(back->getValueAt(0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->form(), a);
  // The test gave the child no type text; after setIntValue(3) its type is INTEGER, and both the
  // type and the 3 have to survive.
  EXPECT_EQ(a->type()->str(), "INTEGER");
  EXPECT_EQ(a->intValue(), 3);
}

TEST(PredicateArchive, OlderSimplePredicateReadsTextValues) {
  auto p = read<SimplePredicate>(kOlderSimplePredicate);
  ASSERT_TRUE(p);
  // Asks for the exact class: the StringConverter in the archive must have become a plain string,
  // not merely something that behaves like one.
  EXPECT_TRUE(p->name()->isMemberOfClass(ns::String::staticClass()));
  EXPECT_EQ(p->name()->str(), "E");
  EXPECT_EQ(p->form(), nullptr);
  // The value stays text; "60" turns into the number 60 only when intValue asks for it.
  ASSERT_TRUE(ns::as<ns::String>(p->value()));
  EXPECT_EQ(p->intValue(), 60);
}

TEST(PredicateArchive, OlderSystemsPredicateReadsThroughTheCompatibleUnarchiver) {
  // This spec goes through the compatible unarchiver instead of the ordinary one, and the result
  // must be the same plain string name as in the test before.
  auto p = ns::as<SimplePredicate>(
      TQNXCompatibleUnarchiver::unarchiveObjectWithData(*streamData(kNeXTSimplePredicate)));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name()->str(), "E");
  EXPECT_TRUE(p->name()->isMemberOfClass(ns::String::staticClass()));
  EXPECT_EQ(p->stringValue()->str(), "60");
}

TEST(PredicateArchive, OlderSimpleFormHasNoValue) {
  auto f = read<SimpleForm>(kOlderSimpleForm);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name()->str(), "Pitch");
  // The spec refers back to the object still being decoded, so the form has to be known to the
  // reader before its own contents are complete.
  EXPECT_EQ(f->form(), f.get());
  EXPECT_EQ(f->type()->str(), "INTEGER");
  // The permissions in the spec are 01 00 01, so name and value may change and the type may not.
  // The next two bytes give no unique name and a locked form.
  EXPECT_TRUE(f->allowsToChangeName());
  EXPECT_FALSE(f->allowsToChangeType());
  EXPECT_TRUE(f->allowsToChangeValue());
  EXPECT_FALSE(f->needsUniqueName());
  EXPECT_TRUE(f->isLocked());
  // The older layout ends without a default value, so the value is null, its text reads "NIL" and
  // the count is 0.
  EXPECT_EQ(f->value(), nullptr);
  EXPECT_EQ(f->stringValue()->str(), "NIL");
  EXPECT_EQ(f->count(), 0u);
}

TEST(PredicateArchive, OlderCompoundFormHasNoRoles) {
  auto f = read<CompoundForm>(kOlderCompoundForm);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name()->str(), "Chord");
  EXPECT_EQ(f->type()->str(), "PRODUCT");
  EXPECT_TRUE(f->needsUniqueName());
  // With no role table, the role falls back to the position counted from one, so index 0 answers
  // "1".
  EXPECT_EQ(f->roleAtIndex(0)->str(), "1");
  ASSERT_EQ(f->count(), 1u);
  auto a = ns::as<SimpleForm>(f->getValueAt(0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name()->str(), "A");
  EXPECT_EQ(a->form(), a);
  f->setRoleOfIndexTo(0, ns::String::with("Root"));  // a role table is made on demand
  EXPECT_EQ(f->roleAtIndex(0)->str(), "Root");
}

TEST(PredicateArchive, FractionIsOneDlcGroup) {
  // Writing is pinned byte for byte to the short form. Reading, in the loop below, has to accept
  // both forms and give 3/4 for each.
  EXPECT_EQ(hex(*ns::Archiver::archivedDataWithRootObject(TqFract::withFract({3, 4, true}).get())),
            hexOf(kFract));
  for (const auto& bytes : {kFract, kFractWithReal}) {
    auto f = read<TqFract>(bytes);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->stringValue()->str(), "3/4");
  }
}

TEST(PredicateArchive, DenominatorBeyondThirtyTwoBitsIsClampedAndLogged) {
  std::string logged;
  // The sink writes into logged by reference for as long as it is in scope, so it also catches
  // messages from the second round trip further down.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged += m; });
  // 1 shifted left by 40 is 1099511627776, too large for the 32-bit field. It comes back as the
  // largest value that fits, 0xFFFFFFFF, and the log names the original number.
  auto back = roundTrip<TqFract>(TqFract::withFract({1, 1ull << 40, true}).get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fract().denominator, 0xFFFFFFFFull);
  EXPECT_NE(logged.find("denominator 1099511627776"), std::string::npos);

  // Emptied so that the boundary case is judged alone: 0xFFFFFFFF fits exactly, so it is kept and
  // nothing is logged.
  logged.clear();
  auto exact = roundTrip<TqFract>(TqFract::withFract({1, 0xFFFFFFFFull, true}).get());
  EXPECT_EQ(exact->fract().denominator, 0xFFFFFFFFull);
  EXPECT_EQ(logged, "");
}

TEST(PredicateArchive, DamagedArchivesRaise) {
  const std::string whole = archivetest::bytes(kOlderSimplePredicate);
  // The cuts run from mild to severe. Dropping one byte takes away only the closing 86 of the root
  // object, and even that must raise.
  for (std::size_t keep : {whole.size() - 1, whole.size() - 5, whole.size() / 2}) {
    auto cut = ns::Data::with(whole.substr(0, keep));
    EXPECT_THROW(ns::Unarchiver::unarchiveObjectWithData(*cut), ns::Exception) << keep;
  }
  // This archive is complete and well formed; it must be refused only because the object in the
  // name's place is a number.
  ns::Ref<ns::Data> numberName = ns::Archiver::archivedDataWithRootObject(ns::make<NumberNamed>());
  EXPECT_THROW(ns::Unarchiver::unarchiveObjectWithData(*numberName), ns::Exception);
}

TEST(PredicateArchive, OlderPredicateWithoutNameOrValue) {
  auto p = read<SimplePredicate>(std::string(MacHeader) +
                                 "84 01 '@' 84 84 84 0f 'SimplePredicate' 01 84 84 10 "
                                 "'GenericPredicate' 01 84 84 08 'NSObject' 00 85 "
                                 "92 85 92 85 92 85 86");
  ASSERT_TRUE(p);
  // A nil name still comes back as a string object, so name()->str() can be called without a null
  // check, whereas a nil value stays null.
  EXPECT_EQ(p->name()->str(), "");
  EXPECT_EQ(p->value(), nullptr);
  EXPECT_EQ(p->count(), 0u);
  EXPECT_EQ(p->stringValue()->str(), "NIL");
}
