/*
 * Signs plug-in drivers in and out of a shared tool dictionary and loads the bundles that bring
 * them. A load starts from the open panel, a path or a built-in name, passes the check in trusts,
 * and goes through a registered loader operation or the default one to loadOmbretteBundle, which
 * hands control to the bundle's principal class and then looks for new keys in the dictionary.
 * Containers take the same road once for each plug-in they hold. Failures do not travel as return
 * values: they collect in loadFailure_ and refused_, which the reporting callers clear before a
 * load and read after it. Directories, inspectors and the like are answered by the application's
 * global coordinator.
 */
#include "Frameworks/Ombrino/AbstractDistributor.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "Frameworks/Ombrino/OmbretteDriverProtocol.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;

NS_REGISTER_ABSTRACT_CLASS(AbstractDistributor, ns::Object, 0, [](ns::Class& c) {
  for (const char* p :
       {"OmbrinoArchivers", "ResourceDirectories", "DistributorAppKit", "OmbretteActivation",
        "AddingTools", "OmbretteLogin", "OmbretteLoading", "Distributor"})
    c.addProtocol(p);
  // The selector strings of the loading operations must match those in loaderMethods:
  // loadOmbretteByFilename takes a name from a bundle, checks it with respondsTo and calls it
  // through perform.
  NS_OPERATION(c, "defaultLoadBundle:", &AbstractDistributor::defaultLoadBundle);
  NS_OPERATION(c, "loadBundleContainer:", &AbstractDistributor::loadBundleContainer);
  NS_OPERATION(c, "loadOmbretteBundle:", &AbstractDistributor::loadOmbretteBundle);
  NS_OPERATION(c, "loadOmbrette:", &AbstractDistributor::loadOmbrette);
  NS_OPERATION(c, "loadOmbretteByFilename:", &AbstractDistributor::loadOmbretteByFilename);
  NS_OPERATION(c, "signInOmbrette:", &AbstractDistributor::signInOmbrette);
  NS_OPERATION(c, "signOutOmbrette:", &AbstractDistributor::signOutOmbrette);
  NS_OPERATION(c, "ombretteIsLoaded:", &AbstractDistributor::ombretteIsLoaded);
  NS_OPERATION(c, "toolForKey:", &AbstractDistributor::toolForKey);
  NS_OPERATION(c, "ombretteList", &AbstractDistributor::ombretteList);
  NS_OPERATION(c, "prediBase", &AbstractDistributor::prediBase);
  NS_OPERATION(c, "setPrediBase:", &AbstractDistributor::setPrediBase);
  NS_OPERATION(c, "activeOmbrette", &AbstractDistributor::activeOmbrette);
  NS_OPERATION(c, "setActiveOmbrette:", &AbstractDistributor::setActiveOmbrette);
  NS_OPERATION(c, "globalInspector", &AbstractDistributor::globalInspector);
  NS_OPERATION(c, "weightDirectory", &AbstractDistributor::weightDirectory);
  NS_OPERATION(c, "stemmaDirectory", &AbstractDistributor::stemmaDirectory);
  NS_OPERATION(c, "ombretteDirectory", &AbstractDistributor::ombretteDirectory);
  NS_OPERATION(c, "operatorDirectory", &AbstractDistributor::operatorDirectory);
})

