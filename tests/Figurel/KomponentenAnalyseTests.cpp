// The complex of tone-number sets (facets, signature, components) and the
// container operations it rests on.
#include <gtest/gtest.h>

#include "Figurel/ComplementAddition.h"
#include "Figurel/ContainerCountComparing.h"
#include "Figurel/ContainerFlattening.h"
#include "Figurel/KomponentenAnalyse.h"
#include "Platform/Foundation/Dictionary.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::reasonOf;
using ns::Ref;

namespace {

// The returned set stays mutable. withOutside, in the last test of this file, relies on that when
// it adds the not-found index to the result.
Ref<ns::Set> set(std::initializer_list<int> members) {
  auto s = ns::Set::mutableSet();
  for (int m : members) s->addObject(ns::Number::withInt(m).get());
  return s;
}

Ref<ns::Array> sets(std::initializer_list<std::initializer_list<int>> all) {
  auto a = ns::Array::mutableArray();
  for (auto members : all) a->addObject(set(members).get());
  return a;
}

// Runs the three calculation steps in order and lets any exception they raise pass to the caller.
// Homology is not started here, so a test can still choose the executable or the not-found vertex
// before it asks for the first homology result.
Ref<KomponentenAnalyse> analysed(ns::Array* proKomplex) {
  auto k = ns::make<KomponentenAnalyse>();
  k->setProKomplex(proKomplex);
  k->calculateReduzierterKomplex();
  k->calculateSignature();
  k->berechneKomponenten();
  return k;
}

}  // namespace

TEST(KomponentenAnalyse, FacetsSignatureAndComponents) {
  struct Case {
    Ref<ns::Array> proKomplex;
    const char* facets;
    const char* signature;
    const char* components;
  };
  // In the signature, the position is a facet's size and the value is how many facets have that
  // size. The chain {1, 2}, {2, 3}, {3, 4} has three facets of two tones, hence (0, 0, 3), and its
  // shared tones 2 and 3 join everything into the one component {1, 2, 3, 4}. In the first row
  // {1}, {1, 2} and {2, 3} vanish because {1, 2, 3} contains them.
  const Case cases[] = {
      {sets({{1}, {4}, {1, 2}, {2, 3}, {1, 2, 3}}), "({(1, 2, 3)}, {(4)})", "(0, 1, 0, 1)",
       "({(4)}, {(1, 2, 3)})"},
      // Out of order: still the maximal sets.
      {sets({{1, 2, 3}, {2, 3}, {4}, {1}}), "({(1, 2, 3)}, {(4)})", "(0, 1, 0, 1)",
       "({(4)}, {(1, 2, 3)})"},
      {sets({{1, 2}, {2, 3}, {3, 4}}), "({(3, 4)}, {(2, 3)}, {(1, 2)})", "(0, 0, 3)",
       "({(1, 2, 3, 4)})"},
      {sets({{5, 6}, {1, 2, 3, 4}, {2, 3}}), "({(1, 2, 3, 4)}, {(5, 6)})", "(0, 0, 1, 0, 1)",
       "({(5, 6)}, {(1, 2, 3, 4)})"},
      {sets({}), "()", "()", "()"},
  };
  for (const Case& c : cases) {
    auto k = analysed(c.proKomplex);
    EXPECT_EQ(k->simplizialProKomplex()->description(), c.facets);
    EXPECT_EQ(k->signature()->description(), c.signature);
    EXPECT_EQ(k->komponenten()->description(), c.components);
  }
  // The array form keeps the tones as they were given, 2 before 1, so nothing sorts them on the
  // way.
  EXPECT_EQ(analysed(sets({{2, 1}}))->simplizialProKomplexSetToArray()->description(), "((2, 1))");
  // The complex must consist of sets. A string in their place has to raise an exception that names
  // the step, not produce an empty result.
  auto bad = ns::Array::with({Ref<ns::Object>(ns::String::with("x"))});
  EXPECT_EQ(reasonOf([&] { analysed(bad); }),
            "NSInternalInconsistencyException: reduzierterKomplex");
}

TEST(KomponentenAnalyse, SubsetsAndIntersections) {
  auto list = sets({{1}, {1, 5}, {2, 3}, {7}});
  // The flag selects which half of the list comes back. With false it is the sets lying wholly
  // inside {1, 2, 3}; with true it is the others. {1, 5} shares the tone 1 but is no subset, so it
  // belongs to the second half.
  EXPECT_EQ(KomponentenAnalyse::teilmengenInverse(*set({1, 2, 3}), *list, false)->description(),
            "({(1)}, {(2, 3)})");
  EXPECT_EQ(KomponentenAnalyse::teilmengenInverse(*set({1, 2, 3}), *list, true)->description(),
            "({(1, 5)}, {(7)})");
  // Splits the list in two: first the sets that meet {5, 3}, then the disjoint ones. {1, 5} meets
  // it through 5 and {2, 3} through 3, while {1} and {7} share nothing with it.
  EXPECT_EQ(KomponentenAnalyse::schnittmengen(*set({5, 3}), *list)->description(),
            "(({(1, 5)}, {(2, 3)}), ({(1)}, {(7)}))");
  // The result is a pair: one finished component, then the sets left over. Here the component is
  // the last set, {7}, which meets no other. The rest stays unmerged, although {1} and {1, 5} are
  // connected.
  EXPECT_EQ(KomponentenAnalyse::komponenteAndRest(*list)->description(),
            "({(7)}, ({(1)}, {(1, 5)}, {(2, 3)}))");
}

