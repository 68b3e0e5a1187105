#pragma once
// The concrete coordinator. The application-wide one is the application's
// delegate; every predicate-base document that keeps a coordinator of its
// own makes another. It holds the tool dictionary of signed-in drivers, the
// "Ombrettes" menu, the active plug-in and the current predicate base (both
// weak: they read as nothing once their objects are gone), the archiver class
// names, its inspector driver and lazily loaded shared windows. Classes of
// other libraries ("FormManager", "PrediBaseDocument") are found by name and
// may be absent.

#include <array>
#include <string>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/AppKit/Window.h"

class OmbrinoPreferences;

class Distributor : public AbstractDistributor {
  NS_CLASS(Distributor)
 public:
  Distributor();
  ~Distributor() override;

  // Runs once per process, for the first coordinator awakened from a layout.
  void awakeFromNib();
  // Forgets that the first awakening ran (a test's fresh start).
  static void resetFirstAwakening();

  // The plug-in menu.
  void setupOmbretteMenuCell();
  ns::Menu* buildInOmbrettesMenu() const;
  void insertBuildInOmbretteMenuItems();
  static void menuInsertItemsForPlugInsOfTypeActionTarget(ns::Menu* menu, const std::string& type,
                                                          const std::string& action,
                                                          ns::Object* target);
  void loadBuildInOmbrette(ns::MenuItem* item);
  void loadAllBuildInOmbrettes(ns::Object* sender);
  void allOmbrettesPerform(ns::Object* sender);
  void makeOmbrettesPerformSelector(const std::string& selector);
  void makeOmbrettesPerformSelectorWithObject(const std::string& selector, ns::Object* object);
  static ns::Ref<ns::Array> arraySubarrayRespondingToSelector(const ns::Array* array,
                                                              const std::string& selector);
  ns::MenuItem* ombrettesMenuCell() const { return ombrettesMenuCell_.get(); }
  void setOmbrettesMenuCell(ns::MenuItem* item) { ombrettesMenuCell_ = item; }
  ns::MenuItem* toolsMenuItem() override { return ombrettesMenuCell_.get(); }
  ns::Dictionary* toolDictionary() override { return tools_.get(); }

  // Activation.
  ns::Object* prediBase() override { return prediBase_.get(); }
  void setPrediBase(ns::Object* base) override;
  void setActiveOmbrette(ns::Object* driver) override;
  ns::Object* activeOmbrette() override { return activeOmbrette_.get(); }

  // Archiver classes.
  const std::string& archiverClassName() const { return archiverClassName_; }
  void setArchiverClassName(std::string name) { archiverClassName_ = std::move(name); }
  const std::string& unarchiverClassName() const { return unarchiverClassName_; }
  void setUnarchiverClassName(std::string name) { unarchiverClassName_ = std::move(name); }
  ns::Class* archiverForType(const std::string& type) override;
  ns::Class* unarchiverForType(const std::string& type) override;

  // Inspector.
  ns::Object* globalInspector() override;
  void setGlobalInspector(ns::Object* inspector) { globalInspector_ = inspector; }
  void createOwnInspector(ns::Object* sender);
  void removeOwnInspector(ns::Object* sender);
  void unsetInspector(ns::Object* inspector);
  void toggleOwnInspector(ns::Object* sender);
  void toggleOwnInspectorStateFromSender(ns::Object* sender);

  // Shared windows, loaded on first use from the bundle of their class.
  ns::Object* predicateFinder() override;
  ns::Object* globalFormManager() override;
  ns::Object* globalFormBrowser() const { return globalFormBrowser_.get(); }
  bool loadNibNamedForClass(const std::string& name, const ns::Class* cls);
  bool loadNibNamedForClassName(const std::string& name, const std::string& className);

  // Folders, from the application-wide coordinator's preferences; tildes
  // are expanded, so the answers can be used as paths.
  ns::Object* globalPreferences();
  ns::Object* preferences() const { return preferences_.get(); }
  void setPreferences(ns::Object* p) { preferences_ = p; }
  std::string ombretteDirectory() override;
  std::string operatorDirectory() override;
  std::string stemmaDirectory() override;
  std::string weightDirectory() override;
  std::string fileDirectory();

  // Scripting interpreter: there is none yet, so callers get nothing.
  ns::Object* interpreterWindow() const { return interpreterWindow_.get(); }
  ns::Object* interpreterView() const { return interpreterView_.get(); }
  ns::Object* interpreter() override { return nullptr; }

  // Window actions.
  void showAlertPanel(ns::Object* sender);
  void showInfoPanel(ns::Object* sender);
  void showEditWindow(ns::Object* sender);
  void showMakroPalette(ns::Object* sender);
  void showInterpreterWindow(ns::Object* sender);
  void showInspector(ns::Object* sender);
  void showPredicateBrowser(ns::Object* sender);
  void showPredicateFinder(ns::Object* sender);
  void showFormBrowser(ns::Object* sender);
  void showHelp(ns::Object* sender);

  // Menu validation.
  bool validateMenuItem(ns::MenuItem* item);
  bool menuActive(ns::MenuItem* item);
  void setSaveMenuCell(ns::MenuItem* item) { saveMenuCell_ = item; }
  void setRevertToSavedMenuCell(ns::MenuItem* item) { revertToSavedMenuCell_ = item; }

  static ns::Ref<ns::Array> toOneRelationshipKeys();

  // The toolbar group: the coordinator's toolbar "DistributorToolbar" in a
  // window, with the inspector button, the own-inspector switch and the
  // pop-up of the plug-in menu.
  void setupToolbarWithWindow(ns::Window* window);
  ns::Ref<ns::Array> toolbarDefaultItemIdentifiers(ns::Toolbar* toolbar);
  ns::Ref<ns::Array> toolbarAllowedItemIdentifiers(ns::Toolbar* toolbar);
  ns::Ref<ns::ToolbarItem> toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(
      ns::Toolbar* toolbar, const std::string& identifier, bool willBeInserted);
  bool hasOwnInspector() const { return globalInspector_ != nullptr; }

  // Layouts connect their objects through these; false for an unknown name.
  // Outlets: "alertPanel", "infoPanel", "preferences", "editWindow",
  // "globalInspector", "predicateBrowser", "predicateFinder", "makroPalette",
  // "globalFormManager", "globalFormBrowser", "interpreterWindow",
  // "interpreterView".
  bool setOutlet(std::string_view name, ns::Object* value);
  static const std::array<const char*, 12>& outletNames();

  // The user-defaults key of the help web address.
  static constexpr const char* helpAddressKey = "OmbrinoHelpAddress";

 private:
  void showWindowOfLayout(ns::Ref<ns::Object>& field, const std::string& layout);
  ns::Ref<ns::Object>* outletNamed(std::string_view name);
  std::string folderOfPreferences(std::string (OmbrinoPreferences::*folder)() const);

  std::string archiverClassName_ = "NSArchiver";
  std::string unarchiverClassName_ = "TQNXCompatibleUnarchiver";
  ns::Ref<ns::Dictionary> tools_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::Object> alertPanel_, infoPanel_, preferences_, editWindow_, globalInspector_,
      predicateBrowser_, predicateFinder_, makroPalette_, globalFormManager_, globalFormBrowser_,
      interpreterWindow_, interpreterView_;
  ns::Weak<ns::Object> prediBase_;
  ns::Weak<ns::Object> activeOmbrette_;
  ns::Ref<ns::MenuItem> ombrettesMenuCell_, saveMenuCell_, revertToSavedMenuCell_;
};
