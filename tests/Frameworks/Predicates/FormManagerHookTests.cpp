#include <gtest/gtest.h>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Binding.h"

namespace {

// Stands in for the application's reader, which this test program does not
// link: the hook finds it by name.
class ScoreFileReader : public ns::Object {
  NS_CLASS(ScoreFileReader)
 public:
  static inline int made = 0;
  static inline ns::Object* told = nullptr;
  ScoreFileReader() { ++made; }
  void setFormManager(ns::Object* manager) { told = manager; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(ScoreFileReader, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setFormManager:", &ScoreFileReader::setFormManager);
})

TEST(FormManagerHook, FirstCallAsksTheReaderOnceAndTheManagerIsNotOwned) {
  EXPECT_EQ(GenericPredicate::formManager(), nullptr);
  auto manager = ns::make<ns::Object>();
  GenericPredicate::setFormManager(manager);
  EXPECT_EQ(ScoreFileReader::made, 1);
  EXPECT_EQ(ScoreFileReader::told, manager.get());
  EXPECT_EQ(GenericPredicate::formManager(), manager.get());
  EXPECT_EQ(manager->retainCount(), 1u);

  auto other = ns::make<ns::Object>();
  GenericPredicate::setFormManager(other);
  EXPECT_EQ(ScoreFileReader::made, 1);
  EXPECT_EQ(GenericPredicate::formManager(), other.get());
  other = nullptr;
  EXPECT_EQ(GenericPredicate::formManager(), nullptr);
}
