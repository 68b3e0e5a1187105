/*
 * Keeps settings in three dictionaries and answers a lookup from the first that has the key. The
 * constructor fills the argument domain from "-Key value" pairs, then load fills the application
 * domain from the store file. Setters change the application domain alone and pass through
 * setObjectForKey, which rewrites the whole file by store. A failed write leaves the change in
 * memory and dirty_ set, for synchronize to try again. The process-wide instance lives in Shared,
 * with the arguments and folder it is made from.
 */
#include "Platform/Foundation/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListTextReader.h"

namespace ns {

NS_REGISTER_CLASS_FULL(UserDefaults, "NSUserDefaults", Object, 0, NS_FACTORY(UserDefaults),
                       NS_NO_SETUP)

namespace {

// The arguments and folder are read only when the shared defaults are made, so set them before
// first use or reset afterwards. argumentsSet tells an empty list that was set from none at all.
struct Shared {
  Ref<UserDefaults> defaults;
  std::vector<std::string> arguments;
  bool argumentsSet = false;
  std::string folder;
};

Shared& shared() {
  static Shared s;
  return s;
}

// Each argument in the file ends in a NUL, and the first is the program name: "prog", "-Size",
// "12" gives "-Size", "12". A file that cannot be opened gives an empty list.
std::vector<std::string> argumentsOfThisProcess() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> out;
  std::string arg;
  bool first = true;
  while (std::getline(in, arg, '\0')) {
    if (!first) out.push_back(arg);
    first = false;
  }
  return out;
}

// A "-Key value" argument's value: a property list when it reads as one.
Ref<Object> argumentValue(const std::string& text) {
  try {
    return PropertyListTextReader::read(text);
  } catch (const Exception&) {
    return String::with(text);
  }
}

// Creates each level in turn: "/home/a/.config" makes "/home", "/home/a", then the whole path.
// Errors are ignored, as existing folders give one too; a real failure shows when the file is
// written.
void makeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// Whether arguments[i] is the key of a "-Key value" pair.
bool startsPair(const std::vector<std::string>& arguments, std::size_t i) {
  const std::string& a = arguments[i];
  // The value is not examined, so "-Offset" "-5" is a pair. A last argument has no value and is
  // none, nor is "-" alone or "--x".
  return i + 1 < arguments.size() && a.size() >= 2 && a[0] == '-' && a[1] != '-';
}

// Other texts count by their leading integer: "2" is true, "0" and "NO" are false.
bool isTrueText(const std::string& s) {
  if (s == "YES" || s == "yes" || s == "true" || s == "TRUE" || s == "Y" || s == "y") return true;
  return std::strtoll(s.c_str(), nullptr, 10) != 0;
}

}  // namespace

// The pointer belongs to Shared; after a reset it is valid only if the caller holds a reference of
// its own.
UserDefaults* UserDefaults::standardUserDefaults() {
  Shared& s = shared();
  if (!s.defaults) {
    if (!s.argumentsSet) s.arguments = argumentsOfThisProcess();
    s.defaults = make<UserDefaults>(configurationFolder() + "/Defaults.plist", s.arguments);
  }
  return s.defaults.get();
}

void UserDefaults::resetStandardUserDefaults() { shared().defaults = nullptr; }

// Steps over pairs just as the constructor does, so the two agree: "a.txt", "-Size", "12", "-v"
// leaves "a.txt" and "-v".
std::vector<std::string> UserDefaults::argumentsOutsidePairs(
    const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (startsPair(arguments, i))
      ++i;
    else
      rest.push_back(arguments[i]);
  }
  return rest;
}

void UserDefaults::setProcessArguments(std::vector<std::string> arguments) {
  shared().arguments = std::move(arguments);
  shared().argumentsSet = true;
}

// A folder that was set wins, then an absolute XDG_CONFIG_HOME, then HOME, and last /tmp. A
// relative XDG_CONFIG_HOME is ignored.
std::string UserDefaults::configurationFolder() {
  if (!shared().folder.empty()) return shared().folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    return std::string(xdg) + "/Ombrino";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/Ombrino";
}

void UserDefaults::setConfigurationFolder(std::string folder) {
  shared().folder = std::move(folder);
}

UserDefaults::UserDefaults(std::string storePath, const std::vector<std::string>& arguments)
    : storePath_(std::move(storePath)) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!startsPair(arguments, i)) continue;
    arguments_->setObjectForKey(argumentValue(arguments[i + 1]).get(),
                                std::string_view(arguments[i]).substr(1));
    // Skips the value, which could otherwise be taken for a key itself.
    ++i;
  }
  load();
}

void UserDefaults::load() {
  struct stat info {};
  // With lstat a dangling link counts as a store that cannot be read, not as nothing stored.
  if (storePath_.empty() || ::lstat(storePath_.c_str(), &info) != 0) return;  // nothing stored yet
  std::string why = "it cannot be read";
  if (const std::optional<std::string> bytes = AtomicFile::read(storePath_)) {
    try {
      // The containers must be mutable, because the dictionary read becomes application_ itself
      // and later changes edit it in place.
      Ref<Object> stored = PropertyList::read(
          *bytes, PropertyListMutability::MutableContainers, nullptr, [this](const std::string& r) {
            log::error("user defaults " + storePath_ + ": a value was passed over: " + r);
          });
      if (auto* d = as<Dictionary>(stored.get())) {
        application_ = d;
        return;
      }
      why = "it holds no dictionary";
    } catch (const Exception& e) {
      why = e.reason();
    }
  }
  keepUnreadableStore(why);
}

