#pragma once
// The abstract coordinator: the tool dictionary with sign-in and sign-out of
// plug-in drivers under the keys "Name_n", and the loading of plug-in
// bundles ("ombrette", "bundle") and of containers ("app", "framework") that
// hold them. Distributor overrides what has state of its own.
//
// A load the user started (loadOmbretteChosenByUser) that fails says why in
// an alert and in the log; every other load fails silently apart from a
// debug message. Code is loaded only when Bundle::untrustedReason finds no
// one else could change it, unless the user chose that bundle in the open
// panel; a bundle refused so (a plug-in, a container or a companion) is
// named in the log and in the one alert of the user's load or of a
// built-in's load.

#include <string>
#include <vector>

#include "Frameworks/Ombrino/DistributorProtocols.h"

class AbstractDistributor : public ns::Object, public DistributorProtocol {
  NS_CLASS(AbstractDistributor)
 public:
  // The application's delegate, or null; a delegate must be a coordinator.
  static AbstractDistributor* globalDistributorOfApplication();
  AbstractDistributor* globalDistributor() const { return globalDistributorOfApplication(); }
  bool isGlobalDistributor() const { return globalDistributor() == this; }

  static std::string ombretteIndexSeparator() { return "_"; }
  static std::vector<std::string> ombretteFileTypes() { return {"ombrette", "bundle"}; }
  static std::vector<std::string> ombretteContainerFileTypes() { return {"app", "framework"}; }
  static std::vector<std::string> loadOmbretteFileTypes();

  // Only operations registered here may be named by "OmbretteBundleLoaderMethod"
  // (the three loading operations below are registered from the start).
  static void registerBundleLoaderMethod(std::string selector);
  static bool isRegisteredBundleLoaderMethod(std::string_view selector);

  // OmbrinoArchivers
  ns::Class* archiverForType(const std::string& type) override;
  ns::Class* unarchiverForType(const std::string& type) override;

  // ResourceDirectories, DistributorAppKit, OmbretteActivation: forwarded to
  // the global coordinator (nothing when that is this one).
  std::string ombretteDirectory() override;
  std::string operatorDirectory() override;
  std::string stemmaDirectory() override;
  std::string weightDirectory() override;
  ns::Object* globalInspector() override;
  ns::Object* predicateFinder() override;
  ns::Object* globalFormManager() override;
  ns::Object* interpreter() override;
  ns::Object* prediBase() override;
  void setPrediBase(ns::Object* base) override;
  void setActiveOmbrette(ns::Object* driver) override;
  ns::Object* activeOmbrette() override;

  // AddingTools
  ns::MenuItem* toolsMenuItem() override { return nullptr; }
  ns::Dictionary* toolDictionary() override { return nullptr; }
  void addToolMenuItem(ns::MenuItem* item) override;
  void removeToolMenuItem(ns::MenuItem* item) override;
  void setToolForKeyReplaceOld(ns::Object* tool, const std::string& key, bool replace) override;
  ns::Object* toolForKey(const std::string& key) override;

  // OmbretteLogin
  bool ombretteIsLoaded(ns::Object* driver) override;
  bool signInOmbrette(ns::Object* driver) override;
  void signOutOmbrette(ns::Object* driver) override;
  void addOmbretteReplaceOld(ns::Object* driver, bool replace) override;
  void removeOmbrette(ns::Object* driver) override;
  ns::Ref<ns::Array> ombretteList() override;

  // OmbretteLoading
  void loadOmbrette(ns::Object* sender) override;
  void loadOmbretteByFilename(const std::string& path) override;
  ns::Ref<ns::Dictionary> newToolsFromLoadingFileName(const std::string& path) override;
  ns::Ref<ns::Dictionary> newToolsFromLoadingBuiltIn(const std::string& name) override;
  ns::Ref<ns::Array> ombrettesSpecifiedInInfoDictionaryOfBundle(ns::Bundle* bundle) override;
  ns::Ref<ns::Array> ombrettesSpecifiedAsResourcesOfBundle(ns::Bundle* bundle) override;
  void defaultLoadBundle(ns::Bundle* bundle) override;
  void loadBundleContainer(ns::Bundle* bundle) override;
  void loadOmbretteBundle(ns::Bundle* bundle) override;

  // Loads as loadOmbretteByFilename does; failures and refused bundles are
  // logged and shown in one alert titled "Load Ombrette". Answers whether
  // every load succeeded.
  bool loadOmbretteChosenByUser(const std::string& path) { return loadReporting({path}); }
  bool loadReporting(const std::vector<std::string>& paths);

 protected:
  // Records why the running load failed (the first reason counts).
  void failLoad(const std::string& reason);

 private:
  // The companion ".patch" bundle of a plug-in, from trusted places only.
  ns::Ref<ns::Bundle> companionOf(const ns::Bundle& bundle);
  // Whether the bundle's code may be loaded; a refusal is logged, recorded
  // and fails the load.
  bool trusts(const ns::Bundle& bundle);
  // Shows the lines and the refusals recorded in one alert, when there are any.
  void alertLoadFailures(std::vector<std::string> lines);
  std::string loadFailure_;
  std::vector<std::string> refused_;
  // The bundle the user chose in the open panel, trusted with what it holds.
  std::string chosenByUser_;
};
