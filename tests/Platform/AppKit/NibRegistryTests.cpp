/*
 * Registers layouts under bundle names made up for these tests and checks how they are listed,
 * loaded, connected and replaced. A layout is a builder function: loading runs it with a
 * NibLoading that hands it the owner found under NSOwner in the caller's table, and a builder that
 * returns false makes the load fail. The shared builder creates one top-level object and connects
 * it to the owner's outlet. Holder keeps that outlet weakly, so the tests can tell who is keeping
 * the object alive.
 */
#include <gtest/gtest.h>

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"

using namespace ns;

namespace {

// An owner that keeps its outlet unretained, as layout owners may.
class Holder : public Object {
  NS_CLASS(Holder)
 public:
  Object* outlet() const { return outlet_.get(); }
  void setOutlet(Object* o) { outlet_ = o; }

 private:
  // Does not hold the object: it reads as null once the last strong reference elsewhere is
  // dropped, which the lifetime tests below rely on.
  Weak<Object> outlet_;
};

}  // namespace

// Connecting the outlet named "outlet" goes through this setter, so an owner without the operation
// cannot be connected.
NS_REGISTER_CLASS_WITH(Holder, Object, 0,
                       [](Class& c) { NS_OPERATION(c, "setOutlet:", &Holder::setOutlet); })