namespace {

// The failure of a load refused for trust; the refusal says why.
constexpr const char* notTrusted = "others could change its code";

// Built on first use, so a registration made during another file's static initialisation finds the
// set ready, and never deleted, so it stays valid during exit. The transparent comparator lets a
// string_view be looked up without making a string.
std::set<std::string, std::less<>>& loaderMethods() {
  static auto* methods = new std::set<std::string, std::less<>>{
      "defaultLoadBundle:", "loadBundleContainer:", "loadOmbretteBundle:"};
  return *methods;
}

ns::MenuItem* toolMenuItemOf(Object* tool) {
  if (!tool || !tool->respondsTo("toolMenuItem")) return nullptr;
  Ref<Object> item = tool->perform("toolMenuItem");
  // The tool keeps its item; a borrowed pointer is enough here.
  return ns::as<ns::MenuItem>(item.get());
}

// Copies the key texts because the dictionary is changed in place by a load; the copy is what the
// later state is compared with. Keys that are not strings are left out.
std::set<std::string> keysOf(ns::Dictionary* d) {
  std::set<std::string> keys;
  if (d)
    for (const auto& [k, v] : *d)
      if (auto* s = ns::as<ns::String>(k.get())) keys.insert(s->str());
  return keys;
}

// Compares keys only: a tool put under a key that was already there does not count as added. With
// {A_1} before and {A_1, B_1} now, the result holds B_1 alone.
Ref<ns::Dictionary> toolsAddedSince(ns::Dictionary* tools, const std::set<std::string>& before) {
  auto added = ns::Dictionary::mutableDictionary();
  if (tools)
    for (const auto& [k, v] : *tools)
      if (auto* s = ns::as<ns::String>(k.get()); s && !before.count(s->str()))
        added->setObjectForKey(v.get(), k.get());
  return added;
}

}  // namespace

// Without a delegate the answer is null, which callers must expect; a delegate of another class
// fails the assertion instead.
AbstractDistributor* AbstractDistributor::globalDistributorOfApplication() {
  Object* delegate = ns::Application::shared().delegate();
  if (!delegate) return nullptr;
  auto* d = dynamic_cast<AbstractDistributor*>(delegate);
  NS_PARAMETER_ASSERT(d != nullptr);
  return d;
}

DistributorProtocol* DistributorProtocol::ofApplication() {
  return AbstractDistributor::globalDistributorOfApplication();
}

std::vector<std::string> AbstractDistributor::loadOmbretteFileTypes() {
  auto types = ombretteFileTypes();
  for (auto& t : ombretteContainerFileTypes()) types.push_back(t);
  return types;
}

void AbstractDistributor::registerBundleLoaderMethod(std::string selector) {
  loaderMethods().insert(std::move(selector));
}

bool AbstractDistributor::isRegisteredBundleLoaderMethod(std::string_view selector) {
  return loaderMethods().count(selector) != 0;
}

// --- defaults ---------------------------------------------------------------

ns::Class* AbstractDistributor::archiverForType(const std::string&) {
  // The type is ignored here, so every type gets the same archiver class unless an override tells
  // them apart.
  return ns::Class::named("NSArchiver");
}

ns::Class* AbstractDistributor::unarchiverForType(const std::string&) {
  return ns::Class::named("NSUnarchiver");
}

// Forwarding never reaches this coordinator itself: Distributor overrides
// every one of these, and a global coordinator that does not answers nothing.
#define FORWARD_TO_GLOBAL(call, none)           \
  AbstractDistributor* g = globalDistributor(); \
  return g && g != this ? g->call : none

std::string AbstractDistributor::ombretteDirectory() { FORWARD_TO_GLOBAL(ombretteDirectory(), ""); }
std::string AbstractDistributor::operatorDirectory() { FORWARD_TO_GLOBAL(operatorDirectory(), ""); }
std::string AbstractDistributor::stemmaDirectory() { FORWARD_TO_GLOBAL(stemmaDirectory(), ""); }
std::string AbstractDistributor::weightDirectory() { FORWARD_TO_GLOBAL(weightDirectory(), ""); }
Object* AbstractDistributor::globalInspector() { FORWARD_TO_GLOBAL(globalInspector(), nullptr); }
Object* AbstractDistributor::predicateFinder() { FORWARD_TO_GLOBAL(predicateFinder(), nullptr); }
Object* AbstractDistributor::globalFormManager() {
  FORWARD_TO_GLOBAL(globalFormManager(), nullptr);
}
Object* AbstractDistributor::interpreter() { FORWARD_TO_GLOBAL(interpreter(), nullptr); }
Object* AbstractDistributor::prediBase() { FORWARD_TO_GLOBAL(prediBase(), nullptr); }
// Passing void() as the fallback gives both branches of the macro's conditional the type void, so
// its return statement is valid in a function without a result.
void AbstractDistributor::setPrediBase(Object* base) {
  FORWARD_TO_GLOBAL(setPrediBase(base), void());
}
void AbstractDistributor::setActiveOmbrette(Object* driver) {
  FORWARD_TO_GLOBAL(setActiveOmbrette(driver), void());
}
Object* AbstractDistributor::activeOmbrette() { FORWARD_TO_GLOBAL(activeOmbrette(), nullptr); }

