// The search operations of GenericPredicate: the tests, the criterion
// operations built on the core searches, and the base search that follows
// the value chain.

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/Predicates/PredicateSearch.h"

namespace {

// Finds predicates below a receiver by running a named test with one argument on the candidates.
// The criterion operations reduce to a test name and an argument and end in one of the two core
// searches, for the first match or for all of them. A core search makes a PredicateSearch for that
// single run and passes it by reference through the virtual searchFirst or searchAll, which
// subclasses can override to walk their own children. The base versions follow getValue from one
// predicate to the next and test the value, not the receiver.
constexpr std::int32_t kUnlimited = -2;
// The test names are plain texts, so renaming one of the isPredicateOf methods means changing its
// text here too; the compiler does not connect them.
constexpr std::string_view kNameTest = "isPredicateOfName:";
constexpr std::string_view kTypeTest = "isPredicateOfType:";
constexpr std::string_view kFormTest = "isPredicateOfForm:";
constexpr std::string_view kFormNameTest = "isPredicateOfFormName:";
// For predicates isEqual is a pointer comparison unless a subclass overrides it, so this test
// finds the object itself and not one that looks like it.
constexpr std::string_view kIdentityTest = "isEqual:";

// The core searches take a mutable argument because a test may be any selector, while the
// criterion operations promise const; the cast bridges the two.
ns::Object* mutableArgument(const ns::Object* o) { return const_cast<ns::Object*>(o); }

}  // namespace

// The core searches.

GenericPredicate* GenericPredicate::getFirstPredicateOfWithInLevels(std::string_view test,
                                                                    ns::Object* argument,
                                                                    std::int32_t levels) const {
  // The search object belongs to this call alone, so nothing carries over from one search to the
  // next.
  PredicateSearch search(*this, test, argument);
  return searchFirst(search, levels);
}

// Passes -2 as the level count. Being nonzero, it gets past the check for 0 levels that ends a
// search step.
GenericPredicate* GenericPredicate::getFirstPredicateOfWith(std::string_view test,
                                                            ns::Object* argument) const {
  return getFirstPredicateOfWithInLevels(test, argument, kUnlimited);
}

ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOfWithInLevels(std::string_view test,
                                                                    ns::Object* argument,
                                                                    std::int32_t levels) const {
  PredicateSearch search(*this, test, argument);
  // Matches gather inside the search object during the walk and are taken out only once it has
  // finished.
  search.searchBelow(levels);
  return search.takeResult();
}

ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOfWith(std::string_view test,
                                                            ns::Object* argument) const {
  return getAllPredicatesOfWithInLevels(test, argument, kUnlimited);
}

bool GenericPredicate::performTestSelectorWithObject(std::string_view test, ns::Object* argument) {
  PredicateTest resolved(test, argument);
  // The order matters: the test is run only after the receiver is known to answer it, so an
  // unknown test name gives false.
  return resolved.isAnsweredBy(*this) && resolved.passes(*this);
}

// The base search: the value chain (empty unless a subclass answers getValue).

GenericPredicate* GenericPredicate::searchFirst(PredicateSearch& search,
                                                std::int32_t levels) const {
  // Zero levels means nothing below may be looked at, so even a direct value that would match is
  // not returned.
  if (levels == 0) return nullptr;
  auto* value = ns::as<GenericPredicate>(getValue());
  // Without an argument there is nothing to test: the direct value is returned as it is, or null
  // when there is none. searchAll differs here and adds nothing.
  if (!search.argument()) return value;
  // The step is entered only when there is a value that answers the test; if entering is refused,
  // this branch ends without a match.
  if (!value || !search.isAnsweredBy(*value) || !search.enter(*this, levels)) return nullptr;
  // The value is tested before anything under it, so the nearest match wins: in a chain A, B, C
  // searched from A where B and C both match, the answer is B.
  if (search.matches(*value)) return value;
  return value->searchFirst(search, PredicateSearch::below(levels));
}

void GenericPredicate::searchAll(PredicateSearch& search, std::int32_t levels) const {
  if (!search.argument() || levels == 0) return;
  auto* value = ns::as<GenericPredicate>(getValue());
  if (!value || !search.isAnsweredBy(*value) || !search.enter(*this, levels)) return;
  // A match ends the descent. In a chain A, B, C searched from A where B and C both match, only B
  // is added; C is reached only when B fails the test.
  if (search.matches(*value))
    search.add(*value);
  else
    value->searchAll(search, PredicateSearch::below(levels));
}

// The tests.

bool GenericPredicate::isPredicateOfName(const ns::Object* name) const {
  return name && this->name()->isEqual(name);
}

