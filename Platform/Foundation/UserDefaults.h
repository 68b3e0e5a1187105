#pragma once
// User defaults: settings looked up by key through three domains, first hit
// wins:
//   1. the argument domain: the program's "-Key value" arguments (a value
//      that reads as an old-style property list is taken as one, else as text);
//   2. the application domain: what the program set, kept as an XML property
//      list "Defaults.plist" in the configuration folder, read when the
//      defaults are made and rewritten atomically after every change. A
//      value that cannot be read is passed over (logged); a file that cannot
//      be read at all is never written over: it is kept beside as
//      "Defaults (unreadable).plist" (or "... 2)" and so on), logged, and
//      unreadableStoreNote says so for the program's alert;
//   3. the registration domain: fallbacks registered at start, never stored.
// Keys are used as they stand ("VudeDocument/ombretteLoadActions").
//
// The configuration folder is $XDG_CONFIG_HOME/Ombrino (else
// ~/.config/Ombrino); setConfigurationFolder points it elsewhere (tests).

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

namespace ns {

class UserDefaults : public Object {
  NS_CLASS(UserDefaults)
 public:
  // The shared defaults of the process, made on first use from the process
  // arguments and the configuration folder.
  static UserDefaults* standardUserDefaults();
  // Forgets the shared defaults, so that the next use makes them anew.
  static void resetStandardUserDefaults();
  // The arguments the shared defaults take (without the program name);
  // unless set, those the process was started with.
  static void setProcessArguments(std::vector<std::string> arguments);
  // The arguments that are no "-Key value" pair (the pairs are defaults).
  static std::vector<std::string> argumentsOutsidePairs(const std::vector<std::string>& arguments);
  static std::string configurationFolder();
  static void setConfigurationFolder(std::string folder);  // empty: back to the default

  UserDefaults() = default;
  // Defaults over a store file (empty: nothing stored) and program arguments.
  UserDefaults(std::string storePath, const std::vector<std::string>& arguments);

  Object* objectForKey(std::string_view key) const;
  // Stores a property-list value (a copy of it) in the application domain;
  // null removes the key. Raises for a value that is no property list.
  void setObjectForKey(Object* value, std::string_view key);
  void removeObjectForKey(std::string_view key) { setObjectForKey(nullptr, key); }
  void registerDefaults(const Dictionary& defaults);

  // Typed reading: texts for texts (numbers give their description), numbers
  // and texts for the scalars ("YES"/"true" read true), null or 0 otherwise.
  Ref<String> stringForKey(std::string_view key) const;
  Array* arrayForKey(std::string_view key) const;
  Dictionary* dictionaryForKey(std::string_view key) const;
  std::int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  float floatForKey(std::string_view key) const { return static_cast<float>(doubleForKey(key)); }
  bool boolForKey(std::string_view key) const;
  void setIntegerForKey(std::int64_t value, std::string_view key);
  void setDoubleForKey(double value, std::string_view key);
  void setBoolForKey(bool value, std::string_view key);

  // Writes the application domain again when the last write failed;
  // answers whether the store is up to date.
  bool synchronize();
  // What became of a store that could not be read, for the user; empty when
  // it was read.
  const std::string& unreadableStoreNote() const { return unreadableStoreNote_; }

  // Every key of the three domains with the value that lookup answers.
  Ref<Dictionary> dictionaryRepresentation() const;
  const Dictionary& argumentDomain() const { return *arguments_; }
  const Dictionary& applicationDomain() const { return *application_; }

 private:
  void load();
  void keepUnreadableStore(const std::string& why);
  bool store();
  std::string storePath_;
  std::string unreadableStoreNote_;
  bool storeHeldBack_ = false;  // the unreadable store could not be moved aside
  Ref<Dictionary> arguments_ = Dictionary::mutableDictionary();
  Ref<Dictionary> application_ = Dictionary::mutableDictionary();
  Ref<Dictionary> registration_ = Dictionary::mutableDictionary();
  bool dirty_ = false;
};

}  // namespace ns
