// Tones, melodies and motif relations: provenance, parsing, transformations,
// comparison, texts through format tables, Lisp text and archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Figurel/EHTon.h"
#include "Figurel/LispConvenience.h"
#include "Figurel/MelodieReference.h"
#include "Figurel/MotivRelation.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::eh;
using motiftest::parse;
using motiftest::reasonOf;
using motiftest::tones;
using ns::Ref;

namespace {

// Fits tones that come from parsing, whose otherInfo is a dictionary. A copied tone holds its
// source tone there instead.
const ns::Dictionary* infoOf(const EHTon* t) { return ns::as<ns::Dictionary>(t->otherInfo()); }

std::string parametersOf(const EHTon* t) {
  return infoOf(t)->objectForKey("parameters")->description();
}

}  // namespace

// The way back to the parsed tone runs through otherInfo. Two copies in a row show that more than
// one step is followed. For a sum the receiver's origin counts, for a difference that of the first
// argument, and a tone without provenance is its own root.
TEST(EHTon, RootToneFollowsCopiesAndDerivedTonesToTheParsedTone) {
  auto m = parse("1,60 2,62");
  EHTon* parsed = m->tonAt(0);
  Ref<EHTon> copyOfCopy = parsed->copyTon()->copyTon();
  EXPECT_EQ(copyOfCopy->rootTone(), parsed);
  EXPECT_EQ(copyOfCopy->umkehrTon()->krebsTon()->rootTone(), parsed);
  EXPECT_EQ(copyOfCopy->addTon(m->tonAt(1))->rootTone(), parsed);
  EXPECT_EQ(EHTon::diff(parsed, m->tonAt(1))->rootTone(), parsed);
  auto plain = EHTon::tonWithEH(3, 4);
  EXPECT_EQ(plain->rootTone(), plain.get());
}

TEST(EHTon, RootToneStopsAtAProvenanceCycle) {
  auto a = EHTon::tonWithEH(1, 1);
  auto b = EHTon::tonWithEHOtherInfo(2, 2, a.get());
  // Closes the loop a -> array -> b -> a, which also shows that a tone is followed through an
  // array. Which of the two tones comes back is left open; the walk only has to end.
  a->setOtherInfo(ns::Array::with({Ref<ns::Object>(b)}).get());
  const EHTon* root = b->rootTone();
  EXPECT_TRUE(root == a.get() || root == b.get());
  a->setOtherInfo(nullptr);  // breaks the cycle so both can go
}

TEST(EHTon, DerivedTonesAndComparison) {
  auto p = EHTon::tonWithEH(1, 60);
  auto q = EHTon::tonWithEH(3, 64);
  // The difference is second minus first: 3 - 1 = 2 and 64 - 60 = 4. The other way round would
  // give -2 and -4, but the result is (0,0).
  EXPECT_EQ(EHTon::diff(p, q)->description(), "(e=2,h=4)");
  EXPECT_EQ(EHTon::diff(q, p)->description(), "(e=0,h=0)");
  EXPECT_EQ(p->addTon(q)->description(), "(e=4,h=124)");
  EXPECT_EQ(p->umkehrTon()->description(), "(e=1,h=-60)");
  EXPECT_EQ(p->krebsTon()->description(), "(e=-1,h=60)");
  EXPECT_EQ(p->copy()->description(), "(e=1,h=60)");
  EXPECT_TRUE(p->isEqual(EHTon::tonWithEH(1, 60)));
  EXPECT_FALSE(p->isEqual(q));
  // Comparing with an object of another class raises instead of answering false.
  EXPECT_EQ(reasonOf([&] { p->isEqual(ns::String::with("x")); }),
            "NSInternalInconsistencyException: EHTon compares to somthing strange.");
  // Onsets a 32-bit comparison would misorder.
  auto early = EHTon::tonWithEH(-(std::int64_t{1} << 32), 0);
  auto late = EHTon::tonWithEH(1, 0);
  EXPECT_EQ(early->eCompare(*late), -1);
  EXPECT_EQ(late->eCompare(*early), 1);
  // Only onsets count here, so the pitches 0 and 99 make no difference.
  EXPECT_EQ(late->eCompare(*EHTon::tonWithEH(1, 99)), 0);
}