#undef FORWARD_TO_GLOBAL

// --- tools ------------------------------------------------------------------

void AbstractDistributor::addToolMenuItem(ns::MenuItem* item) {
  ns::MenuItem* tools = toolsMenuItem();
  if (!item || !tools) return;
  // The submenu is made when the first tool item arrives and takes the title of its parent item.
  if (!tools->submenu()) tools->setSubmenu(ns::Menu::withTitle(tools->title()));
  tools->submenu()->addItem(item);
  tools->setEnabled(true);
}

void AbstractDistributor::removeToolMenuItem(ns::MenuItem* item) {
  ns::MenuItem* tools = toolsMenuItem();
  // Removing the last item leaves the submenu in place and the parent item enabled.
  if (!item || !tools || !tools->submenu()) return;
  tools->submenu()->removeItem(item);
}

// Serves adding, replacing and, with a null tool, plain removal. An occupied key is left alone
// unless replace is set. The menu follows the dictionary: the old tool's item goes before the new
// one's is added.
void AbstractDistributor::setToolForKeyReplaceOld(Object* tool, const std::string& key,
                                                  bool replace) {
  ns::Dictionary* tools = toolDictionary();
  if (!tools) return;
  // An owning reference, since the dictionary may hold the last one and the old tool must outlive
  // its removal.
  Ref<Object> old = tools->objectForKey(key);
  if (old && !replace) return;
  // Tool and old may be the same object; without this reference, removing the old entry could
  // destroy the tool about to be stored again.
  Ref<Object> keep(tool);
  if (ns::MenuItem* item = toolMenuItemOf(old)) removeToolMenuItem(item);
  if (old) tools->removeObjectForKey(ns::String::with(key));
  if (ns::MenuItem* item = toolMenuItemOf(tool)) addToolMenuItem(item);
  if (tool) tools->setObjectForKey(tool, key);
}

Object* AbstractDistributor::toolForKey(const std::string& key) {
  ns::Dictionary* tools = toolDictionary();
  return tools ? tools->objectForKey(key) : nullptr;
}

// --- sign-in ----------------------------------------------------------------

bool AbstractDistributor::ombretteIsLoaded(Object* driver) {
  // Asking is not free of effects: when the driver is not signed in, it is given the first free
  // numbered key, ready for sign-in. A driver with key "Plot", while Plot_1 is held by another,
  // gets Plot_2 and the answer false; once stored there, the first lookup finds it and answers
  // true.
  OmbretteDriverProtocol* d = asOmbretteDriver(driver);
  if (!d) return false;
  std::string key = d->ombretteKey();
  if (toolForKey(key) == driver) return true;
  for (int n = 1;; ++n) {
    std::string candidate = key + ombretteIndexSeparator() + std::to_string(n);
    // Without a tool dictionary each lookup gives null, so the loop ends at the first candidate.
    Object* held = toolForKey(candidate);
    if (!held) {
      d->setOmbretteKey(candidate);
      return false;
    }
    if (held == driver) return true;
  }
}

// Raises for an object that is no driver, and answers false for one already signed in. The call to
// ombretteIsLoaded has to come first, because it also sets the unused key under which the driver
// is then stored; replace therefore finds nothing to displace.
bool AbstractDistributor::signInOmbrette(Object* driver) {
  OmbretteDriverProtocol* d = asOmbretteDriver(driver);
  if (!d)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "signInOmbrette does not conform to <OmbretteDriver>");
  if (ombretteIsLoaded(driver)) return false;
  d->setPrediBase(prediBase());
  addOmbretteReplaceOld(driver, true);
  return true;
}

