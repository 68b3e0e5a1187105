// Whether a bundle's code may be trusted, over layouts of folders, links and
// modes: as ssh trusts its files, every part of the real path from the root
// down belongs to root or the user, and no one else may write to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using fs::perms;

// A bundle "P.ombrette" with its Info.plist and shared object (text will
// do: nothing is loaded) in the folder, every part of mode 0755 or 0644.
fs::path makeBundle(const fs::path& folder) {
  const fs::path bundle = folder / "P.ombrette";
  fs::create_directories(bundle / "Contents/Linux");
  std::ofstream(bundle / "Contents/Info.plist") << "<plist><dict/></plist>\n";
  std::ofstream(bundle / "Contents/Linux/P.so") << "code\n";
  for (fs::path p = bundle / "Contents/Linux"; p != folder.parent_path(); p = p.parent_path())
    fs::permissions(p, perms(0755));
  fs::permissions(bundle / "Contents/Info.plist", perms(0644));
  fs::permissions(bundle / "Contents/Linux/P.so", perms(0644));
  return bundle;
}

void setMode(const fs::path& p, unsigned mode) { fs::permissions(p, perms(mode)); }

// The shared object moved into a folder of the mode and linked from its place.
void codeLinkedInto(const fs::path& bundle, const fs::path& folder, unsigned mode) {
  fs::create_directories(folder);
  setMode(folder, mode);
  fs::rename(bundle / "Contents/Linux/P.so", folder / "P.so");
  fs::create_symlink(folder / "P.so", bundle / "Contents/Linux/P.so");
}

}  // namespace

TEST(BundleTrust, LayoutsOfFoldersLinksAndModes) {
  const struct {
    const char* name;
    const char* folder;  // where the bundle lies, below the test's folder
    std::function<void(const fs::path& base, const fs::path& bundle)> arrange;
    const char* reason;   // a part of the reason, or "" when trusted
    bool asRoot = false;  // needs files of another user
  } cases[] = {
      {"ours, writable by no one else", "plain", {}, ""},
      {"code linked into a folder every user may write", "a",
       [](const fs::path& base, const fs::path& bundle) {
         codeLinkedInto(bundle, base / "open", 0777);
       },
       "/open (mode 0777)"},
      {"code linked into a folder its group may write", "b",
       [](const fs::path& base, const fs::path& bundle) {
         codeLinkedInto(bundle, base / "group", 0775);
       },
       "/group (mode 0775)"},
      {"a grandparent every user may write", "wide/inner",
       [](const fs::path& base, const fs::path&) { setMode(base / "wide", 0777); },
       "/wide (mode 0777)"},
      {"Contents writable by its group", "c",
       [](const fs::path&, const fs::path& bundle) { setMode(bundle / "Contents", 0775); },
       "/c/P.ombrette/Contents (mode 0775)"},
      {"the shared object writable by its group", "d",
       [](const fs::path&, const fs::path& bundle) {
         setMode(bundle / "Contents/Linux/P.so", 0664);
       },
       "/d/P.ombrette/Contents/Linux/P.so (mode 0664)"},
      {"the Info.plist writable by others", "e",
       [](const fs::path&, const fs::path& bundle) {
         setMode(bundle / "Contents/Info.plist", 0646);
       },
       "/e/P.ombrette/Contents/Info.plist (mode 0646)"},
      {"a sticky folder every user may write, as /tmp", "sticky",
       [](const fs::path& base, const fs::path&) { setMode(base / "sticky", 01777); }, ""},
      {"a folder of another user", "theirs",
       [](const fs::path& base, const fs::path&) {
         ASSERT_EQ(::chown((base / "theirs").c_str(), 4242, 4242), 0);
       },
       "/theirs belongs to another user (4242)", true},
      {"a sticky folder of another user", "their-tmp",
       [](const fs::path& base, const fs::path&) {
         setMode(base / "their-tmp", 01777);
         ASSERT_EQ(::chown((base / "their-tmp").c_str(), 4242, 4242), 0);
       },
       "/their-tmp belongs to another user (4242)", true},
  };
  TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asRoot && ::geteuid() != 0) continue;  // only root gives files away
    const fs::path base = folder.path();
    const fs::path bundlePath = makeBundle(base / c.folder);
    if (c.arrange) c.arrange(base, bundlePath);
    ns::Ref<ns::Bundle> bundle = ns::Bundle::bundleWithPath(bundlePath.string());
    ASSERT_TRUE(bundle);
    const std::string reason = bundle->untrustedReason();
    if (*c.reason) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      EXPECT_NE(bundle->refusal().find(bundle->bundlePath() + " was not loaded"),
                std::string::npos);
    } else {
      EXPECT_EQ(reason, "");
      EXPECT_EQ(bundle->refusal(), "");
    }
  }
}

TEST(BundleTrust, TheFirstTrustedBundleIsTakenAndEachRefusalLoggedAndTold) {
  TemporaryFolder folder;
  const fs::path exposed = makeBundle(folder.path() / "exposed");
  setMode(folder.path() / "exposed", 0777);
  const fs::path trusted = makeBundle(folder.path() / "trusted");
  std::vector<std::string> logged, refused;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  ns::Ref<ns::Bundle> found = ns::Bundle::firstTrustedBundle(
      {(folder.path() / "missing").string(), exposed.string(), trusted.string()}, &refused);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bundlePath(), fs::canonical(trusted).string());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(logged, refused);
  EXPECT_NE(refused[0].find("exposed/P.ombrette was not loaded, since others could change its "
                            "code: others may write to"),
            std::string::npos)
      << refused[0];
}
