// Sweeps every class that the build's libraries register: each operation,
// instance or class, refuses a call with one argument too many or too few,
// naming its selector and the count it takes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

void loadEveryLibraryOfTheBuild() {
  const std::filesystem::path lib = std::filesystem::path(std::getenv("TQ_STAGE_DIR")) / "lib";
  for (const auto& entry : std::filesystem::directory_iterator(lib)) {
    if (entry.path().extension() != ".so") continue;
    ASSERT_NE(dlopen(entry.path().c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
  }
}

std::string refusal(const std::string& selector, std::size_t arity, std::size_t given) {
  return selector + " takes " + std::to_string(arity) +
         (arity == 1 ? " argument, not " : " arguments, not ") + std::to_string(given);
}

template <class Call>
void expectRefused(const std::string& where, const std::string& selector, Call call) {
  const auto arity = static_cast<std::size_t>(std::ranges::count(selector, ':'));
  std::vector<std::size_t> wrong{arity + 1};
  if (arity > 0) wrong.push_back(arity - 1);
  for (std::size_t n : wrong) {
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
  EXPECT_GT(operations, classes);
}