void AbstractDistributor::signOutOmbrette(Object* driver) {
  if (!ombretteIsLoaded(driver)) return;
  // The dictionary may own the last reference, and the driver is still used while its entry is
  // removed. Its prediBase is taken away before that.
  Ref<Object> keep(driver);
  asOmbretteDriver(driver)->setPrediBase(nullptr);
  removeOmbrette(driver);
}

void AbstractDistributor::addOmbretteReplaceOld(Object* driver, bool replace) {
  if (auto* d = asOmbretteDriver(driver))
    setToolForKeyReplaceOld(driver, d->ombretteKey(), replace);
}

void AbstractDistributor::removeOmbrette(Object* driver) {
  // The null tool with replace set turns the call into a removal: the menu item and the dictionary
  // entry go, and nothing is put in their place.
  if (auto* d = asOmbretteDriver(driver)) setToolForKeyReplaceOld(nullptr, d->ombretteKey(), true);
}

// The dictionary holds tools of other kinds too, so only values that are drivers are collected.
// The array is new at each call and may be changed by the caller.
Ref<ns::Array> AbstractDistributor::ombretteList() {
  auto list = ns::Array::mutableArray();
  if (ns::Dictionary* tools = toolDictionary())
    for (const auto& [k, v] : *tools)
      if (asOmbretteDriver(v.get())) list->addObject(v.get());
  return list;
}

// --- loading ----------------------------------------------------------------

void AbstractDistributor::failLoad(const std::string& reason) {
  ns::log::debug("Ombrette loading: " + reason);
  // Later reasons reach the debug log only. Whoever reports must clear loadFailure_ before each
  // load, or an earlier reason would hide the new one.
  if (loadFailure_.empty()) loadFailure_ = reason;
}

void AbstractDistributor::loadOmbrette(Object*) {
  ns::OpenPanelRequest request;
  request.title = "Load Ombrette";
  request.canChooseFiles = true;
  request.treatsPackagesAsDirectories = false;
  request.directory = ombretteDirectory();
  request.fileTypes = loadOmbretteFileTypes();
  const std::optional<std::string> path = ns::PanelService::current().runOpenPanel(request);
  // Empty when the panel was cancelled; nothing is loaded or reported then.
  if (!path) return;
  const Ref<ns::Bundle> chosen = ns::Bundle::bundleWithPath(*path);
  // Stores the path as the bundle itself gives it, because trusts compares it with other bundles'
  // own paths. If the choice is no bundle the string stays empty, which trusts takes as no choice
  // at all.
  chosenByUser_ = chosen ? chosen->bundlePath() : std::string();
  // The exemption lasts for this one load and is withdrawn on every way out, exceptions included.
  const auto forget = ns::scopeExit([this] { chosenByUser_.clear(); });
  loadOmbretteChosenByUser(*path);
}

bool AbstractDistributor::loadReporting(const std::vector<std::string>& paths) {
  // Refusals gather over the whole batch, while loadFailure_ starts afresh for each path. With one
  // path refused and another giving no driver, the alert shows two lines and the answer is false.
  refused_.clear();
  std::vector<std::string> lines;
  for (const std::string& path : paths) {
    loadFailure_.clear();
    try {
      loadOmbretteByFilename(path);
    } catch (const ns::Exception& e) {
      // A raised exception ends only its own path; the loop goes on with the next.
      failLoad(e.name() + ": " + e.reason());
    }
    // A refusal has a line of its own.
    if (!loadFailure_.empty() && loadFailure_ != notTrusted)
      lines.push_back("Could not load " + path + ": " + loadFailure_);
  }
  // Must be worked out before alertLoadFailures, which empties refused_ and takes over the lines.
  const bool loaded = lines.empty() && refused_.empty();
  alertLoadFailures(std::move(lines));
  return loaded;
}

void AbstractDistributor::alertLoadFailures(std::vector<std::string> lines) {
  for (const std::string& line : lines) ns::log::error(line);
  // Refusals were logged when they were made.
  lines.insert(lines.end(), refused_.begin(), refused_.end());
  refused_.clear();
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  ns::runAlertPanel("Load Ombrette", text, {"OK"});
}