// Each tone keeps the text it was parsed from next to its numbers, so rounding, clamping and
// sorting do not lose what was written.
TEST(Melodie, ParsesPiecesSortsThemAndKeepsTheirTexts) {
  struct Case {
    const char* text;
    const char* tones;
    const char* parameters;  // of the first tone
  };
  // Blanks separate tones and commas separate values. A missing or unreadable number becomes 0, a
  // number with trailing letters counts up to them, a third value survives only in the text, and
  // numbers beyond 32 bits clamp to the nearest limit.
  const Case cases[] = {
      {"1,60  2,62", "(1,60)(2,62)", "(1, 60)"},
      {"5", "(5,0)", "(5)"},
      {"", "", nullptr},
      {"3,1 1,2 2,3", "(1,2)(2,3)(3,1)", "(1, 2)"},
      {"a,b,c", "(0,0)", "(a, b, c)"},
      {" -7,+3x", "(-7,3)", "(-7, +3x)"},
      {"99999999999,-99999999999", "(2147483647,-2147483648)", "(99999999999, -99999999999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = parse(c.text);
    EXPECT_EQ(eh(m), c.tones);
    if (c.parameters) {
      EXPECT_EQ(parametersOf(m->tonAt(0)), c.parameters);
    }
    // Even the empty text gives a tone list, not null.
    ASSERT_NE(m->tones(), nullptr);
    for (std::int64_t i = 0; i < m->count(); ++i) {
      const auto* info = infoOf(m->tonAt(i));
      // The place is the index after sorting, not the position in the text.
      EXPECT_EQ(ns::as<ns::Number>(info->objectForKey("platz"))->longLongValue(), i);
      EXPECT_EQ(ns::as<MelodieReference>(info->objectForKey("melodie"))->melodie(), m.get());
    }
  }
  auto m = parse("3,1 1,2 2,3");
  // The tone written first ends up last and brings its own text along.
  EXPECT_EQ(parametersOf(m->tonAt(2)), "(3, 1)");
}

// The tone outlives its melody here. If the entry owned the melody, melody and tone would keep
// each other alive, and watch would not become null. The reference object itself stays in the
// dictionary and answers null.
TEST(Melodie, TheMelodieEntryNeitherKeepsTheMelodyAliveNorDangles) {
  Ref<EHTon> kept;
  ns::Weak<Melodie> watch;
  {
    auto m = parse("1,60 2,62");
    watch = m.get();
    kept = m->tonAt(0);
  }
  EXPECT_EQ(watch.get(), nullptr);
  EXPECT_EQ(ns::as<MelodieReference>(infoOf(kept)->objectForKey("melodie"))->melodie(), nullptr);
}

TEST(Melodie, ParameterTextComesFromTheRootTones) {
  // The third tone has one value, and its text stays "3" instead of becoming "3,0".
  auto m = parse("1,60 2,62 3");
  EXPECT_EQ(m->parameterStringWithToneSeparationValueSeparation(" ", ","), "1,60 2,62 3");
  auto copy = ns::make<Melodie>();
  copy->initWithMelodieCopy(m);
  // Negates onsets and pitches and reverses the order. The printed text follows the new order but
  // shows the parsed values, since each copied tone leads back to its root.
  copy->krebsUmkehr();
  EXPECT_EQ(eh(copy), "(-3,0)(-2,-62)(-1,-60)");
  EXPECT_EQ(copy->parameterStringWithToneSeparationValueSeparation(";", "/"), "3;2/62;1/60");
  // Tones that were not parsed have no parameter text to show.
  EXPECT_EQ(tones({{1, 2}})->parameterStringWithToneSeparationValueSeparation(" ", ","), "");
}

TEST(Melodie, TransformationsWorkInPlace) {
  auto m = tones({{1, 60}, {2, 62}, {4, 64}});
  EHTon* first = m->tonAt(0);
  // Negating the onsets turns their order round, so the list is reversed to stay ascending. The
  // tone objects are changed, not replaced: the first one is now at index 2. A second call
  // restores the melody.
  m->krebs();
  EXPECT_EQ(eh(m), "(-4,64)(-2,62)(-1,60)");
  EXPECT_EQ(m->tonAt(2), first);
  m->krebs();
  EXPECT_EQ(eh(m), "(1,60)(2,62)(4,64)");
  // The operations add up, as each works on the result of the one before: 0 changes nothing, 1
  // inverts, 2 reverses the inverted melody, and 3 does both and so returns to the start.
  const char* expected[] = {"(1,60)(2,62)(4,64)", "(1,-60)(2,-62)(4,-64)",
                            "(-4,-64)(-2,-62)(-1,-60)", "(1,60)(2,62)(4,64)"};
  for (int op = 0; op < 4; ++op) {
    m->applyOperation(op);
    EXPECT_EQ(eh(m), expected[op]) << op;
  }
  EXPECT_EQ(reasonOf([&] { m->applyOperation(4); }),
            "NSInternalInconsistencyException: Melodie applyOperation.");
  // The refused operation has left the melody as it was.
  EXPECT_EQ(eh(m), "(1,60)(2,62)(4,64)");
}

TEST(Melodie, CopiesAndTheStretchFactor) {
  auto m = parse("0,60 2,62");
  // copy() hands back the same object, so code that wants to transform a melody without touching
  // the source needs initWithMelodieCopy, which makes new tones.
  EXPECT_EQ(m->copy().get(), m.get());
  auto copy = ns::make<Melodie>();
  copy->initWithMelodieCopy(m);
  EXPECT_NE(copy->tonAt(0), m->tonAt(0));
  // This link to the source tone is what rootTone follows.
  EXPECT_EQ(copy->tonAt(0)->otherInfo(), m->tonAt(0));
  EXPECT_EQ(eh(copy), eh(m));

  // The argument's span is divided by the receiver's: 6 / 2 = 3. The following cases are 2 / 0, 0
  // / 0 with an empty melody counting as span 0, and 0 / 2.
  EXPECT_DOUBLE_EQ(m->eStreckungsFaktor(tones({{0, 0}, {6, 0}})), 3.0);
  EXPECT_TRUE(std::isinf(tones({{1, 0}, {1, 0}})->eStreckungsFaktor(m)));
  EXPECT_TRUE(std::isnan(Melodie::emptyMelodie()->eStreckungsFaktor(Melodie::emptyMelodie())));
  EXPECT_DOUBLE_EQ(m->eStreckungsFaktor(Melodie::emptyMelodie()), 0.0);
}

TEST(Melodie, ComparisonAndIndices) {
  auto a = tones({{1, 60}, {2, 62}});
  auto samePitchless = tones({{1, 0}, {2, 0}});
  auto prefix = tones({{1, 60}});
  // eCompare looks at onsets alone, while isEqual needs equal pitches too.
  EXPECT_EQ(a->eCompare(*samePitchless), 0);
  EXPECT_FALSE(a->isEqual(samePitchless));
  EXPECT_TRUE(a->isEqual(tones({{1, 60}, {2, 62}})));
  // When one melody is the beginning of the other, the shorter one sorts first.
  EXPECT_EQ(prefix->eCompare(*a), -1);
  EXPECT_EQ(a->eCompare(*prefix), 1);
  // The first differing onset decides: 0 is before 1, although 5 is after 2.
  EXPECT_EQ(tones({{0, 0}, {5, 0}})->eCompare(*a), -1);
  EXPECT_EQ(a->hash(), 1u);
  EXPECT_EQ(Melodie::emptyMelodie()->hash(), 0u);
  EXPECT_EQ(reasonOf([&] { a->isEqual(EHTon::tonWithEH(1, 60)); }),
            "NSInternalInconsistencyException: Melodie compares to somthing strange.");

  auto probe = ns::Array::with({Ref<ns::Object>(EHTon::tonWithEH(2, 62)),
                                Ref<ns::Object>(EHTon::tonWithEH(9, 9)),
                                Ref<ns::Object>(EHTon::tonWithEH(1, 60))});
  EXPECT_EQ(a->indexOfTon(EHTon::tonWithEH(2, 62)), 1u);
  EXPECT_EQ(a->indexOfTon(EHTon::tonWithEH(2, 61)), ns::NotFound);
  // A tone that is not found still takes its place in the answer, as ns::NotFound, which prints as
  // 2^63 - 1. The indices therefore stay aligned with the probe.
  EXPECT_EQ(a->arrayOfIndicesForTones(probe)->description(), "(1, 9223372036854775807, 0)");
  // The set holds the distinct values 1, ns::NotFound and 0.
  EXPECT_EQ(a->setOfIndicesForTones(probe)->count(), 3u);
}

TEST(Melodie, ToneListsMustHoldTones) {
  // The elements are checked when the melody is made, and the message names the class of the wrong
  // one.
  auto bad = ns::Array::with({Ref<ns::Object>(ns::String::with("60"))});
  EXPECT_EQ(reasonOf([&] { Melodie::melodieWithTones(bad); }),
            "NSInvalidArgumentException: a melody's tone list holds NSString");
}

TEST(MotivRelation, CodesRetrogradesAndFactor) {
  // The codes combine as bits: 1 adds the U, 2 turns M into K, and 4 puts the S in front. Code 6
  // is 4 + 2, hence SK. Values outside 0 to 7 give "error".
  const char* names[] = {"M", "MU", "K", "KU", "SM", "SMU", "SK", "SKU", "error"};
  for (int code = 0; code <= 8; ++code)
    EXPECT_STREQ(MotivRelation::transformationString(code), names[code]);
  EXPECT_STREQ(MotivRelation::transformationString(-1), "error");
  // The code is taken as given and not checked against the melodies: this bild runs forwards, yet
  // code 6 makes the relation retrograde. The factor does come from the melodies, 4 / 2.
  auto r = MotivRelation::motivRelationWithUrbildBildTransformation(
      tones({{0, 0}, {1, 2}, {2, 4}}), tones({{0, 0}, {2, 2}, {4, 4}}), 6);
  EXPECT_TRUE(r->isRetrograde());
  EXPECT_EQ(r->count(), 3);
  EXPECT_DOUBLE_EQ(r->augmentationFactor(), 2.0);
  // A relation refuses missing melodies when it is made.
  EXPECT_NE(reasonOf([] {
              MotivRelation::motivRelationWithUrbildBildTransformation(nullptr, nullptr, 0);
            }),
            "");
}

TEST(FormatTable, DefaultsTablesAndContainersPassingThemOn) {
  auto r = MotivRelation::motivRelationWithUrbildBildTransformation(parse("1,60 2,62"),
                                                                    parse("3,60 5,62"), 4);
  // Without a table each class uses its built-in format, and the tones are indented inside their
  // melody.
  EXPECT_EQ(r->description(),
            "MotivRelation Urbild:Melodie(\n    (e=1,h=60),\n    (e=2,h=62)\n) "
            "Bild:Melodie(\n    (e=3,h=60),\n    (e=5,h=62)\n) Transformation:SM "
            "Streckung:2.000000");

  // The short tables of the results panel.
  auto table =
      ns::Dictionary::with({{ns::String::with("EHTon"), ns::String::with("%d-%d%*")},
                            {ns::String::with("Melodie"), ns::String::with("%@")},
                            {ns::String::with("MotivRelation"), ns::String::with("%*%*%@ %f")}});
  // Each %* uses up one argument without printing it. Here two of them skip both melodies and
  // leave the transformation and the factor.
  EXPECT_EQ(r->descriptionWithLocale(table), "SM 2.000000");
  auto list =
      ns::Array::with({Ref<ns::Object>(parse("1,60")), Ref<ns::Object>(ns::String::with("a b"))});
  // The list hands the table down through the melody to the tone, whose format drops its third
  // argument. A string with a blank in it is printed in quotes.
  EXPECT_EQ(figurel::descriptionWithLocale(list, table),
            "(\n    (\n        1-60\n    ),\n    \"a b\"\n)");
  auto full = ns::Dictionary::with(
      {{ns::String::with("MotivRelation"), ns::String::with("%@ --> %@ %@ %f")},
       {ns::String::with("EHTon"), ns::String::with("%d,%d")},
       {ns::String::with("Melodie"), ns::String::with("%@")}});
  EXPECT_EQ(r->descriptionWithLocale(full),
            "(\n    1,60,\n    2,62\n) --> (\n    3,60,\n    5,62\n) SM 2.000000");

  auto wrong = ns::Dictionary::with({{ns::String::with("EHTon"), ns::String::with("%@")}});
  // The first argument of a tone's format is the onset, a number, which %@ cannot take. The
  // mismatch raises instead of printing something wrong.
  EXPECT_EQ(reasonOf([&] { parse("1,2")->tonAt(0)->descriptionWithLocale(wrong); }),
            "NSInvalidArgumentException: format \"%@\": the argument does not fit %@");
}

TEST(LispText, ListsMelodiesAndRelationsInBothForms) {
  auto m = parse("1,60 2,62");
  // The evaluable form puts "list" at the head of every level, so evaluating it builds the same
  // nesting that the plain form shows.
  EXPECT_EQ(m->lispDescriptionEvaluable(true), "(list (list 1 60) (list 2 62))");
  EXPECT_EQ(m->lispDescriptionEvaluable(false), "((1 60) (2 62))");

  auto empty = ns::make<ns::Array>();
  EXPECT_EQ(figurel::lispDescriptionEvaluable(*empty, false), "()");
  EXPECT_EQ(figurel::lispDescriptionEvaluable(*empty, true), "(list)");
  auto one = ns::Array::with({Ref<ns::Object>(ns::Number::withInt(7))});
  // The blank after the parenthesis belongs to the plain form of a filled array; a melody's plain
  // text has none.
  EXPECT_EQ(figurel::lispDescriptionEvaluable(*one, false), "( 7)");

  // A motif derived from the parsed melody shows the parsed texts.
  auto motif = ns::make<Melodie>();
  motif->initWithMelodieCopy(m);
  // The pitches are now -60 and -62, but the Lisp text below still shows 60 and 62, because it is
  // taken from the root tones.
  motif->umkehr();
  auto r = MotivRelation::motivRelationWithUrbildBildTransformation(m, motif, 1);
  // The name of the transformation is quoted so that evaluation gives the symbol MU and does not
  // look up a variable.
  EXPECT_EQ(r->lispDescriptionEvaluable(true),
            "(list (list (list 1 60) (list 2 62)) (list (list 1 60) (list 2 62)) (quote MU) "
            "1.000000)");
  auto list = ns::Array::with({Ref<ns::Object>(r)});
  EXPECT_EQ(figurel::lispDescriptionEvaluable(*list, false),
            "( (((1 60) (2 62)) ((1 60) (2 62)) MU 1.000000))");
}

TEST(LispText, TextsThatAreNoNumbersAreQuoted) {
  // "x\y" reads as onset 0 and so comes first. Backslashes and quotes are escaped, and the text in
  // parentheses becomes a string, so evaluating the list does not call it. 2.5e3 and -4 count as
  // numbers and stay bare.
  auto m = parse("1,(delete-file\"x\") 2.5e3,-4 x\\y");
  EXPECT_EQ(m->lispDescriptionEvaluable(true),
            "(list (list \"x\\\\y\") (list 1 \"(delete-file\\\"x\\\")\") (list 2.5e3 -4))");
}

TEST(MotifArchives, RoundTripInTheirOrderAndRefuseBadArchives) {
  auto m = parse("1,60 2,62");
  auto r = MotivRelation::motivRelationWithUrbildBildTransformation(m, tones({{5, 1}, {7, 3}}), 3);
  Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(r);
  auto back = ns::as<MotivRelation>(ns::Unarchiver::unarchiveObjectWithData(*data));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->transformation(), 3);
  EXPECT_EQ(eh(back->urbild()), "(1,60)(2,62)");
  EXPECT_EQ(eh(back->bild()), "(5,1)(7,3)");
  EXPECT_EQ(back->urbild()->parameterStringWithToneSeparationValueSeparation(" ", ","),
            "1,60 2,62");
  const auto* info = ns::as<ns::Dictionary>(back->urbild()->tonAt(1)->otherInfo());
  // The entry leads to the melody that was read back, not to the one that was archived, so
  // decoding ties the tones to their new owner.
  EXPECT_EQ(ns::as<MelodieReference>(info->objectForKey("melodie"))->melodie(), back->urbild());

  // A relation whose melodies are texts, a melody whose tones are numbers.
  struct Bad : ns::Object {
    void encodeWithCoder(ns::Coder& coder) const override {
      coder.encodeObject(ns::String::with("x").get());
    }
    // Archives the object under the name Melodie, so that reading it back runs Melodie's decoding
    // on whatever was written above. The structs below use the same device.
    ns::Class& classForCoder() const override { return Melodie::staticClass(); }
  };
  auto bad = ns::Archiver::archivedDataWithRootObject(ns::make<Bad>());
  EXPECT_NE(reasonOf([&] { ns::Unarchiver::unarchiveObjectWithData(*bad); }), "");
  // Gets one step further than Bad: the list is an array as expected, and only its element is
  // wrong.
  struct BadTones : ns::Object {
    void encodeWithCoder(ns::Coder& coder) const override {
      coder.encodeObject(ns::Array::with({Ref<ns::Object>(ns::Number::withInt(1))}).get());
    }
    ns::Class& classForCoder() const override { return Melodie::staticClass(); }
  };
  auto badTones = ns::Archiver::archivedDataWithRootObject(ns::make<BadTones>());
  // Only the beginning is compared, so the test does not depend on the byte offset that ends the
  // message.
  EXPECT_THAT(reasonOf([&] { ns::Unarchiver::unarchiveObjectWithData(*badTones); }),
              testing::StartsWith("NSArchiverArchiveInconsistency: a melody's tone list holds "
                                  "NSNumber at byte offset"));
  // Writes the fields of a relation in their order, two melodies and then the code, but with null
  // for both melodies. Reading must raise, just as making such a relation does.
  struct NoMelodies : ns::Object {
    void encodeWithCoder(ns::Coder& coder) const override {
      coder.encodeObject(nullptr);
      coder.encodeObject(nullptr);
      coder.encodeValue("i", std::int32_t{0});
    }
    ns::Class& classForCoder() const override { return MotivRelation::staticClass(); }
  };
  auto noMelodies = ns::Archiver::archivedDataWithRootObject(ns::make<NoMelodies>());
  EXPECT_THAT(
      reasonOf([&] { ns::Unarchiver::unarchiveObjectWithData(*noMelodies); }),
      testing::StartsWith(
          "NSArchiverArchiveInconsistency: a MotivRelation without melodies at byte offset"));
}