TEST(ContainerOperations, FlatteningCountsAndComplements) {
  auto nested = ns::Array::with({Ref<ns::Object>(set({1, 2})), Ref<ns::Object>(set({2, 3}))});
  EXPECT_EQ(figurel::flattenedSet(*nested)->description(), "{(1, 2, 3)}");
  // The number 1 sits three arrays below the outer one's string "t". Depth 0 leaves this nesting
  // alone, depth 1 removes one level, and the version without a depth opens everything. The string
  // counts as a leaf at every depth.
  auto lists = ns::Array::with({Ref<ns::Object>(ns::Array::with({Ref<ns::Object>(
                                    ns::Array::with({Ref<ns::Object>(ns::Number::withInt(1))}))})),
                                Ref<ns::Object>(ns::String::with("t"))});
  EXPECT_EQ(figurel::flattenedArrayWithDeph(*lists, 0)->description(), "(((1)), t)");
  EXPECT_EQ(figurel::flattenedArrayWithDeph(*lists, 1)->description(), "((1), t)");
  EXPECT_EQ(figurel::flattenedArray(*lists)->description(), "(1, t)");
  // Flattening a dictionary takes its values and drops the keys: "k" disappears and the set {4} is
  // opened to 4.
  auto dictionary = ns::Dictionary::with({{ns::String::with("k"), set({4})}});
  EXPECT_EQ(figurel::flattenedArray(*dictionary)->description(), "(4)");

  EXPECT_EQ(reasonOf([] { figurel::flattenedArray(*ns::String::with("x")); }),
            "NSInternalInconsistencyException: NSObject (ContainerFlattening) container does not "
            "respond to -objectEnumerator.");
  // An array from make is not mutable, so it cannot serve as the target. The source, nested, can
  // be enumerated, which leaves the target as the cause of the exception.
  auto fixed = ns::make<ns::Array>();
  EXPECT_EQ(reasonOf([&] { figurel::appendFlattenedToContainerDepth(*nested, *fixed, -1); }),
            "NSInternalInconsistencyException: NSObject (ContainerFlattening) container does not "
            "respond to -addObject:.");

  // Only the number of direct members counts, not their kind or content. nested holds two sets, so
  // it ties with {1, 2} and is smaller than {1, 2, 3}, although it covers three different tones.
  EXPECT_EQ(figurel::countCompare(*set({1}), *set({1, 2})), -1);
  EXPECT_EQ(figurel::countCompare(*nested, *set({1, 2})), 0);
  EXPECT_EQ(figurel::countCompare(*set({1, 2, 3}), *nested), 1);

  // Both calls compute {1, 2, 3} without {2}. The two functions take their arguments in opposite
  // order, so swapping one name for the other changes the result.
  EXPECT_EQ(figurel::complementOfSet(*set({1, 2, 3}), *set({2}))->description(), "{(1, 3)}");
  EXPECT_EQ(figurel::complementInSet(*set({2}), *set({1, 2, 3}))->description(), "{(1, 3)}");
  EXPECT_EQ(figurel::complement(*set({1}), *set({1}))->count(), 0u);
  EXPECT_TRUE(figurel::isSupersetOfSet(*set({1, 2}), *set({2})));
  EXPECT_TRUE(figurel::isSupersetOfSet(*set({1, 2}), *set({})));
  EXPECT_FALSE(figurel::isSupersetOfSet(*set({1, 2}), *set({3})));
  // The support is the union of all member sets. Tone 1 occurs twice but is listed once, and the
  // empty set adds nothing.
  EXPECT_EQ(figurel::support(*sets({{1}, {3, 1}, {}}))->description(), "{(1, 3)}");
}

namespace {

// Turns a null result into text, so a missing array fails the comparison with a readable message
// instead of crashing the test.
std::string numbers(const ns::Array* a) { return a ? a->description() : "(none)"; }

}  // namespace