bool AbstractDistributor::trusts(const ns::Bundle& bundle) {
  const std::string& path = bundle.bundlePath();
  // The added slash keeps the match to whole path components: a choice of /a/Plot.app covers
  // /a/Plot.app/Contents/X.ombrette but not /a/Plot.app2.
  if (!chosenByUser_.empty() && (path == chosenByUser_ || path.rfind(chosenByUser_ + "/", 0) == 0))
    return true;
  const std::string refusal = bundle.refusal();
  if (refusal.empty()) return true;
  ns::log::error(refusal);
  refused_.push_back(refusal);
  failLoad(notTrusted);
  return false;
}

void AbstractDistributor::loadOmbretteByFilename(const std::string& path) {
  Ref<ns::Bundle> bundle = ns::Bundle::bundleWithPath(path);
  if (!bundle) return failLoad("it is no bundle");
  if (!trusts(*bundle)) return;
  Object* loader = bundle->objectForInfoDictionaryKey("OmbretteBundleLoaderMethod");
  if (!loader) return defaultLoadBundle(bundle);
  auto* selector = ns::as<ns::String>(loader);
  // The name comes from the bundle's own dictionary, so it must be a string, be registered, and be
  // answered by this object before it is performed. This check follows trusts, so a refused bundle
  // never chooses an operation.
  if (!selector || !isRegisteredBundleLoaderMethod(selector->str()) || !respondsTo(selector->str()))
    return failLoad("its loader operation " + loader->description() +
                    " is not a loader operation of this program");
  perform(selector->str(), {Ref<Object>(bundle.get())});
}

void AbstractDistributor::defaultLoadBundle(ns::Bundle* bundle) {
  auto containers = ombretteContainerFileTypes();
  if (std::find(containers.begin(), containers.end(), bundle->pathExtension()) != containers.end())
    loadBundleContainer(bundle);
  else
    loadOmbretteBundle(bundle);
}

void AbstractDistributor::loadBundleContainer(ns::Bundle* bundle) {
  Ref<ns::Array> listed = ombrettesSpecifiedInInfoDictionaryOfBundle(bundle);
  // Null means the key is missing, and the resources alone decide. An empty list means the key is
  // there but led to no plug-in, which fails even if the resources hold some.
  if (listed && listed->count() == 0) return failLoad("the container names no plug-in it holds");
  auto paths = ns::Array::mutableArray();
  if (listed) paths->addObjectsFromArray(*listed);
  Ref<ns::Array> resources = ombrettesSpecifiedAsResourcesOfBundle(bundle);
  // Named plug-ins keep their order and come first. Listed A, B and resources B, C give A, B, C,
  // so B is loaded once.
  for (const auto& p : *resources)
    if (!paths->containsObject(p.get())) paths->addObject(p.get());
  if (paths->count() == 0) return failLoad("the container holds no plug-in");
  // An application is launched as a process of its own instead of being loaded into this one; if
  // that fails, its plug-ins are not tried.
  if (bundle->pathExtension() == "app") {
    if (!ns::Workspace::launchApplication(bundle->bundlePath()))
      return failLoad("the application could not be launched");
  } else if (!bundle->load()) {
    // The plug-ins inside may still load on their own.
    ns::log::debug("Container " + bundle->bundlePath() + ": " + bundle->loadError());
  }
  for (const auto& p : *paths)
    if (Ref<ns::Bundle> inner = ns::Bundle::bundleWithPath(ns::as<ns::String>(p.get())->str()))
      if (trusts(*inner)) loadOmbretteBundle(inner);
}

Ref<ns::Array> AbstractDistributor::ombrettesSpecifiedInInfoDictionaryOfBundle(ns::Bundle* bundle) {
  Object* named = bundle->objectForInfoDictionaryKey("OmbretteBundles");
  if (!named) return nullptr;
  auto list = ns::Array::mutableArray();
  auto addResource = [&](Object* name) {
    auto* text = ns::as<ns::String>(name);
    if (!text) return;
    std::string path = bundle->pathForResource(text->str(), "");
    if (path.empty()) return;
    auto p = ns::String::with(path);
    if (!list->containsObject(p)) list->addObject(p);
  };
  // The entry may be one name or an array of names. A value of another type gives an empty list,
  // not null, and the container then fails.
  if (ns::as<ns::String>(named))
    addResource(named);
  else if (auto* names = ns::as<ns::Array>(named))
    for (const auto& n : *names) addResource(n.get());
  return list;
}

