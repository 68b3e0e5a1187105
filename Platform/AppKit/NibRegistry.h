#pragma once
// The registry of window layouts. Layout files are not shipped: each layout
// is code registered under its layout name by the library (the "bundle")
// that holds it, and loading it creates its objects and connects the
// owner's outlets.
//
// A layout registers itself when its library is loaded:
//
//   NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "Progress",
//                   [](ns::NibLoading& nib) {
//                     auto panel = ns::make<ProgressPanel>();
//                     nib.addTopLevelObject(panel.get());
//                     return nib.connect(nib.owner(), "property", panel.get());
//                   })
//
// Controls name their action as a selector string, which the compiler cannot
// check, so a layout binds every action through checkedAction or bindAction:
// a selector its target does not answer is logged with the layout's name when
// the layout loads, instead of making a control that silently does nothing.
//
// Layout names are kept without the ".nib" extension; every lookup accepts
// the name with or without it. A later registration of a name in the same
// bundle replaces the earlier one. Bundles keep the order in which their
// first layout was registered.
//
// No Qt here: layouts that make widgets live with their widgets.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"

namespace ns {

// What one load of a layout sees: the external name table ("NSOwner" -> the
// owner) and a keeper for the objects the layout creates at its top level.
class NibLoading {
 public:
  NibLoading(std::string_view name, const Dictionary& nameTable)
      : name_(name), nameTable_(nameTable) {}
  NibLoading(const NibLoading&) = delete;
  NibLoading& operator=(const NibLoading&) = delete;

  // The layout's name.
  const std::string& name() const { return name_; }
  const Dictionary& nameTable() const { return nameTable_; }
  // The table's "NSOwner", or null.
  Object* owner() const { return nameTable_.objectForKey("NSOwner"); }
  // Keeps a top-level object alive after loading: in the table's
  // "NSTopLevelObjects" mutable array when the caller passed one, else for as
  // long as the owner lives (owners may hold their outlets unretained).
  void addTopLevelObject(Object* object);
  // Sets the outlet of the target by sending "set<Outlet>:" with the value;
  // false when the target is null or has no such operation.
  bool connect(Object* target, std::string_view outlet, Object* value) const;

  const std::vector<Ref<Object>>& topLevelObjects() const { return topLevel_; }

 private:
  std::string name_;
  const Dictionary& nameTable_;
  std::vector<Ref<Object>> topLevel_;
};

class NibRegistry {
 public:
  enum class BundleKind { Framework, Application, PlugIn };
  // Creates the layout's objects and connects them; answers success.
  using Loader = std::function<bool(NibLoading&)>;

  static void registerNib(std::string bundle, BundleKind kind, std::string_view name,
                          Loader loader);

  // The bundles of a kind in registration order.
  static std::vector<std::string> bundlesOfKind(BundleKind kind);
  static bool bundleHoldsNib(std::string_view bundle, std::string_view name);
  // The names of the layouts the bundle holds, sorted.
  static std::vector<std::string> nibsOfBundle(std::string_view bundle);
  // Loads the layout from the bundle with the name table; false when the
  // bundle holds no such layout or its loading fails. Exceptions of the
  // layout's code reach the caller.
  static bool loadNibFromBundle(std::string_view bundle, std::string_view name,
                                const Dictionary& nameTable);
};

// Whether the target answers selector; when it does not, logs "layout L: C
// does not answer S" (C the target's class, L the layout being loaded, if
// any). A null target leaves the action to the responder chain and passes.
bool checkAction(const Object* target, std::string_view selector);
// The selector, checked by checkAction.
std::string checkedAction(const Object* target, std::string_view selector);

// Points a control (anything with setTarget and setAction) at the target's
// selector, checked.
template <class Control>
void bindAction(Control& control, Object* target, std::string_view selector) {
  control.setTarget(target);
  control.setAction(checkedAction(target, selector));
}

// Registers a layout when its library is loaded.
struct NibRegistrar {
  NibRegistrar(const char* bundle, NibRegistry::BundleKind kind, const char* name,
               NibRegistry::Loader loader) {
    NibRegistry::registerNib(bundle, kind, name, std::move(loader));
  }
};

}  // namespace ns

#define NS_NIB_CONCAT2(a, b) a##b
#define NS_NIB_CONCAT(a, b) NS_NIB_CONCAT2(a, b)
// The loader comes last so that commas inside it need no parentheses.
#define NS_REGISTER_NIB(Bundle, Kind, Name, ...)                                               \
  static const ::ns::NibRegistrar NS_NIB_CONCAT(nsNibRegistrar_, __LINE__){Bundle, Kind, Name, \
                                                                           (__VA_ARGS__)};
