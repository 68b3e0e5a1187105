#include "Frameworks/Ombrette/FindPredicateSpecification.h"

#include <array>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PredicateSearch.h"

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
  auto list = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  list->setNameString(text.c_str());
  // Straight into the list: the search hands each predicate on once.
  PredicateSearch search(root, findTestSelector(request.findWhat(), request.findHow()),
                         argument.get(), [&](GenericPredicate& found) {
                           if (!admits || admits(found)) list->addValue(&found);
                         });
  search.searchBelow(request.findLevels());
  return list->count() ? list : nullptr;
}
