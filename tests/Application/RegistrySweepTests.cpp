// Sweeps every class that the build's libraries register: each operation,
// instance or class, refuses a call with one argument too many or too few,
// naming its selector and the count it takes; every instance answers its
// class's key lists and reads each key in them; and the operations other
// parts and scripts send by name are bound under those names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/KeyValueCoding.h"

using namespace ns;

namespace {

// Brings the classes of the built libraries into the registry, which the tests then walk or look
// up by name. It returns void because ASSERT_NE leaves its function with a plain return, so a
// library that fails to load ends this loop but not the test that called it.
void loadEveryLibraryOfTheBuild() {
  // TQ_STAGE_DIR has to be set before the tests run, since a path cannot be built from the null
  // that getenv gives for an unset variable.
  const std::filesystem::path lib = std::filesystem::path(std::getenv("TQ_STAGE_DIR")) / "lib";
  for (const auto& entry : std::filesystem::directory_iterator(lib)) {
    if (entry.path().extension() != ".so") continue;
    // RTLD_NOW resolves functions at load, so a missing one fails here with dlerror's text and not
    // later in the middle of a sweep. RTLD_GLOBAL offers the symbols to libraries loaded
    // afterwards. The handle is never closed, so the library stays loaded while the tests use its
    // classes.
    ASSERT_NE(dlopen(entry.path().c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
  }
}

// Builds the exact reason a refusal must carry, with the singular for one: "setWeight:" given 2
// arguments yields "setWeight: takes 1 argument, not 2".
std::string refusal(const std::string& selector, std::size_t arity, std::size_t given) {
  return selector + " takes " + std::to_string(arity) +
         (arity == 1 ? " argument, not " : " arguments, not ") + std::to_string(given);
}

// Takes the arity from the colons in the selector and makes the call with one argument more and
// one fewer. "browser:selectCellWithString:inColumn:" has three colons, so it is tried with 4 and
// with 2.
template <class Call>
void expectRefused(const std::string& where, const std::string& selector, Call call) {
  const auto arity = static_cast<std::size_t>(std::ranges::count(selector, ':'));
  std::vector<std::size_t> wrong{arity + 1};
  // An operation without arguments has no smaller count to try, and the unsigned subtraction would
  // wrap to a huge vector size.
  if (arity > 0) wrong.push_back(arity - 1);
  for (std::size_t n : wrong) {
    // The arguments are null references, enough for a call that must be refused on their count
    // alone.
    std::vector<Ref<Object>> args(n);
    try {
      call(Args(args.data(), args.size()));
      ADD_FAILURE() << where << " " << selector << " ran with " << n << " arguments";
    } catch (const Exception& e) {
      EXPECT_EQ(e.name(), InvalidArgumentException) << where;
      EXPECT_EQ(e.reason(), refusal(selector, arity, n)) << where;
    }
  }
}

}  // namespace

TEST(RegistrySweep, EveryOperationRefusesTooManyAndTooFewArguments) {
  loadEveryLibraryOfTheBuild();
  // Only the count is looked at before refusing, so any receiver will do.
  Ref<Object> receiver = make<Object>();
  std::size_t classes = 0, operations = 0;
  Class::forEach([&](Class& c) {
    ++classes;
    c.forEachOperation([&](const std::string& selector, const Class::Operation& op) {
      ++operations;
      // The operation is called directly on the plain root object, not on an instance of c, so no
      // class has to be instantiated for this sweep.
      expectRefused("-[" + c.name() + "]", selector, [&](Args a) { op(*receiver, a); });
    });
    c.forEachClassOperation([&](const std::string& selector, const Class::ClassOperation& op) {
      ++operations;
      expectRefused("+[" + c.name() + "]", selector, [&](Args a) { op(c, a); });
    });
  });
  // The sweep saw the libraries' classes, not only the root ones.
  EXPECT_NE(Class::named("GenericPredicate"), nullptr);
  EXPECT_NE(Class::named("Distributor"), nullptr);
  // Guards against a sweep that passes because it visited next to nothing.
  EXPECT_GT(operations, classes);
}

namespace {

constexpr const char* kKeyLists[] = {"attributeKeys", "toOneRelationshipKeys",
                                     "toManyRelationshipKeys"};

// Whether the class gives key lists of its own, as instance or class
// operations, beside the root's none.
bool declaresKeyLists(const Class& c) {
  // An instance operation counts as the class's own when its lookup gives a different pointer from
  // the root's.
  const Class& root = Object::staticClass();
  return std::ranges::any_of(kKeyLists, [&](const char* list) {
    return c.respondsToClassOperation(list) || c.findOperation(list) != root.findOperation(list);
  });
}

// Asks the instance for one list and copies its keys out. A result that is not an Array gives an
// empty vector; within an Array, each entry has to be a String.
std::vector<std::string> keysOf(Object& o, const char* list) {
  std::vector<std::string> keys;
  if (Ref<Array> a = as<Array>(o.perform(list)))
    for (const auto& key : *a) keys.push_back(as<String>(key.get())->str());
  return keys;
}

}  // namespace

TEST(RegistrySweep, EveryInstanceAnswersItsClassesKeyListsAndReadsEveryKeyInThem) {
  loadEveryLibraryOfTheBuild();
  std::vector<std::string> read;
  Class::forEach([&](Class& c) {
    // Returning from the lambda moves on to the next class. The last condition passes over a class
    // whose name the registry resolves to a different one.
    if (!c.canInstantiate() || !declaresKeyLists(c) || Class::named(c.name()) != &c) return;
    Ref<Object> o = c.instantiate();
    for (const char* list : kKeyLists) {
      const std::vector<std::string> keys = keysOf(*o, list);
      if (c.respondsToClassOperation(list)) {
        // Only the number of keys is compared with the class's answer, not their names. A missing
        // array counts as 0, to match the empty vector from keysOf.
        Ref<Array> ofClass = as<Array>(c.performClassOperation(list));
        EXPECT_EQ(keys.size(), ofClass ? ofClass->count() : 0u) << c.name() << " " << list;
      }
      for (const std::string& key : keys) {
        // Caught per key, so that one unreadable key is reported and the remaining ones are still
        // read.
        try {
          valueForKey(*o, key);
        } catch (const Exception& e) {
          ADD_FAILURE() << c.name() << " " << key << ": " << e.reason();
        }
      }
    }
    read.push_back(c.name());
  });
  // The filter above skips classes silently, so these names show that the sweep did reach classes
  // known to declare keys.
  for (const char* name : {"NibDrivenOmbretteDriver", "OmbretteDriver", "OmbretteObject",
                           "Distributor", "PrediBaseDocument", "Weight"})
    EXPECT_NE(std::ranges::find(read, name), read.end()) << name << " was not read";
}

// The operations each area names, bound by those names.
TEST(RegistrySweep, NamedOperationsAreBoundByTheirNames) {
  // Loaded in each test, so that any of them can run alone; opening a library that is already
  // loaded only adds to its reference count.
  loadEveryLibraryOfTheBuild();
  struct Names {
    const char* cls;
    std::vector<const char*> instance;
    std::vector<const char*> ofClass;
  };
  // A selector such as "ombretteSpace" may stand in both lists, because instance and class
  // operations are looked up separately. An empty list checks nothing.
  const Names table[] = {
      {"FormManager",
       {"browser:selectCellWithString:inColumn:", "setSelectedCell:", "selectedCell",
        "setFilename:"},
       {}},
      {"PredicateManager",
       {"windowDidBecomeMain:", "windowDidBecomeKey:", "selectedCell",
        "setNewSelectedCell:", "setSelectedCell:", "windowTitleForDocumentDisplayName:"},
       {}},
      {"PredicateFinder", {"searchForPredicatesWithName:inLevels:", "searchForPredicates"}, {}},
      {"NibDrivenOmbretteDriver",
       {"attributeKeys", "toOneRelationshipKeys", "ombretteObjectClass", "nibFileName",
        "ombretteName"},
       {"attributeKeys", "toOneRelationshipKeys", "nibFileName", "ombretteName",
        "initializeBundle:withDistributor:display:"}},
      {"OmbretteDriver",
       {"resizeTabView:withContentSize:", "loadNibSection:", "ombretteObjectClass",
        "ombretteVersion", "ombretteSpace"},
       {"ombretteObjectClass", "ombretteVersion", "ombretteSpace"}},
      {"OmbretteObject",
       {"ombretteSpace",
        "toOneRelationshipKeys",
        "initWithExtendedOmbretteDriver:",
        "setFormsWithFormManager:",
        "extendedOmbretteDriver",
        "setExtendedOmbretteDriver:",
        "setInitialOmbretteData",
        "listForm",
        "valueForm",
        "ombretteData",
        "setOmbretteData:",
        "foundPredicates",
        "setFoundPredicates:",
        "lastFoundPredicates",
        "setLastFoundPredicates:",
        "weight",
        "setWeight:",
        "readCustomData",
        "writeCustomData",
        "newWeight",
        "newWeightWithName:",
        "getWeightFromPrediBase",
        "setWeightToPrediBase",
        "readWeightParameters",
        "writeWeightParameters"},
       {"ombretteName", "ombretteVersion", "ombretteSpace", "toOneRelationshipKeys"}},
      {"VudeDocument",
       {"ombretteLoadScripts",
        "performPostLoadActions:", "scheduleTimerWithEnumerator:", "timedPerformPostLoadActions:"},
       {}},
  };
  for (const Names& names : table) {
    Class* c = Class::named(names.cls);
    // Fatal because c is dereferenced below, so an unknown class ends the test, while a missing
    // selector is reported and the loop goes on.
    ASSERT_NE(c, nullptr) << names.cls;
    for (const char* selector : names.instance)
      EXPECT_NE(c->findOperation(selector), nullptr) << "-[" << names.cls << " " << selector << "]";
    for (const char* selector : names.ofClass)
      EXPECT_TRUE(c->respondsToClassOperation(selector))
          << "+[" << names.cls << " " << selector << "]";
  }
}
