/*
 * Keeps the layouts' loader functions by bundle and name, and runs them on request. A load wraps
 * the name table in a NibLoading, makes it the current one for the thread so that checkAction can
 * name the layout in its log, and calls the loader. The top-level objects the loader has added
 * then pass to the caller's array or are kept for the owner.
 */
#include "Platform/AppKit/NibRegistry.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {
namespace {

struct Bundle {
  std::string name;
  NibRegistry::BundleKind kind;
  std::unordered_map<std::string, NibRegistry::Loader> nibs;
};

// Top-level objects held for an owner that may keep its outlets unretained.
struct Kept {
  Weak<Object> owner;
  std::vector<Ref<Object>> objects;
};

struct Registry {
  std::vector<Bundle> bundles;
  std::vector<Kept> kept;

  Bundle* find(std::string_view name) {
    auto it = std::find_if(bundles.begin(), bundles.end(),
                           [&](const Bundle& b) { return b.name == name; });
    return it == bundles.end() ? nullptr : &*it;
  }
  // Lets go of what was kept for owners that have gone.
  void dropKeptOfGoneOwners() {
    std::erase_if(kept, [](const Kept& k) { return !k.owner; });
  }
};

Registry& registry() {
  // Lives for the whole run: kept objects may be widgets that must not be
  // destroyed after the application object during static destruction.
  static Registry* r = new Registry;
  return *r;
}

// The layout being loaded (the innermost, when a layout loads another).
thread_local const NibLoading* loadingNow = nullptr;

// "Progress.nib" gives "Progress", while a bare ".nib" stays whole, so no name is cut down to
// nothing.
std::string_view layoutName(std::string_view name) {
  constexpr std::string_view extension = ".nib";
  if (name.size() > extension.size() && name.ends_with(extension))
    name.remove_suffix(extension.size());
  return name;
}

}  // namespace

void NibLoading::addTopLevelObject(Object* object) {
  if (object) topLevel_.emplace_back(object);
}

bool NibLoading::connect(Object* target, std::string_view outlet, Object* value) const {
  if (!target || outlet.empty()) return false;
  std::string selector = "set" + std::string(outlet) + ":";
  // Index 3 is the outlet's first letter, just after "set": "property" gives "setProperty:". The
  // cast to unsigned char is needed because toupper is undefined for negative values.
  selector[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(selector[3])));
  return sendAction(target, selector, value);
}

bool checkAction(const Object* target, std::string_view selector) {
  if (!target || target->respondsTo(selector)) return true;
  log::error((loadingNow ? "layout " + loadingNow->name() + ": " : std::string()) +
             target->className() + " does not answer " + std::string(selector));
  return false;
}

// The selector comes back even when the check fails; the failure is only logged.
std::string checkedAction(const Object* target, std::string_view selector) {
  checkAction(target, selector);
  return std::string(selector);
}

void NibRegistry::registerNib(std::string bundle, BundleKind kind, std::string_view name,
                              Loader loader) {
  Registry& r = registry();
  Bundle* b = r.find(bundle);
  // A known bundle keeps the kind of its first registration. Adding a bundle can move the others
  // in the vector, so Bundle pointers must not be held across a registration.
  if (!b) b = &r.bundles.emplace_back(Bundle{std::move(bundle), kind, {}});
  b->nibs[std::string(layoutName(name))] = std::move(loader);
}

std::vector<std::string> NibRegistry::bundlesOfKind(BundleKind kind) {
  std::vector<std::string> names;
  for (const Bundle& b : registry().bundles)
    if (b.kind == kind) names.push_back(b.name);
  return names;
}

bool NibRegistry::bundleHoldsNib(std::string_view bundle, std::string_view name) {
  const Bundle* b = registry().find(bundle);
  return b && b->nibs.contains(std::string(layoutName(name)));
}

std::vector<std::string> NibRegistry::nibsOfBundle(std::string_view bundle) {
  std::vector<std::string> names;
  if (const Bundle* b = registry().find(bundle))
    for (const auto& [name, loader] : b->nibs) names.push_back(name);
  // The map has no order of its own.
  std::sort(names.begin(), names.end());
  return names;
}

bool NibRegistry::loadNibFromBundle(std::string_view bundle, std::string_view name,
                                    const Dictionary& nameTable) {
  Registry& r = registry();
  const Bundle* b = r.find(bundle);
  if (!b) return false;
  auto it = b->nibs.find(std::string(layoutName(name)));
  if (it == b->nibs.end()) return false;
  // A copy, so that a layout that registers layouts cannot pull it away.
  const Loader load = it->second;

  NibLoading loading(it->first, nameTable);
  // The outer layout comes back on every way out, exceptions included, so that after a nested load
  // the log names the right layout again.
  const NibLoading* outer = std::exchange(loadingNow, &loading);
  const auto restore = scopeExit([outer] { loadingNow = outer; });
  // The loader may register layouts, so neither b nor it may be used after this call.
  const bool loaded = load(loading);

  r.dropKeptOfGoneOwners();
  auto* collector = as<Array>(nameTable.objectForKey("NSTopLevelObjects"));
  // An array that is not mutable counts as none. With neither a collector nor an owner, the
  // objects are released with loading unless something else holds them. This step does not depend
  // on loaded, so a load that answers false still hands its objects over.
  if (collector && collector->isMutable()) {
    for (const auto& o : loading.topLevelObjects()) collector->addObject(o.get());
  } else if (Object* owner = loading.owner(); owner && !loading.topLevelObjects().empty()) {
    r.kept.push_back({Weak<Object>(owner), loading.topLevelObjects()});
  }
  return loaded;
}

}  // namespace ns