namespace {

using Kind = NibRegistry::BundleKind;

// The local reference ends with the function, so addTopLevelObject is what keeps the panel alive.
// Returning the result of connect makes the load fail for an owner that has no such outlet.
bool makePanel(NibLoading& nib) {
  auto panel = make<Object>();
  nib.addTopLevelObject(panel.get());
  return nib.connect(nib.owner(), "outlet", panel.get());
}

// Registered here with the extension and in the next entry without it, so that lookups can be
// tried both ways round.
NS_REGISTER_NIB("RegistryTestFramework", Kind::Framework, "Panel.nib", makePanel)
NS_REGISTER_NIB("RegistryTestPlugIn", Kind::PlugIn, "Panel", makePanel)
NS_REGISTER_NIB("RegistryTestPlugIn", Kind::PlugIn, "Broken", [](NibLoading&) { return false; })

Ref<Dictionary> tableWithOwner(Object* owner) {
  auto table = Dictionary::mutableDictionary();
  table->setObjectForKey(owner, "NSOwner");
  return table;
}

TEST(NibRegistry, KnowsItsBundlesByKindAndTheirLayoutsWithOrWithoutExtension) {
  const auto frameworks = NibRegistry::bundlesOfKind(Kind::Framework);
  // Searched for rather than compared with a whole list, since other code in the same program may
  // register bundles too.
  EXPECT_NE(std::find(frameworks.begin(), frameworks.end(), "RegistryTestFramework"),
            frameworks.end());
  EXPECT_EQ(std::find(frameworks.begin(), frameworks.end(), "RegistryTestPlugIn"),
            frameworks.end());
  EXPECT_TRUE(NibRegistry::bundleHoldsNib("RegistryTestFramework", "Panel"));
  EXPECT_TRUE(NibRegistry::bundleHoldsNib("RegistryTestPlugIn", "Panel.nib"));
  EXPECT_FALSE(NibRegistry::bundleHoldsNib("RegistryTestFramework", "Broken"));
  EXPECT_FALSE(NibRegistry::bundleHoldsNib("NoSuchBundle", "Panel"));
  // With the extension taken off nothing is left of the name, and an empty name matches no layout.
  EXPECT_FALSE(NibRegistry::bundleHoldsNib("RegistryTestFramework", ".nib"));
  // The order is by name, not by registration: Panel was registered before Broken.
  EXPECT_EQ(NibRegistry::nibsOfBundle("RegistryTestPlugIn"),
            (std::vector<std::string>{"Broken", "Panel"}));
  EXPECT_TRUE(NibRegistry::nibsOfBundle("NoSuchBundle").empty());
}

TEST(NibRegistry, LoadingConnectsTheOwnerAndKeepsTheLayoutAliveWhileTheOwnerLives) {
  Weak<Object> panel;
  {
    auto owner = make<Holder>();
    ASSERT_TRUE(NibRegistry::loadNibFromBundle("RegistryTestFramework", "Panel.nib",
                                               *tableWithOwner(owner)));
    // Neither the builder nor the owner holds the panel strongly, so its being alive here shows
    // that the registry keeps it on the owner's behalf.
    panel = owner->outlet();
    EXPECT_TRUE(panel);
  }
  // What was kept for a gone owner is let go at the next load.
  auto other = make<Holder>();
  NibRegistry::loadNibFromBundle("RegistryTestPlugIn", "Panel", *tableWithOwner(other));
  EXPECT_FALSE(panel);
  EXPECT_TRUE(other->outlet());
}

TEST(NibRegistry, TopLevelObjectsGoToTheCallersArrayWhenItAsksForThem) {
  auto owner = make<Holder>();
  auto table = tableWithOwner(owner);
  auto topLevel = Array::mutableArray();
  // An array under this key takes over the top-level objects: the caller owns them and the
  // registry keeps no reference of its own, as emptying the array shows.
  table->setObjectForKey(topLevel.get(), "NSTopLevelObjects");
  ASSERT_TRUE(NibRegistry::loadNibFromBundle("RegistryTestFramework", "Panel", *table));
  ASSERT_EQ(topLevel->count(), 1u);
  EXPECT_EQ(topLevel->objectAt(0), owner->outlet());
  topLevel->removeAllObjects();
  EXPECT_EQ(owner->outlet(), nullptr);  // nobody else held it
}

TEST(NibRegistry, RefusesWhatItCannotLoad) {
  auto owner = make<Holder>();
  auto table = tableWithOwner(owner);
  // Three separate reasons to refuse: a builder that returns false, a layout the bundle does not
  // have, and a bundle that is not registered.
  EXPECT_FALSE(NibRegistry::loadNibFromBundle("RegistryTestPlugIn", "Broken", *table));
  EXPECT_FALSE(NibRegistry::loadNibFromBundle("RegistryTestPlugIn", "Missing", *table));
  EXPECT_FALSE(NibRegistry::loadNibFromBundle("NoSuchBundle", "Panel", *table));
  // An owner without the outlet cannot be connected.
  auto plain = make<Object>();
  EXPECT_FALSE(
      NibRegistry::loadNibFromBundle("RegistryTestFramework", "Panel", *tableWithOwner(plain)));
  NibLoading nib("Panel", *table);
  EXPECT_FALSE(nib.connect(nullptr, "outlet", plain));
  EXPECT_FALSE(nib.connect(owner, "", plain));
}

TEST(NibRegistry, ALaterRegistrationReplacesTheLayout) {
  // This first builder fails, so the load below can succeed only if the second registration took
  // its place. It also shows that "Swap" and "Swap.nib" name one layout.
  NibRegistry::registerNib("RegistryTestReplaced", Kind::Framework, "Swap",
                           [](NibLoading&) { return false; });
  NibRegistry::registerNib("RegistryTestReplaced", Kind::Framework, "Swap.nib", makePanel);
  auto owner = make<Holder>();
  EXPECT_TRUE(
      NibRegistry::loadNibFromBundle("RegistryTestReplaced", "Swap", *tableWithOwner(owner)));
  EXPECT_TRUE(owner->outlet());
}

// A control as layouts bind them.
struct Control {
  Object* target = nullptr;
  std::string action;
  void setTarget(Object* t) { target = t; }
  void setAction(std::string a) { action = std::move(a); }
};

TEST(NibRegistry, ABindingWhoseTargetDoesNotAnswerItsActionIsLoggedWithTheLayout) {
  std::vector<std::string> logged;
  // Collects the log lines for as long as it is in scope, so the test can compare them exactly.
  log::ScopedSink sink([&](log::Level, std::string_view line) { logged.emplace_back(line); });
  Control answered, misspelt, toTheResponderChain;
  NibRegistry::registerNib("RegistryTestBindings", Kind::Framework, "Controls",
                           [&](NibLoading& nib) {
                             bindAction(answered, nib.owner(), "setOutlet:");
                             bindAction(misspelt, nib.owner(), "setOutlat:");
                             // A null target leaves the receiver to be found later, so there is
                             // nothing to check yet and no line is logged.
                             bindAction(toTheResponderChain, nullptr, "anything:");
                             return true;
                           });
  auto owner = make<Holder>();
  EXPECT_TRUE(
      NibRegistry::loadNibFromBundle("RegistryTestBindings", "Controls", *tableWithOwner(owner)));
  // One line for three bindings: only the misspelt action is reported, with the layout's name in
  // front.
  EXPECT_EQ(logged, std::vector<std::string>{"layout Controls: Holder does not answer setOutlat:"});
  // The binding is made all the same: the log says what is wrong with it.
  EXPECT_EQ(misspelt.target, owner.get());
  EXPECT_EQ(misspelt.action, "setOutlat:");
  EXPECT_EQ(answered.action, "setOutlet:");

  // Outside a layout the line names no layout.
  logged.clear();
  EXPECT_TRUE(checkAction(owner.get(), "setOutlet:"));
  EXPECT_FALSE(checkAction(owner.get(), "nothing:"));
  EXPECT_EQ(logged, std::vector<std::string>{"Holder does not answer nothing:"});
}

}  // namespace
