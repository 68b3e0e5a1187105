// The melodic plug-in's stored data from arbitrary bytes: the Lisp macro
// text of a plug-in data tree (the predicate converter's lists), whose motif and weight lists are
// read and checked, the motifs weighed under the paradigm and group the first byte names, the
// weight list made from the first layer's points and both lists written
// back, so damaged counts and values reach everything that indexes by them.
#include <cstddef>
#include <cstdint>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/TQPredicateConverter.h"
#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Ombrettes/ArcolOmbrette/ArcolData.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

namespace {

// Weighing is quadratic in a layer at worst: keep inputs to what a short
// run can weigh many times.
constexpr std::uint64_t kMotifsToWeigh = 400;

ns::Ref<CompoundPredicate> dataOf(std::string_view text) {
  auto reader = ns::make<TQLisp2PropertyList>();
  reader->setDecodeCyclicMacro(true);
  ns::Ref<ns::Array> plist = reader->plistForLispString(text);
  if (!plist) return nullptr;
  try {
    return ns::as<CompoundPredicate>(TQPredicateConverter::predicateForList(plist.get()));
  } catch (const ns::Exception&) {
    return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  ns::Ref<CompoundPredicate> data =
      dataOf(std::string_view(reinterpret_cast<const char*>(bytes + 1), size - 1));
  if (!data) return 0;
  arcol::StoredMotifList stored = arcol::readMotifList(data.get());
  M2DWeightListOwner weights = arcol::readWeightList(data.get());
  M2DMotifList& list = stored.list.get();
  std::uint64_t motifs = 0;
  for (std::uint64_t k = 0; k < list.length; ++k) motifs += list.layer[k].length;
  const int paradigm = 1 + bytes[0] % 3, group = 1 + bytes[0] / 3 % 4;
  const int K = int(list.length) - 1 + bytes[0] / 12 % 2;
  if (motifs <= kMotifsToWeigh) {
    weightedGenMotifList(paradigm, group, K, 0.5, list);
    const M2DMotifLayer points = list.length > 1 ? list.layer[1] : M2DMotifLayer{};
    std::vector<M2DPoint> melody;
    for (std::uint64_t i = 0; i < points.length; ++i)
      melody.push_back(points.M2D_motif[i].M2D_comp[0]);
    weights = M2DWeightListOwner(arcolWeightList(
        paradigm, group, K, 0.5, M2DMotif{melody.data(), melody.size(), 0, 0, 0}, list));
  }
  ns::Ref<CompoundPredicate> written =
      ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  const arcol::Forms forms{*CompoundForm::listForm(), *SimpleForm::valueForm()};
  arcol::writeMotifList(*written, *written, list, forms);
  arcol::writeWeightList(*written, *written, weights.get(), forms);
  // What was written reads back as it stands.
  if (arcol::readMotifList(written.get()).list->length != list.length) __builtin_trap();
  return 0;
}
