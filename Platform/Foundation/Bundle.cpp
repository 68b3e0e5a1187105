#include "Platform/Foundation/Bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

namespace ns {
namespace fs = std::filesystem;

NS_REGISTER_CLASS_FULL(Bundle, "NSBundle", Object, 0, nullptr, NS_NO_SETUP)

namespace {

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The real path, or nothing when it cannot be resolved.
std::optional<std::string> realPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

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
  // The real path: a link swapped after a check must not redirect the load.
  const std::string exe = realPath(executablePath()).value_or(executablePath());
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

std::string Bundle::untrustedReasonFor(const std::string& path) {
  const std::optional<std::string> real = realPath(path);
  if (!real) return path + " cannot be resolved: " + std::strerror(errno);
  fs::path at;
  for (const fs::path& part : fs::path(*real)) {
    at /= part;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0)
      return at.string() + " cannot be read: " + std::strerror(errno);
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
      return at.string() + " belongs to another user (" + std::to_string(st.st_uid) + ")";
    const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
      return "others may write to " + at.string() + " (mode " + octal(st.st_mode) + ")";
  }
  return {};
}

std::string Bundle::untrustedReason() const {
  const std::string exe = executablePath(), info = contentsPath() + "/Info.plist";
  std::error_code ec;
  bool any = false;
  for (const std::string& p : {exe, info}) {
    if (!fs::exists(p, ec)) continue;
    any = true;
    if (std::string why = untrustedReasonFor(p); !why.empty()) return why;
  }
  return any ? std::string() : untrustedReasonFor(path_);
}

std::string Bundle::refusal() const {
  const std::string why = untrustedReason();
  return why.empty() ? why : path_ + " was not loaded, since others could change its code: " + why;
}

Ref<Bundle> Bundle::firstTrustedBundle(std::initializer_list<std::string> paths,
                                       std::vector<std::string>* refused) {
  for (const std::string& path : paths) {
    Ref<Bundle> bundle = bundleWithPath(path);
    if (!bundle) continue;
    const std::string refusal = bundle->refusal();
    if (refusal.empty()) return bundle;
    log::error(refusal);
    if (refused) refused->push_back(refusal);
  }
  return nullptr;
}

}  // namespace ns
