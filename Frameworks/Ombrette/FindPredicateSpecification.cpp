#include "Frameworks/Ombrette/FindPredicateSpecification.h"

#include <array>

#include "Frameworks/Predicates/CompoundForm.h"

const char* findTestSelector(int findWhat, int findHow) {
  static constexpr std::array<const char*, 8> tests = {
      "isPredicateOfName:",  "hasPredicateOfName:",    "isPredicateOfType:",
      "hasPredicateOfType:", "isPredicateOfFormName:", "hasPredicateOfFormName:",
      "isPredicateOfForm:",  "hasPredicateOfForm:"};
  const long sum = static_cast<long>(findWhat) + findHow;
  return sum >= 0 && sum < static_cast<long>(tests.size()) ? tests[static_cast<std::size_t>(sum)]
                                                           : tests[0];
}

ns::Ref<CompoundPredicate> findPredicatesBelow(
    const GenericPredicate& root, const FindPredicateSpecification& request,
    const std::function<bool(const GenericPredicate&)>& admits) {
  const std::string text = request.findString();
  if (text.empty()) return nullptr;
  auto argument = ns::String::with(text);
  ns::Ref<ns::Array> found =
      root.getAllPredicatesOfWithInLevels(findTestSelector(request.findWhat(), request.findHow()),
                                          argument.get(), request.findLevels());
  if (!found) return nullptr;
  auto list = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  list->setNameString(text.c_str());
  // The search answers each predicate once, so no duplicate scan is needed.
  for (const auto& o : *found) {
    const auto* p = ns::as<GenericPredicate>(o.get());
    if (p && (!admits || admits(*p))) list->addValue(o.get());
  }
  return list->count() ? list : nullptr;
}
