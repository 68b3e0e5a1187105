#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

const char* const loadActions = "VudeDocument/ombretteLoadActions";

struct CapturedLog {
  std::vector<std::string> lines;
  log::ScopedSink sink{[this](log::Level, std::string_view m) { lines.emplace_back(m); }};
};

}  // namespace

TEST(UserDefaults, DomainsAreSearchedArgumentsFirst) {
  UserDefaults d("", {"-A", "from-arguments"});
  auto registered = Dictionary::with({{String::with("A"), String::with("registered")},
                                      {String::with("B"), String::with("registered")},
                                      {String::with("C"), String::with("registered")}});
  d.registerDefaults(*registered);
  d.setObjectForKey(String::with("stored").get(), "A");
  d.setObjectForKey(String::with("stored").get(), "B");
  EXPECT_EQ(d.stringForKey("A")->str(), "from-arguments");
  EXPECT_EQ(d.stringForKey("B")->str(), "stored");
  EXPECT_EQ(d.stringForKey("C")->str(), "registered");
  EXPECT_EQ(d.objectForKey("D"), nullptr);
  d.removeObjectForKey("B");
  EXPECT_EQ(d.stringForKey("B")->str(), "registered");
  auto all = d.dictionaryRepresentation();
  EXPECT_EQ(as<String>(all->objectForKey("A"))->str(), "from-arguments");
  EXPECT_EQ(all->count(), 3u);
}

TEST(UserDefaults, ArgumentsArePairsAndValuesMayBePropertyLists) {
  UserDefaults d("",
                 {"-VudeDocument/ombretteLoadActions", "{ Tonvel.ombrette = 2; }", "file.mid",
                  "--gtest_filter", "x", "-Quoted", "\"a b\"", "-Plain", "not ( a list", "-Last"});
  auto* actions = d.dictionaryForKey(loadActions);
  ASSERT_TRUE(actions);
  EXPECT_EQ(d.integerForKey(loadActions), 0);
  EXPECT_EQ(as<String>(actions->objectForKey("Tonvel.ombrette"))->str(), "2");
  EXPECT_EQ(d.stringForKey("Quoted")->str(), "a b");
  EXPECT_EQ(d.stringForKey("Plain")->str(), "not ( a list");
  EXPECT_EQ(d.objectForKey("-gtest_filter"), nullptr);
  EXPECT_EQ(d.objectForKey("Last"), nullptr);  // no value follows it
  EXPECT_EQ(d.argumentDomain().count(), 3u);
  EXPECT_EQ(UserDefaults::argumentsOutsidePairs({"a.mid", "-Key", "v", "b.mid", "--x", "-Last"}),
            (std::vector<std::string>{"a.mid", "b.mid", "--x", "-Last"}));
}

TEST(UserDefaults, TypedReading) {
  UserDefaults d("", {});
  const struct {
    Ref<Object> value;
    std::int64_t integer;
    double real;
    bool flag;
    const char* text;
  } cases[] = {
      {String::with("42"), 42, 42, true, "42"},
      {String::with("2.5"), 2, 2.5, true, "2.5"},
      {String::with("YES"), 0, 0, true, "YES"},
      {String::with("NO"), 0, 0, false, "NO"},
      {Number::withDouble(-1.75), -1, -1.75, true, "-1.75"},
      {Number::withSigned('B', 0), 0, 0, false, "0"},
      {Array::with({}), 0, 0, false, nullptr},
  };
  for (const auto& c : cases) {
    d.setObjectForKey(c.value.get(), "k");
    SCOPED_TRACE(c.value->description());
    EXPECT_EQ(d.integerForKey("k"), c.integer);
    EXPECT_EQ(d.doubleForKey("k"), c.real);
    EXPECT_EQ(d.boolForKey("k"), c.flag);
    auto s = d.stringForKey("k");
    if (c.text)
      EXPECT_EQ(s ? s->str() : "(null)", c.text);
    else
      EXPECT_EQ(s, nullptr);
  }
  EXPECT_EQ(d.arrayForKey("k")->count(), 0u);
  EXPECT_EQ(d.dictionaryForKey("k"), nullptr);
}

TEST(UserDefaults, ApplicationDomainIsStoredAsXmlAndReadAtStart) {
  TemporaryFolder folder;
  const std::string store = folder / "deep/er/Defaults.plist";  // folders are made as needed
  {
    UserDefaults d(store, {});
    auto actions = Dictionary::mutableDictionary();
    actions->setObjectForKey(Number::withInt(2), "Tonvel.ombrette");
    d.setObjectForKey(actions.get(), loadActions);
    actions->setObjectForKey(Number::withInt(5), "Late.ombrette");  // a copy was stored
    d.setBoolForKey(true, "Flag");
    d.setDoubleForKey(0.25, "Ratio");
  }
  EXPECT_EQ(PropertyList::detectFormat(folder.read("deep/er/Defaults.plist")),
            PropertyListFormat::Xml);
  UserDefaults again(store, {});
  ASSERT_TRUE(again.dictionaryForKey(loadActions));
  EXPECT_EQ(again.dictionaryForKey(loadActions)->count(), 1u);
  EXPECT_TRUE(again.boolForKey("Flag"));
  EXPECT_EQ(again.doubleForKey("Ratio"), 0.25);
  // What was read stays changeable.
  again.removeObjectForKey("Flag");
  EXPECT_FALSE(UserDefaults(store, {}).boolForKey("Flag"));
}