Ref<ns::Array> AbstractDistributor::ombrettesSpecifiedAsResourcesOfBundle(ns::Bundle* bundle) {
  auto list = ns::Array::mutableArray();
  for (const auto& p : bundle->pathsForResourcesOfType("ombrette"))
    list->addObject(ns::String::with(p));
  return list;
}

Ref<ns::Bundle> AbstractDistributor::companionOf(const ns::Bundle& bundle) {
  std::string name = std::filesystem::path(bundle.bundlePath()).filename().string() + ".patch";
  // For /x/Plot.ombrette the candidates are /x/Plot.ombrette.patch, then Plot.ombrette.patch
  // inside the main bundle. Refusals are gathered in refused_, so they reach the same alert as the
  // plug-in's.
  return ns::Bundle::firstTrustedBundle(
      {bundle.bundlePath() + ".patch", ns::Bundle::mainBundle().bundlePath() + "/" + name},
      &refused_);
}

void AbstractDistributor::loadOmbretteBundle(ns::Bundle* bundle) {
  Ref<ns::Bundle> keep(bundle);
  ns::Dictionary* info = bundle->infoDictionary();
  // A bundle without code of its own may still give drivers (classes loaded
  // already, or code in its container): its load error counts only when
  // nothing usable comes of it.
  const std::string codeError = bundle->load() ? std::string() : bundle->loadError();
  auto fail = [&](const std::string& reason) {
    failLoad(codeError.empty() ? reason : reason + " (" + codeError + ")");
  };
  // The class itself is not used; the call is made for its effect, before the plug-in's own class
  // is looked up and initialised.
  if (Ref<ns::Bundle> companion = companionOf(*bundle)) companion->principalClass();
  if (!info) return fail("the bundle has no information dictionary");
  ns::Class* cls = nullptr;
  // A class named under this key wins over the bundle's principal class, and may be one that was
  // loaded from elsewhere.
  if (auto* name = ns::as<ns::String>(info->objectForKey("OmbretteBundlePrincipalClass")))
    cls = ns::Class::named(name->str());
  if (!cls) cls = bundle->principalClass();
  if (!cls || !cls->conformsToProtocol("OmbretteBundlePrincipalClass") ||
      !cls->respondsToClassOperation("initializeBundle:withDistributor:display:"))
    return fail("its principal class does not conform to <OmbretteBundlePrincipalClass>");
  const auto before = keysOf(toolDictionary());
  const Ref<Object> args[] = {Ref<Object>(bundle), Ref<Object>(this), ns::Number::withBool(true)};
  cls->performClassOperation("initializeBundle:withDistributor:display:", args);
  // Success is judged by the dictionary, not by the class operation's result: sign-in always
  // stores a new driver under an unused key, so a driver that signed in shows up as an added key.
  if (toolsAddedSince(toolDictionary(), before)->count() == 0) fail("no driver signed in");
}

Ref<ns::Dictionary> AbstractDistributor::newToolsFromLoadingFileName(const std::string& path) {
  auto before = keysOf(toolDictionary());
  loadOmbretteByFilename(path);
  return toolsAddedSince(toolDictionary(), before);
}

Ref<ns::Dictionary> AbstractDistributor::newToolsFromLoadingBuiltIn(const std::string& name) {
  // A file name only: the name comes from settings and must stay inside the folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return ns::Dictionary::mutableDictionary();
  // Only refusals of this load should appear in the alert. Other failures reach the debug log, and
  // the caller sees them as an empty dictionary.
  refused_.clear();
  Ref<ns::Dictionary> tools =
      newToolsFromLoadingFileName(ns::Bundle::mainBundle().builtInPlugInsPath() + "/" + name);
  alertLoadFailures({});
  return tools;
}