bool GenericPredicate::isPredicateOfNameString(const char* name) const {
  // Null counts as the empty text here, so it matches a predicate with an empty name. The searches
  // by C text treat null differently and find nothing.
  return this->name()->str() == (name ? name : "");
}

bool GenericPredicate::isPredicateOfType(const ns::Object* type) const {
  // The type is fetched once through the virtual type() and may be null; a predicate without a
  // type matches no argument.
  ns::String* own = this->type();
  return type && own && own->isEqual(type);
}

bool GenericPredicate::isPredicateOfForm(const ns::Object* form) const {
  // Forms are compared by pointer, so two forms with equal names stay distinct. A null argument is
  // false even for a predicate that has no form.
  return form && form == this->form();
}

bool GenericPredicate::isPredicateOfFormName(const ns::Object* name) const {
  GenericForm* own = form();
  return name && own && own->name()->isEqual(name);
}

// Presence of the object itself below.

bool GenericPredicate::hasPredicateInLevels(const ns::Object* predicate,
                                            std::int32_t levels) const {
  return getFirstPredicateOfWithInLevels(kIdentityTest, mutableArgument(predicate), levels);
}

bool GenericPredicate::hasPredicate(const ns::Object* predicate) const {
  return hasPredicateInLevels(predicate, kUnlimited);
}

// By name as a C text: the text lives for the duration of the search.

GenericPredicate* GenericPredicate::getFirstPredicateOfNameStringInLevels(
    const char* name, std::int32_t levels) const {
  // Null stops here because the core search would read a null argument as a request for the direct
  // value, whatever its name.
  if (!name) return nullptr;
  ns::Ref<ns::String> text = ns::String::tqStringWithCString(name);
  return text ? getFirstPredicateOfWithInLevels(kNameTest, text.get(), levels) : nullptr;
}

GenericPredicate* GenericPredicate::getFirstPredicateOfNameString(const char* name) const {
  return getFirstPredicateOfNameStringInLevels(name, kUnlimited);
}

bool GenericPredicate::hasPredicateOfNameStringInLevels(const char* name,
                                                        std::int32_t levels) const {
  return getFirstPredicateOfNameStringInLevels(name, levels);
}

bool GenericPredicate::hasPredicateOfNameString(const char* name) const {
  return hasPredicateOfNameStringInLevels(name, kUnlimited);
}

ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOfNameStringInLevels(
    const char* name, std::int32_t levels) const {
  if (!name) return nullptr;
  ns::Ref<ns::String> text = ns::String::tqStringWithCString(name);
  // A null name or a failed conversion gives a null reference rather than an empty array, so
  // callers must check before using it.
  return text ? getAllPredicatesOfWithInLevels(kNameTest, text.get(), levels) : nullptr;
}

ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOfNameString(const char* name) const {
  return getAllPredicatesOfNameStringInLevels(name, kUnlimited);
}

// The criteria on objects: name, type, form and form name.

#define TQ_CRITERION(Criterion, test)                                                            \
  bool GenericPredicate::hasPredicateOf##Criterion##InLevels(const ns::Object* argument,         \
                                                             std::int32_t levels) const {        \
    return getFirstPredicateOfWithInLevels(test, mutableArgument(argument), levels);             \
  }                                                                                              \
  bool GenericPredicate::hasPredicateOf##Criterion(const ns::Object* argument) const {           \
    return hasPredicateOf##Criterion##InLevels(argument, kUnlimited);                            \
  }                                                                                              \
  GenericPredicate* GenericPredicate::getFirstPredicateOf##Criterion##InLevels(                  \
      const ns::Object* argument, std::int32_t levels) const {                                   \
    return getFirstPredicateOfWithInLevels(test, mutableArgument(argument), levels);             \
  }                                                                                              \
  GenericPredicate* GenericPredicate::getFirstPredicateOf##Criterion(const ns::Object* argument) \
      const {                                                                                    \
    return getFirstPredicateOf##Criterion##InLevels(argument, kUnlimited);                       \
  }                                                                                              \
  ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOf##Criterion##InLevels(                  \
      const ns::Object* argument, std::int32_t levels) const {                                   \
    return getAllPredicatesOfWithInLevels(test, mutableArgument(argument), levels);              \
  }                                                                                              \
  ns::Ref<ns::Array> GenericPredicate::getAllPredicatesOf##Criterion(const ns::Object* argument) \
      const {                                                                                    \
    return getAllPredicatesOf##Criterion##InLevels(argument, kUnlimited);                        \
  }

// Each use defines six methods: has, getFirst and getAll, each with and without a level limit. A
// null argument is passed on unchanged to the core search.
TQ_CRITERION(Name, kNameTest)
TQ_CRITERION(Type, kTypeTest)
TQ_CRITERION(Form, kFormTest)
TQ_CRITERION(FormName, kFormNameTest)

#undef TQ_CRITERION
