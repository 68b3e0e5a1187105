#include <gtest/gtest.h>

#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/Unarchiver.h"

using namespace ns;

namespace {

// Counts its creations, so a test sees whether the unarchiver made one.
class AllowedClassesProbe : public Object {
  NS_CLASS(AllowedClassesProbe)
 public:
  static inline int made = 0;
  AllowedClassesProbe() { ++made; }
  Ref<Object> payload;
  void encodeWithCoder(Coder& c) const override { c.encodeObject(payload.get()); }
  Ref<Object> initWithCoder(Coder& c) override {
    payload = c.decodeObject();
    return Ref<Object>(this);
  }
};

// A subclass is not allowed by its superclass's entry.
class AllowedClassesProbeChild : public AllowedClassesProbe {
  NS_CLASS(AllowedClassesProbeChild)
};

}  // namespace

NS_REGISTER_CLASS(AllowedClassesProbe, Object, 0)
NS_REGISTER_CLASS(AllowedClassesProbeChild, AllowedClassesProbe, 0)

TEST(UnarchiverAllowedClasses, CreatesOnlyTheClassesNamed) {
  auto values = Array::with({String::with("a"), Number::withInt(3),
                             Dictionary::with({{String::with("k"), Data::with("xy")}})},
                            true);
  auto probe = make<AllowedClassesProbe>();
  probe->payload = values;
  const auto data = Archiver::archivedDataWithRootObject(probe.get());

  auto allowed = Unarchiver::valueClasses();
  allowed.push_back(&AllowedClassesProbe::staticClass());
  auto back = Unarchiver::unarchiveObjectWithData(*data, allowed);
  ASSERT_TRUE(as<AllowedClassesProbe>(back.get()));
  EXPECT_TRUE(values->isEqual(as<AllowedClassesProbe>(back.get())->payload.get()));

  // Values alone: the probe is refused before it is made.
  AllowedClassesProbe::made = 0;
  try {
    Unarchiver::unarchiveObjectWithData(*data, Unarchiver::valueClasses());
    FAIL() << "the probe class was created";
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), ArchiverArchiveInconsistency);
    EXPECT_NE(e.reason().find("AllowedClassesProbe is not allowed"), std::string::npos);
  }
  EXPECT_EQ(AllowedClassesProbe::made, 0);

  // A value nested inside an allowed object is checked too.
  probe->payload = make<AllowedClassesProbeChild>();
  const auto nested = Archiver::archivedDataWithRootObject(probe.get());
  EXPECT_THROW(Unarchiver::unarchiveObjectWithData(*nested, allowed), Exception);
  // Without a list every registered class is created.
  EXPECT_TRUE(as<AllowedClassesProbeChild>(
      as<AllowedClassesProbe>(Unarchiver::unarchiveObjectWithData(*nested).get())->payload.get()));
}
