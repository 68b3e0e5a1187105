/*
 * Divides the coordinator's duties into seven small abstract interfaces and joins them again in
 * DistributorProtocol, so that a caller can depend on just the part it uses. Objects that the
 * coordinator keeps come back as plain pointers, while lists and freshly made dictionaries come
 * back as counted references that the caller holds. Many of the pointers can be null.
 */
#pragma once
// The interfaces through which every subsystem reaches a coordinator. The
// concrete coordinator (Distributor) adopts them all; AbstractDistributor
// gives the defaults.

#include <string>

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dictionary.h"

// The type is a request that an implementation may ignore; Distributor answers the same class for
// all types.
class OmbrinoArchivers {
 public:
  virtual ~OmbrinoArchivers() = default;
  virtual ns::Class* archiverForType(const std::string& type) = 0;
  virtual ns::Class* unarchiverForType(const std::string& type) = 0;
};

// Distributor answers its live dictionary here, not a copy, so changes made through the pointer
// change the coordinator.
class AddingTools {
 public:
  virtual ~AddingTools() = default;
  virtual ns::MenuItem* toolsMenuItem() = 0;
  virtual ns::Dictionary* toolDictionary() = 0;
  virtual void addToolMenuItem(ns::MenuItem* item) = 0;
  virtual void removeToolMenuItem(ns::MenuItem* item) = 0;
  virtual void setToolForKeyReplaceOld(ns::Object* tool, const std::string& key, bool replace) = 0;
  virtual ns::Object* toolForKey(const std::string& key) = 0;
};

class OmbretteLogin {
 public:
  virtual ~OmbretteLogin() = default;
  virtual bool ombretteIsLoaded(ns::Object* driver) = 0;
  virtual bool signInOmbrette(ns::Object* driver) = 0;
  virtual void signOutOmbrette(ns::Object* driver) = 0;
  virtual void addOmbretteReplaceOld(ns::Object* driver, bool replace) = 0;
  virtual void removeOmbrette(ns::Object* driver) = 0;
  // Distributor walks this list whenever it has something to tell all drivers.
  virtual ns::Ref<ns::Array> ombretteList() = 0;
};

class OmbretteLoading {
 public:
  virtual ~OmbretteLoading() = default;
  virtual void loadOmbrette(ns::Object* sender) = 0;
  virtual void loadOmbretteByFilename(const std::string& path) = 0;
  virtual ns::Ref<ns::Dictionary> newToolsFromLoadingFileName(const std::string& path) = 0;
  virtual ns::Ref<ns::Dictionary> newToolsFromLoadingBuiltIn(const std::string& name) = 0;
  virtual ns::Ref<ns::Array> ombrettesSpecifiedInInfoDictionaryOfBundle(ns::Bundle* bundle) = 0;
  virtual ns::Ref<ns::Array> ombrettesSpecifiedAsResourcesOfBundle(ns::Bundle* bundle) = 0;
  virtual void defaultLoadBundle(ns::Bundle* bundle) = 0;
  virtual void loadBundleContainer(ns::Bundle* bundle) = 0;
  virtual void loadOmbretteBundle(ns::Bundle* bundle) = 0;
};

// These getters may do more than read: in Distributor the first three can load a layout on first
// use, and they give null if that fails.
class DistributorAppKit {
 public:
  virtual ~DistributorAppKit() = default;
  virtual ns::Object* globalInspector() = 0;
  virtual ns::Object* predicateFinder() = 0;
  virtual ns::Object* globalFormManager() = 0;
  // The scripting interpreter, or none.
  virtual ns::Object* interpreter() = 0;
};

// In Distributor, activating a driver also makes that driver's base the current one, so
// setActiveOmbrette can replace a base set just before.
class OmbretteActivation {
 public:
  virtual ~OmbretteActivation() = default;
  virtual ns::Object* prediBase() = 0;
  virtual void setPrediBase(ns::Object* base) = 0;
  virtual void setActiveOmbrette(ns::Object* driver) = 0;
  virtual ns::Object* activeOmbrette() = 0;
};

// Distributor gives an empty string when it has no preferences, so check for that before building
// a path.
class ResourceDirectories {
 public:
  virtual ~ResourceDirectories() = default;
  virtual std::string ombretteDirectory() = 0;
  virtual std::string operatorDirectory() = 0;
  virtual std::string stemmaDirectory() = 0;
  virtual std::string weightDirectory() = 0;
};

// The interface "Distributor": everything above.
class DistributorProtocol : public OmbrinoArchivers,
                            public AddingTools,
                            public OmbretteLogin,
                            public OmbretteLoading,
                            public DistributorAppKit,
                            public OmbretteActivation,
                            public ResourceDirectories {
 public:
  // The application's coordinator (its delegate), or none before it is set.
  static DistributorProtocol* ofApplication();
};
