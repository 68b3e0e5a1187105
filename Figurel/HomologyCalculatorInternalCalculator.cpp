// HomologyCalculator(InternalCalculator): the in-process engine and the
// facet-list operations around it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "Figurel/HomologyCalculator.h"
#include "Figurel/HomologyEngine.h"
#include "Figurel/HomologyInfo.h"
#include "Figurel/TQPolynom.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

namespace {

// The elements of a facet, an array or a set, in its order.
const std::vector<ns::Ref<ns::Object>>& elementsOf(ns::Object* facet) {
  // The reference points into the facet's own storage, so it holds while the facet lives and is
  // not changed.
  if (auto* array = ns::as<ns::Array>(facet)) return array->items();
  if (auto* set = ns::as<ns::Set>(facet)) return set->members();
  ns::Exception::raise(
      ns::InvalidArgumentException,
      "a facet is an array or a set, not " + (facet ? facet->description() : std::string("nil")));
}

// An element that is not a number reads as 0, which the range check in computeHomologyOffset then
// judges like a real 0.
std::int64_t integerOf(const ns::Object* element) {
  const auto* number = ns::as<ns::Number>(element);
  return number ? number->longLongValue() : 0;
}

// The engine's progress goes to the null device, opened once.
void discardProgress() {
  static const int nullDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  static FILE* stream = nullptr;
  // Opens a new stream when none is set or when homology_stream was pointed elsewhere since the
  // last call. The engine writes to a duplicate of the descriptor, so closing the old stream
  // leaves nullDevice usable.
  if (!stream || homology_stream != stream) stream = set_homology_stream_with_fd(nullDevice);
}

ns::Ref<ns::Array> numbers(const int* values, int n) {
  auto array = ns::Array::mutableArray(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) array->addObject(ns::Number::withInt(values[i]));
  return array;
}

}  // namespace

// Works in two passes: the facets are checked first, then copied into the engine's fixed slots, so
// a refused facet leaves both result arrays as they were. Elements must already ascend within a
// facet; otherwise the engine reports a failure and both arrays come back empty.
void HomologyCalculator::computeHomologyOffset(std::int32_t lo, std::int32_t hi, ns::Array* facets,
                                               ns::Ref<ns::Array>* faces,
                                               ns::Ref<ns::Array>* homologies,
                                               std::int32_t offset) {
  discardProgress();
  const std::size_t c = facets ? facets->count() : 0;
  if (!((facets != nullptr) && (c > 0))) ns::failParameterAssertion("(facets!=nil)&&(c>0)");
  for (const auto& facet : *facets) {
    const auto& elements = elementsOf(facet);
    const std::size_t c2 = elements.size();
    if (!(c2 <= MaxN)) ns::failParameterAssertion("c2<=MaxN");
    for (const auto& element : elements) {
      // The engine ends a face at slot value 0, so a shifted element must be at least 1. With
      // offset 1, the facet {0,1,2} is stored as 1, 2, 3.
      const std::int64_t placeNumber = integerOf(element) + offset;
      if (!(placeNumber > 0)) ns::failParameterAssertion("placeNumber>0");
      if (!(placeNumber <= std::numeric_limits<std::uint32_t>::max()))
        ns::failParameterAssertion("placeNumber<=UINT32_MAX");
    }
  }
  *faces = ns::Array::mutableArray();
  *homologies = ns::Array::mutableArray();
  Faces input;
  if (NewFaces(&input, static_cast<int>(c)) != HomologyOk) return;
  for (std::size_t f = 0; f < c; ++f) {
    Face* face = FaceGet(&input, static_cast<int>(f));
    const auto& elements = elementsOf(facets->objectAtIndex(f));
    // Clears the slots first, because the zeros after the last element mark where the face ends
    // and the engine's memory comes uninitialised.
    std::fill(std::begin(face->slot), std::end(face->slot), 0u);
    for (std::size_t i = 0; i < elements.size(); ++i)
      face->slot[i] = static_cast<std::uint32_t>(integerOf(elements[i]) + offset);
  }
  int faceCount[MaxN + 1];
  HomologyEntry homology[MaxN + 1];
  int n = 0;
  // The engine takes the facets over and frees them whatever the outcome, so input needs no
  // disposal here.
  const int status = ComputeHomology(lo, hi, &input, faceCount, homology, &n);
  int betti[MaxN + 1];
  for (int k = 0; k <= MaxN; ++k) {
    // The torsion lists belong to the caller; just the Betti numbers are kept, so the lists are
    // released before the status is looked at.
    betti[k] = homology[k].betti;
    DisposeTorsion(homology[k].torsion);
  }
  // Index k counts faces with k elements, so skipping index 0 makes the array position the
  // dimension. A single triangle gives n = 3, face counts 3, 3, 1 and Betti numbers 0, 0, 0.
  if (status != HomologyOk) return;
  *faces = numbers(faceCount + 1, n);
  *homologies = numbers(betti + 1, n);
}

// Sorts copies and leaves the given facets alone; sets become arrays on the way, and the order of
// the facets themselves stays.
ns::Ref<ns::Array> HomologyCalculator::sortedFacetArrayFromFacetArray(ns::Array* facets) {
  auto sorted = ns::Array::mutableArray();
  if (!facets) return sorted;
  for (const auto& facet : *facets) {
    auto elements = ns::make<ns::Array>(elementsOf(facet), true);
    elements->sortUsing([](ns::Object* a, ns::Object* b) {
      const auto* x = ns::as<ns::Number>(a);
      const auto* y = ns::as<ns::Number>(b);
      return x && y ? x->compare(*y) : 0;
    });
    sorted->addObject(elements);
  }
  return sorted;
}