void UserDefaults::keepUnreadableStore(const std::string& why) {
  const std::filesystem::path store(storePath_);
  std::string kept;
  // Tries "Defaults (unreadable).plist", then "Defaults (unreadable 2).plist" and on to 999. The
  // name must be free, since rename would silently replace an existing file.
  for (int n = 1; n < 1000 && kept.empty(); ++n) {
    const std::string name = store.stem().string() + " (unreadable" +
                             (n > 1 ? " " + std::to_string(n) : std::string()) + ")" +
                             store.extension().string();
    const std::string candidate = (store.parent_path() / name).string();
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) kept = candidate;
  }
  const std::string start = "The settings file " + storePath_ + " could not be read (" + why + ")";
  if (!kept.empty() && ::rename(storePath_.c_str(), kept.c_str()) == 0) {
    unreadableStoreNote_ = start + ". It was kept as " + kept + ", and the settings start afresh.";
  } else {
    // Never written over: what is set from now on stays in memory.
    storeHeldBack_ = true;
    unreadableStoreNote_ = start + " nor kept aside (" + std::strerror(errno) +
                           "). Settings changed now are not stored.";
  }
  log::error(unreadableStoreNote_);
}

// An empty path means defaults in memory only, which count as stored. While the store is held back
// dirty_ stays set, so synchronize keeps answering false.
bool UserDefaults::store() {
  if (storePath_.empty()) return true;
  if (storeHeldBack_) {
    dirty_ = true;
    return false;
  }
  try {
    makeFolders(AtomicFile::folderOf(storePath_));
    PropertyList::writeFile(storePath_, application_.get(), PropertyListFormat::Xml);
    dirty_ = false;
  } catch (const Exception& e) {
    log::error("cannot write user defaults " + storePath_ + ": " + e.reason());
    dirty_ = true;
  }
  return !dirty_;
}

// An argument hides a value set later under the same key. The object stays owned by its domain, so
// the pointer may not outlive a change of that key.
Object* UserDefaults::objectForKey(std::string_view key) const {
  for (const Dictionary* domain : {arguments_.get(), application_.get(), registration_.get()})
    if (Object* o = domain->objectForKey(key)) return o;
  return nullptr;
}

void UserDefaults::setObjectForKey(Object* value, std::string_view key) {
  if (!value) {
    // Removing an absent key leaves the file unwritten.
    if (!application_->objectForKey(key)) return;
    application_->removeObjectForKey(String::with(key).get());
  } else {
    // Refuse what the store could not hold before it takes the place of the old value.
    PropertyList::write(value, PropertyListFormat::Xml);
    // The copy keeps later changes to the caller's object out of the settings.
    application_->setObjectForKey(value->copy().get(), key);
  }
  store();
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  registration_->addEntriesFromDictionary(defaults);
}

// Only the first domain with the key counts: a value of another type there gives null, even if a
// later domain holds a text. The other typed readers work alike.
Ref<String> UserDefaults::stringForKey(std::string_view key) const {
  Object* o = objectForKey(key);
  if (auto* s = as<String>(o)) return Ref<String>(s);
  if (auto* n = as<Number>(o)) return String::with(n->description());
  return nullptr;
}

Array* UserDefaults::arrayForKey(std::string_view key) const {
  return as<Array>(objectForKey(key));
}

Dictionary* UserDefaults::dictionaryForKey(std::string_view key) const {
  return as<Dictionary>(objectForKey(key));
}

// Texts give their leading integer: "12abc" reads as 12, "abc" as 0.
std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  Object* o = objectForKey(key);
  if (auto* n = as<Number>(o)) return n->longLongValue();
  if (auto* s = as<String>(o)) return std::strtoll(s->UTF8String(), nullptr, 10);
  return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  Object* o = objectForKey(key);
  if (auto* n = as<Number>(o)) return n->doubleValue();
  if (auto* s = as<String>(o)) return strtodC(s->UTF8String(), nullptr);
  return 0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
  Object* o = objectForKey(key);
  if (auto* n = as<Number>(o)) return n->boolValue();
  if (auto* s = as<String>(o)) return isTrueText(s->str());
  return false;
}

void UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key) {
  setObjectForKey(Number::withLongLong(value).get(), key);
}

void UserDefaults::setDoubleForKey(double value, std::string_view key) {
  setObjectForKey(Number::withDouble(value).get(), key);
}

void UserDefaults::setBoolForKey(bool value, std::string_view key) {
  setObjectForKey(Number::withSigned('B', value).get(), key);
}

// dirty_ is set only by a failed or held back write, so otherwise the disk is not touched.
bool UserDefaults::synchronize() { return dirty_ ? store() : true; }

// Adds the domains in reverse order of lookup, so that an argument overwrites a stored value and
// that a registered one.
Ref<Dictionary> UserDefaults::dictionaryRepresentation() const {
  auto all = Dictionary::mutableDictionary();
  for (const Dictionary* domain : {registration_.get(), application_.get(), arguments_.get()})
    all->addEntriesFromDictionary(*domain);
  return all;
}

}  // namespace ns