TEST(UserDefaults, RefusesValuesThatAreNoPropertyList) {
  UserDefaults d("", {});
  d.setObjectForKey(String::with("kept").get(), "k");
  EXPECT_THROW(d.setObjectForKey(Value::of("i", 1).get(), "k"), Exception);
  EXPECT_EQ(d.stringForKey("k")->str(), "kept");
}

TEST(UserDefaults, BrokenOrUnwritableStoreIsReportedNotFatal) {
  TemporaryFolder folder;
  folder.write("Defaults.plist", "<plist><dict><key>a</key></plist>");
  CapturedLog log;
  UserDefaults d(folder / "Defaults.plist", {});
  EXPECT_EQ(d.applicationDomain().count(), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("line 1"), std::string::npos) << log.lines[0];

  std::filesystem::create_directory(folder / "locked");
  UserDefaults blocked(folder / "locked/Defaults.plist", {});
  ::chmod((folder / "locked").c_str(), 0500);
  blocked.setIntegerForKey(3, "n");
  const bool writable = ::access((folder / "locked").c_str(), W_OK) == 0;  // root writes anyway
  EXPECT_EQ(blocked.synchronize(), writable);
  EXPECT_EQ(blocked.integerForKey("n"), 3);  // kept in memory
  ::chmod((folder / "locked").c_str(), 0700);
  EXPECT_TRUE(blocked.synchronize());
  EXPECT_EQ(UserDefaults(folder / "locked/Defaults.plist", {}).integerForKey("n"), 3);
}

TEST(UserDefaults, AStoreThatCannotBeReadIsNeverWrittenOver) {
  const std::string good = "<key>a</key><integer>1</integer><key>s</key><string>x</string>";
  const struct {
    const char* name;
    std::function<void(const TemporaryFolder&)> arrange;
    const char* keptAs;  // where the store went, or null when it was read
  } cases[] = {
      {"an integer of 23 digits among readable values",
       [&](const TemporaryFolder& f) {
         f.write("Defaults.plist", "<plist><dict>" + good +
                                       "<key>big</key><integer>12345678901234567890123</integer>"
                                       "</dict></plist>");
       },
       nullptr},
      {"malformed XML",
       [](const TemporaryFolder& f) {
         f.write("Defaults.plist", "<plist><dict><key>a</key></plist>");
       },
       "Defaults (unreadable).plist"},
      {"an array in place of a dictionary",
       [](const TemporaryFolder& f) {
         f.write("Defaults.plist", "<plist><array><string>a</string></array></plist>");
       },
       "Defaults (unreadable).plist"},
      {"a folder in place of the file",
       [](const TemporaryFolder& f) {
         std::filesystem::create_directory(f.path() / "Defaults.plist");
       },
       "Defaults (unreadable).plist"},
      {"one kept aside already",
       [](const TemporaryFolder& f) {
         f.write("Defaults (unreadable).plist", "the first");
         f.write("Defaults.plist", "not a property list at all <");
       },
       "Defaults (unreadable 2).plist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    c.arrange(folder);
    const bool isFile = std::filesystem::is_regular_file(folder.path() / "Defaults.plist");
    const std::string before = isFile ? folder.read("Defaults.plist") : "";
    CapturedLog log;
    UserDefaults d(folder / "Defaults.plist", {});
    ASSERT_EQ(log.lines.size(), 1u);
    d.setIntegerForKey(7, "n");
    const Ref<Object> stored = PropertyList::readFile(folder / "Defaults.plist");
    ASSERT_TRUE(as<Dictionary>(stored.get()));
    if (!c.keptAs) {
      EXPECT_NE(log.lines[0].find("passed over"), std::string::npos) << log.lines[0];
      EXPECT_EQ(d.unreadableStoreNote(), "");
      EXPECT_EQ(stored->description(), "{a = 1; s = x; n = 7; }");
      continue;
    }
    EXPECT_EQ(d.unreadableStoreNote(), log.lines[0]);
    EXPECT_NE(log.lines[0].find("It was kept as " + folder / c.keptAs), std::string::npos)
        << log.lines[0];
    EXPECT_EQ(stored->description(), "{n = 7; }");
    if (isFile) {
      EXPECT_EQ(folder.read(c.keptAs), before);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(folder.path() / c.keptAs));
    }
  }
}

TEST(UserDefaults, StandardDefaultsLiveInTheConfigurationFolder) {
  TemporaryFolder folder;
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  EXPECT_EQ(UserDefaults::configurationFolder(), folder / "Ombrino");
  UserDefaults::setConfigurationFolder(folder / "private");
  UserDefaults::setProcessArguments({"-Mode", "test"});
  UserDefaults::resetStandardUserDefaults();
  UserDefaults* d = UserDefaults::standardUserDefaults();
  EXPECT_EQ(d, UserDefaults::standardUserDefaults());
  EXPECT_EQ(d->stringForKey("Mode")->str(), "test");
  d->setObjectForKey(String::with("~/Library/Ombrino/Weights").get(), "WeightDir");
  EXPECT_TRUE(std::filesystem::exists(folder / "private/Defaults.plist"));
  UserDefaults::resetStandardUserDefaults();
  UserDefaults::setConfigurationFolder("");
  if (previous)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}