TEST(KomponentenAnalyse, HomologyInProcessIsComputedOnce) {
  auto k = analysed(sets({{1, 2}, {2, 3}, {1, 3}, {4}}));
  ns::String* input = k->reduzierterKomplexAsHomologyProgramInput();
  EXPECT_EQ(
      input->str(),
      HomologyCalculator::homologyProgramInputFromProKomplex(k->simplizialProKomplex())->str());
  // Compares pointers, not text: the second request must hand back the very string formed by the
  // first.
  EXPECT_EQ(k->reduzierterKomplexAsHomologyProgramInput(), input);
  auto separated = k->reduzierterKomplexAsStringWithFaceSeparator(ns::String::with(","));
  // The form with a separator is built anew on each call. Holding the first string in separated
  // keeps its address occupied, so the second one cannot land on it and look equal by accident.
  EXPECT_NE(separated.get(),
            k->reduzierterKomplexAsStringWithFaceSeparator(ns::String::with(",")).get());

  ns::String* output = k->homologyProgramOutput();
  ASSERT_NE(output, nullptr);
  ns::Dictionary* infos = k->subKomplexAnalysisDictionary();
  ASSERT_NE(infos, nullptr);
  EXPECT_EQ(infos->count(), 5u);  // the whole complex and the star of each of its 4 vertices
  EXPECT_EQ(output->str(), infos->description());
  // A circle and a point: 4 vertices, 3 edges; reduced Betti numbers 1 and 1.
  EXPECT_EQ(numbers(k->homologyProgramFaces()), "(4, 3)");
  EXPECT_EQ(numbers(k->homologyProgramHomologies()), "(1, 1)");

  // The results already exist at this point, so choosing an executable now must neither replace
  // nor recompute them. The pointer comparisons below would notice either.
  k->setHomologyProgramExecutable(ns::String::with(HOMOLOGY_STAND_IN));
  EXPECT_EQ(k->homologyProgramOutput(), output);
  EXPECT_EQ(k->subKomplexAnalysisDictionary(), infos);
  EXPECT_EQ(k->polynomTableWithValuesDistributorValues(nullptr, nullptr)->str(),
            HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(infos, nullptr,
                                                                                     nullptr)
                ->str());
}

TEST(KomponentenAnalyse, HomologyFromTheOutsideProgram) {
  auto k = analysed(sets({{1, 2}, {2, 3}, {1, 3}, {4}}));
  // The executable has to be set before the first homology request, because a result once formed
  // is kept.
  k->setHomologyProgramExecutable(ns::String::with(HOMOLOGY_STAND_IN));
  EXPECT_EQ(k->homologyProgramExecutable()->str(), HOMOLOGY_STAND_IN);
  EXPECT_EQ(k->homologyProgramHost(), k->homologyCalculator()->host());
  EXPECT_NE(k->homologyProgramOutput()->str().find("Dimension"), std::string::npos);
  // The outside program delivers only text, so there is no dictionary of the vertex stars. Faces
  // and homologies must still match those of the calculation in process.
  EXPECT_EQ(k->subKomplexAnalysisDictionary(), nullptr);
  EXPECT_EQ(numbers(k->homologyProgramFaces()), "(4, 3)");
  EXPECT_EQ(numbers(k->homologyProgramHomologies()), "(1, 1)");
}

TEST(KomponentenAnalyse, ToneNumbersOutsideTheMelodyAreOneVertexOfTheHomology) {
  // Motifs of a second melody hold the not-found index for its tones.
  const auto outside = static_cast<std::int64_t>(ns::NotFound);
  auto withOutside = [&](std::initializer_list<int> members) {
    Ref<ns::Set> s = set(members);
    s->addObject(ns::Number::withLongLong(outside).get());
    return s;
  };
  auto proKomplex = ns::Array::mutableArray();
  // This set holds nothing but the not-found index. It is contained in the next one, {0, 1, not
  // found}, and so must not appear as a facet of its own.
  proKomplex->addObject(withOutside({}).get());
  proKomplex->addObject(withOutside({0, 1}).get());
  proKomplex->addObject(set({1, 2}).get());
  for (const char* program : {"", HOMOLOGY_STAND_IN}) {
    auto k = analysed(proKomplex.get());
    // The vertex must be a number that no tone uses, or two different vertices would fall
    // together. The tones here are 0, 1 and 2, so 3 is free. The replacement happens when the
    // homology input is formed, which is why it can be set after the analysis.
    k->setNotFoundVertex(3);
    k->setHomologyProgramExecutable(ns::String::with(program));
    EXPECT_EQ(k->reduzierterKomplexAsHomologyProgramInput()->str(), "{0,1,3},\n{1,2}\n") << program;
    // Two triangles' worth of faces: 4 vertices, 4 edges, 1 triangle.
    EXPECT_EQ(numbers(k->homologyProgramFaces()), "(4, 4, 1)") << program;
    // The complex itself keeps the index.
    EXPECT_TRUE(figurel::setAt(*k->simplizialProKomplex(), 0)
                    .containsObject(ns::Number::withLongLong(outside).get()));
  }
  auto k = analysed(proKomplex.get());
  k->setNotFoundVertex(3);
  const std::string table =
      k->polynomTableWithValuesDistributorValues(ns::Array::with({ns::Number::withInt(1)}).get(),
                                                 ns::Array::with({ns::Number::withDouble(1)}).get())
          ->str();
  std::vector<std::string> keys;
  // Skips the heading line, then takes the text before the first tab of each row. The newline that
  // ends the table stops the loop, since nothing follows it.
  for (std::size_t at = table.find('\n'); at + 1 < table.size(); at = table.find('\n', at + 1))
    keys.push_back(table.substr(at + 1, table.find('\t', at + 1) - at - 1));
  // Besides the row keyed -1 there is one for each vertex. The tones outside the melody appear as
  // 3, not as the large not-found index.
  EXPECT_EQ(keys, (std::vector<std::string>{"-1", "0", "1", "2", "3"})) << table;
}