TEST(MotifArchives, CoordinatesClampToTheRangeTheyPrintIn) {
  // 2^40 and -2^40 lie outside 32 bits and come back as the nearest limits.
  auto far = EHTon::tonWithEH(std::int64_t{1} << 40, -(std::int64_t{1} << 40));
  auto back = ns::as<EHTon>(
      ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(far)));
  EXPECT_EQ(back->description(), "(e=2147483647,h=-2147483648)");
  // The value itself is clamped after the round trip, not just its printed form.
  EXPECT_EQ(back->e(), 2147483647);
}

TEST(MotifKeys, KeyListsAndValues) {
  auto t = EHTon::tonWithEH(3, 4);
  // Plain values are attributes, single objects are to-one keys, and lists such as a melody's
  // tones are to-many keys.
  EXPECT_EQ(ns::attributeKeys(*t)->description(), "(e, h)");
  EXPECT_EQ(ns::toOneRelationshipKeys(*t)->description(), "(otherInfo)");
  EXPECT_EQ(ns::toManyRelationshipKeys(*t)->count(), 0u);
  // Compares pointers: two different tones get the very same key list.
  EXPECT_EQ(ns::attributeKeys(*t).get(), ns::attributeKeys(*EHTon::tonWithEH(1, 1)).get());
  // The pitch comes back wrapped in an object, so it can be described like any other value.
  EXPECT_EQ(ns::valueForKey(*t, "h")->description(), "4");
  auto m = tones({{1, 2}});
  EXPECT_EQ(ns::toManyRelationshipKeys(*m)->description(), "(tones)");
  EXPECT_EQ(ns::attributeKeys(*m)->count(), 0u);
  auto r = MotivRelation::motivRelationWithUrbildBildTransformation(m, m, 2);
  EXPECT_EQ(ns::attributeKeys(*r)->description(), "(transformation)");
  EXPECT_EQ(ns::toOneRelationshipKeys(*r)->description(), "(urbild, bild)");
  EXPECT_EQ(ns::valueForKey(*r, "transformation")->description(), "2");
}