// The result shares the facet objects with the input. For a vertex these are the facets of its
// closed star.
ns::Ref<ns::Array> HomologyCalculator::filteredFacetArrayFromFacetArrayContainsElement(
    ns::Array* facets, ns::Object* element) {
  auto filtered = ns::Array::mutableArray();
  if (!facets) return filtered;
  for (const auto& facet : *facets) {
    const auto& elements = elementsOf(facet);
    if (std::any_of(elements.begin(), elements.end(),
                    [element](const ns::Ref<ns::Object>& e) { return e->isEqual(element); }))
      filtered->addObject(facet);
  }
  return filtered;
}

ns::Ref<ns::Set> HomologyCalculator::allElementsOfFacetArray(ns::Array* facets) {
  auto all = ns::Set::mutableSet();
  if (!facets) return all;
  for (const auto& facet : *facets)
    for (const auto& element : elementsOf(facet)) all->addObject(element);
  return all;
}

ns::Ref<ns::Dictionary> HomologyCalculator::allHomologyInfoForProKomplex(ns::Array* facets) {
  auto infos = ns::Dictionary::mutableDictionary();
  auto enter = [&](ns::Array* complex, ns::Object* key) {
    ns::Ref<ns::Array> faces, homologies;
    // The limits 0, 0 ask the engine for the full range of dimensions, and offset 1 lets vertices
    // start at 0.
    computeHomologyOffset(0, 0, complex, &faces, &homologies, 1);
    infos->setObjectForKey(HomologyInfo::infoWithFacetsFacesHomologies(complex, faces, homologies),
                           key);
  };
  auto sorted = sortedFacetArrayFromFacetArray(facets);
  // The whole complex goes first. Its check refuses elements below 0, so the key -1 cannot meet a
  // vertex key.
  enter(sorted, ns::Number::withInt(-1));
  const auto vertices = allElementsOfFacetArray(sorted);
  for (const auto& v : *vertices)
    enter(filteredFacetArrayFromFacetArrayContainsElement(sorted, v), v);
  return infos;
}

ns::Ref<ns::String> HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(
    ns::Dictionary* infos, ns::Array* values, ns::Array* distributorValues) {
  std::string table = "No\t";
  const std::vector<ns::Ref<ns::Object>> none;
  const auto& points = values ? values->items() : none;
  for (const auto& value : points) table += value->description() + "\t";
  if (distributorValues) table += "Sum\t";
  table += "Polynom\n";
  if (!infos) return ns::String::with(table);
  // Sorts pointers to the entries by numeric key, which puts the line for the whole complex, key
  // -1, on top.
  std::vector<const ns::Dictionary::Entry*> lines;
  for (const auto& entry : *infos) lines.push_back(&entry);
  std::stable_sort(lines.begin(), lines.end(), [](const auto* a, const auto* b) {
    return integerOf(a->first) < integerOf(b->first);
  });
  for (const auto* line : lines) {
    table += line->first->description() + "\t";
    const auto* info = ns::as<HomologyInfo>(line->second.get());
    auto polynom = TQPolynom::polynomWithCoefficients(info ? info->faces() : nullptr);
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto* point = ns::as<ns::Number>(points[i].get());
      double result;
      // A real point is evaluated in floating point and printed with five decimals; other points
      // go through integer evaluation and print without a fraction.
      if (point && point->isReal()) {
        result = polynom->doubleValueWithParameter(point->doubleValue());
        table += ns::format("%3.5f\t", result);
      } else {
        const std::int64_t v = polynom->intValueWithParameter(integerOf(points[i]));
        result = static_cast<double>(v);
        table += ns::format("%lld\t", static_cast<long long>(v));
      }
      // A missing weight counts as 1: results 3 and 5 with the single weight 0.5 sum to 1.5 + 5 =
      // 6.5.
      const auto* weight = distributorValues && i < distributorValues->count()
                               ? ns::as<ns::Number>(distributorValues->objectAtIndex(i))
                               : nullptr;
      sum += result * (weight ? weight->doubleValue() : 1.0);
    }
    if (distributorValues) table += ns::format("%3.5f\t", sum);
    table += polynom->stringValue() + "\n";
  }
  return ns::String::with(table);
}

ns::Ref<ns::String> HomologyCalculator::homologyProgramInputFromProKomplexFaceSeparator(
    ns::Array* facets, ns::String* separator) {
  std::string text;
  bool first = true;
  // Sorting makes the text independent of the order in which a facet lists its elements.
  const auto sorted = sortedFacetArrayFromFacetArray(facets);
  for (const auto& facet : *sorted) {
    if (!first && separator) text += separator->str();
    first = false;
    text += "{";
    bool firstElement = true;
    for (const auto& element : elementsOf(facet)) {
      if (!firstElement) text += ",";
      firstElement = false;
      text += ns::format("%lld", static_cast<long long>(integerOf(element)));
    }
    text += "}";
  }
  return ns::String::with(text);
}

ns::Ref<ns::String> HomologyCalculator::homologyProgramInputFromProKomplex(ns::Array* facets) {
  auto text = homologyProgramInputFromProKomplexFaceSeparator(facets, ns::String::with(",\n"));
  return ns::String::with(text->str() + "\n");
}
