#pragma once
// Bundles (NSBundle): a directory Name.ext/Contents/ with Info.plist, the
// shared object under Linux/ and Resources/. The program's own bundle is
// flat: its folder holds bin/, lib/, PlugIns/, Info.plist and Resources/.
//
// There is one bundle object per path and it lives for the whole run, since
// loaded code is never unloaded. Code is loaded with dlopen from its real
// path, the one untrustedReason checks; whether to trust it is the caller's
// choice.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Dictionary.h"

namespace ns {

class Bundle : public Object {
  NS_CLASS(Bundle)
 public:
  // The bundle at the path, or null when the path is no bundle directory
  // (a directory with Contents/, or with Info.plist for a flat bundle).
  static Ref<Bundle> bundleWithPath(const std::string& path);
  // The program's bundle: the folder above bin/ when it holds Info.plist,
  // else the executable's folder.
  static Bundle& mainBundle();
  // Makes another folder the program's bundle (an installation laid out
  // elsewhere, or a test's own layout); null restores the default.
  static void setMainBundle(Bundle* bundle);
  // The loaded bundle whose code registered the class, else the main bundle.
  static Bundle& bundleForClass(const Class& cls);

  const std::string& bundlePath() const { return path_; }
  // The extension of the bundle's folder name ("ombrette", "app"...).
  std::string pathExtension() const;
  // The information dictionary; null when there is none or it is malformed.
  Dictionary* infoDictionary() const;
  Object* objectForInfoDictionaryKey(std::string_view key) const;

  std::string resourcePath() const;
  std::string builtInPlugInsPath() const;
  // The shared object: Contents/Linux/<CFBundleExecutable, else the
  // bundle's name>.so.
  std::string executablePath() const;

  bool isLoaded() const { return handle_ != nullptr || isMain_; }
  // Loads the code once; false (with loadError) when dlopen fails.
  bool load();
  const std::string& loadError() const { return loadError_; }
  // Loads the code and answers the class named by NSPrincipalClass, else
  // the class named after the bundle, when the bundle's code defines it.
  Class* principalClass();
  // Whether the class was registered by this bundle's code.
  bool definesClass(const Class& cls) const;

  // The path of the resource name.type (name alone for an empty type), or
  // the empty text when the bundle holds none.
  std::string pathForResource(std::string_view name, std::string_view type) const;
  // Every resource with the extension, ordered by name.
  std::vector<std::string> pathsForResourcesOfType(std::string_view type) const;

  // Why code at the path is not to be trusted, as ssh trusts its files:
  // its real path (symbolic links resolved) names, from the root down, a
  // folder or file that belongs to someone other than root and this user, or
  // that the group or others may write (a sticky folder, such as /tmp, lets
  // no one replace what others hold in it, so it passes); empty when none
  // does. A path that cannot be resolved is not trusted either.
  static std::string untrustedReasonFor(const std::string& path);
  // The same for what of the bundle is read to load code: its shared object,
  // its Info.plist, or the bundle folder itself when it has neither.
  std::string untrustedReason() const;
  // "<bundle> was not loaded, since others could change its code: <why>",
  // or the empty text when the bundle is trusted.
  std::string refusal() const;
  // The first bundle found at the paths that is trusted; the refusal of one
  // found but not trusted is logged and added to refused when given.
  static Ref<Bundle> firstTrustedBundle(std::initializer_list<std::string> paths,
                                        std::vector<std::string>* refused = nullptr);

  explicit Bundle(std::string path);

 private:
  std::string contentsPath() const;
  std::string path_;
  bool flat_ = false;
  bool isMain_ = false;
  void* handle_ = nullptr;
  std::string loadError_;
  mutable bool infoRead_ = false;
  mutable Ref<Dictionary> info_;
};

}  // namespace ns
