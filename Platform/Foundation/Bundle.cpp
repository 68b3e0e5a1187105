#include "Platform/Foundation/Bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

namespace ns {
namespace fs = std::filesystem;

NS_REGISTER_CLASS_FULL(Bundle, "NSBundle", Object, 0, nullptr, NS_NO_SETUP)

namespace {

std::string canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// Every bundle object ever made, by canonical path; never freed.
std::map<std::string, Ref<Bundle>>& bundles() {
  static auto* all = new std::map<std::string, Ref<Bundle>>;
  return *all;
}

Ref<Bundle>& mainOverride() {
  static auto* b = new Ref<Bundle>;
  return *b;
}

std::string defaultMainPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path().string();
  fs::path dir = exe.parent_path();
  if (dir.filename() == "bin" && fs::exists(dir.parent_path() / "Info.plist"))
    return dir.parent_path().string();
  return dir.string();
}

bool isDirectory(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

Bundle::Bundle(std::string path) : path_(std::move(path)) {
  flat_ = !isDirectory(path_ + "/Contents");
}

Ref<Bundle> Bundle::bundleWithPath(const std::string& path) {
  if (path.empty() || !isDirectory(path)) return nullptr;
  std::string key = canonical(path);
  auto& all = bundles();
  if (auto it = all.find(key); it != all.end()) return it->second;
  std::error_code ec;
  if (!isDirectory(key + "/Contents") && !fs::exists(key + "/Info.plist", ec)) return nullptr;
  auto b = make<Bundle>(key);
  all.emplace(key, b);
  return b;
}

Bundle& Bundle::mainBundle() {
  if (mainOverride()) return *mainOverride();
  static Bundle* main = [] {
    std::string path = canonical(defaultMainPath());
    auto b = make<Bundle>(path);
    b->isMain_ = true;
    bundles()[path] = b;
    return b.get();
  }();
  return *main;
}

void Bundle::setMainBundle(Bundle* bundle) {
  if (bundle) bundle->isMain_ = true;
  if (mainOverride() && mainOverride().get() != bundle) mainOverride()->isMain_ = false;
  mainOverride() = bundle;
}

Bundle& Bundle::bundleForClass(const Class& cls) {
  for (auto& [path, b] : bundles())
    if (b->handle_ && b->definesClass(cls)) return *b;
  return mainBundle();
}

std::string Bundle::contentsPath() const { return flat_ ? path_ : path_ + "/Contents"; }

std::string Bundle::pathExtension() const {
  return fs::path(path_).extension().string().substr(fs::path(path_).has_extension() ? 1 : 0);
}

Dictionary* Bundle::infoDictionary() const {
  if (!infoRead_) {
    infoRead_ = true;
    try {
      info_ = as<Dictionary>(PropertyList::readFile(contentsPath() + "/Info.plist"));
    } catch (const Exception& e) {
      log::error("Bundle " + path_ + ": unreadable Info.plist: " + e.reason());
    }
  }
  return info_.get();
}

Object* Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  Dictionary* info = infoDictionary();
  return info ? info->objectForKey(key) : nullptr;
}

std::string Bundle::resourcePath() const { return contentsPath() + "/Resources"; }
std::string Bundle::builtInPlugInsPath() const { return contentsPath() + "/PlugIns"; }

std::string Bundle::executablePath() const {
  std::string name = fs::path(path_).stem().string();
  if (auto* exe = as<String>(objectForInfoDictionaryKey("CFBundleExecutable"))) name = exe->str();
  return contentsPath() + "/Linux/" + name + ".so";
}

bool Bundle::load() {
  if (isLoaded()) return true;
  std::string exe = executablePath();
  handle_ = dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    loadError_ = why ? why : "cannot load " + exe;
    return false;
  }
  loadError_.clear();
  return true;
}

bool Bundle::definesClass(const Class& cls) const {
  if (!handle_ || !cls.definingAddress()) return false;
  Dl_info info{};
  if (!dladdr(cls.definingAddress(), &info) || !info.dli_fname) return false;
  return canonical(info.dli_fname) == canonical(executablePath());
}

Class* Bundle::principalClass() {
  if (!load()) return nullptr;
  if (isMain_) {
    auto* name = as<String>(objectForInfoDictionaryKey("NSPrincipalClass"));
    return name ? Class::named(name->str()) : nullptr;
  }
  std::vector<std::string> names;
  if (auto* name = as<String>(objectForInfoDictionaryKey("NSPrincipalClass")))
    names.push_back(name->str());
  names.push_back(fs::path(path_).stem().string());
  for (const auto& n : names)
    if (Class* c = Class::named(n); c && definesClass(*c)) return c;
  return nullptr;
}

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const {
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  if (file.empty() || file.find('/') != std::string::npos) return {};
  std::string p = resourcePath() + "/" + file;
  std::error_code ec;
  return fs::exists(p, ec) ? p : std::string();
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view type) const {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(resourcePath(), ec)) {
    const fs::path& p = entry.path();
    if (p.has_extension() && p.extension().string().substr(1) == type) found.push_back(p.string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

bool untrusted(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  if (st.st_uid != 0 && st.st_uid != ::getuid()) return true;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

bool Bundle::isWritableByOthers(const std::string& path) {
  std::string p = canonical(path);
  return untrusted(p) || untrusted(fs::path(p).parent_path().string());
}

bool Bundle::codeIsWritableByOthers() const {
  if (isWritableByOthers(path_)) return true;
  // Down from the bundle to its shared object; a part that does not exist
  // yet can only be made by whoever may write its folder, checked before it.
  fs::path at = canonical(path_);
  std::error_code ec;
  for (const auto& part : fs::path(executablePath()).lexically_relative(at)) {
    at /= part;
    if (!fs::exists(at, ec)) return false;
    if (untrusted(at.string())) return true;
  }
  return false;
}

Ref<Bundle> Bundle::firstTrustedBundle(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    Ref<Bundle> bundle = bundleWithPath(path);
    if (!bundle) continue;
    if (!bundle->codeIsWritableByOthers()) return bundle;
    log::error("Not loading " + bundle->bundlePath() +
               ": others can write to its code or a folder that holds it");
  }
  return nullptr;
}

}  // namespace ns
