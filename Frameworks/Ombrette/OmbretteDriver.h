#pragma once
// The plug-in driver every analysis plug-in derives from: its window with
// the tabs "Import" (the find panel's view) and "Evaluation" (the view its
// layout gives) and a toolbar, the find panel, the per-document data and
// weight, forwarding to the coordinator of what it does not answer, the
// window delegate, the run in steps and closing.
//
// Groups and their sources: the main class, IBObjects, WindowDelegate and
// NowOmbretteObject in OmbretteDriver.cpp; the steps in
// OmbretteDriverSteps.cpp; ToolbarController and TableData in
// OmbretteDriverToolbar.cpp and OmbretteDriverTableData.cpp;
// InterpreterAdditions in OmbretteDriverInterpreter.cpp. The data and weight
// group and the search group (members marked [data] and [search]) live in
// OmbretteDriverData.cpp, OmbretteDriverWeights.cpp and
// OmbretteDriverSearch.cpp.
//
// A run of steps (performStepsUntil:) takes one turn of the event loop per
// step; afterSteps() tells when it ends (see StepsReport).

#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/FindPredicateSpecification.h"
#include "Frameworks/Ombrette/NibDrivenOmbretteDriver.h"
#include "Platform/AppKit/TabView.h"
#include "Platform/AppKit/Window.h"

class FindPredicatesWindowController;
class TQTableData;
class TQTableDataViewController;
class StepRun;
class ProgressPanel;
namespace ns {
class TableView;
class Toolbar;
class ToolbarItem;
}  // namespace ns

// How a run of steps ended.
struct StepsReport {
  int requested = 0;  // the count asked for (clamped to 5)
  int done = 0;       // steps that ran to their end
  bool cancelled = false;
  // The driver closed (its own step 5, a menu, Close All, its document).
  bool closed = false;
  // A step raised (and was reported); the steps after it were dropped.
  bool failed = false;
};

// The number a class operation answers, 0 for anything else.
std::int64_t classNumber(ns::Class& cls, std::string_view selector);

class OmbretteDriver : public NibDrivenOmbretteDriver {
  NS_CLASS(OmbretteDriver)
 public:
  OmbretteDriver();
  ~OmbretteDriver() override;

  // --- descriptions ----------------------------------------------------
  static ns::Class* classOmbretteObjectClass() { return &OmbretteObject::staticClass(); }
  // The class operations of a driver class, derived from its model class
  // unless the class states them.
  static std::string ombretteVersionOf(ns::Class& driverClass);
  static int ombretteSpaceOf(ns::Class& driverClass);
  static ns::Class* ombretteObjectClassOf(ns::Class& driverClass);
  ns::Class* ombretteObjectClass() const override;
  const char* ombretteVersion() const;
  std::uint8_t ombretteSpace() const override;

  // --- main class --------------------------------------------------------
  // Subclasses close their own panels first and call this.
  virtual void closeOmbretteWindows();
  ns::Dictionary* generalPurposeDictionary() const { return generalPurposeDictionary_.get(); }
  void showImportView(ns::Object* sender);
  void showEvaluationView(ns::Object* sender);
  void resizeTabViewWithContentSize(ns::TabView* tabView, const ns::Size& contentSize);
  void setTitleWithPrediBaseAndOmbretteKey();
  void wasAwakeFromNib(ns::Object* distributor);
  void tabViewDidSelectTabViewItem(ns::TabView* tabView, ns::TabViewItem* item) {}
  virtual void customAwakeFromNib() {}
  FindPredicatesWindowController* findPredicatesWindowController() const;  // [search]
  // Loads the layout of that name from the bundle of the driver's class.
  bool loadNibSection(const char* name);
  ns::String* directory() const { return nullptr; }
  ns::String* helpDirectory() const { return nullptr; }
  bool getHelpPath(ns::Object*) const { return false; }
  void setPrediBase(ns::Object* base) override;  // [data]
  // Signs out, closes the windows, empties the dictionary and lets the
  // driver go once nothing of it runs any more.
  void closeOmbrette();
  // Forwards what the driver does not answer to its coordinator, or to the
  // coordinator's own forwarding; a message never goes round in a circle.
  ns::Ref<ns::Object> forwardInvocation(std::string_view selector, ns::Args args) override;

  // --- steps ------------------------------------------------------------
  // 1 search, 2 also calculate (doCalculate: else doCalculateWeight:),
  // 3 also hide the window, 4 also close its windows, 5 and more also close
  // the plug-in. Each step runs in its own turn of the event loop under a
  // progress panel "step n of m" with Cancel (and Ctrl+period); a cancel
  // drops the steps not begun. A count of 0 or less does nothing. A run
  // asked for while one is going follows it.
  void performStepsUntil(int count);
  bool isRunningSteps() const;
  // Called once when the runs asked for so far have ended (at once, on the
  // next turn of the event loop, when none is going). Callers that chain
  // work after the runs schedule it from here.
  void afterSteps(std::function<void(const StepsReport&)> done);
  // For plug-in calculations: shows the fraction done in the run's panel
  // and answers whether the user asked to stop (key-down events only).
  bool reportCalculationProgress(double fraction);
  // The panel of the run going on, or null.
  ProgressPanel* progressPanel() const;
  // Whether one of the driver's steps or calculations runs now.
  bool isBusy() const { return busy_ > 0; }

  // --- IBObjects --------------------------------------------------------
  // Asks "Ombrette: Close" first; only "OK" closes.
  void closeOmbrette(ns::Object* sender);
  void doReadData(ns::Object* sender) { readOmbretteData(); }
  void doWriteData(ns::Object* sender) { writeOmbretteData(); }
  virtual void showWindow(ns::Object* sender);
  virtual void hideWindow(ns::Object* sender);
  void showOmbretteInfoPanel(ns::Object* sender);
  void showOmbretteHelpPanel(ns::Object* sender) {}
  void showFindPredicatesWindow(ns::Object* sender);

  // --- WindowDelegate ---------------------------------------------------
  // The find panel's two switches.
  bool readOmbretteDataIfBecomeKey() const;
  bool writeOmbretteDataIfResignKey() const;
  void windowDidBecomeKey(ns::Object* notification);
  void windowDidResignKey(ns::Object* notification);
  bool windowShouldClose(ns::Object* window);
  void ombretteChanged(ns::Object* activeDriver) override;

  // --- NowOmbretteObject ------------------------------------------------
  CompoundPredicate* ombretteData() const;
  void setOmbretteData(CompoundPredicate* data);
  CompoundPredicate* foundPredicates() const;
  void setFoundPredicates(CompoundPredicate* found);
  CompoundPredicate* lastFoundPredicates() const;
  void setLastFoundPredicates(CompoundPredicate* found);
  Weight* weight() const;
  void setWeight(Weight* weight);

  // --- [data] plug-in data and weights ------------------------------------
  void readOmbretteData();
  void writeOmbretteData() override;
  virtual void readCustomData();
  virtual void writeCustomData();
  virtual void newWeight();
  void afterCreatingNewWeight();
  void takeWeightNameFrom(ns::Object* sender);
  virtual void readWeight();
  void writeWeight();
  const std::optional<std::string>& weightfile() const { return weightfile_; }
  void setWeightfile(const char* path);
  virtual ns::Object* loadWeight(ns::Object* sender);
  bool canLoadWeight(ns::Object* weight) const;
  ns::Object* saveWeightAs(ns::Object* sender);
  ns::Object* saveWeight(ns::Object* sender);
  std::uint64_t weightCount() const { return weightCount_; }

  // --- [search] ---------------------------------------------------------
  virtual void doSearchWithFindPredicateSpecification(FindPredicateSpecification* specification);
  // Held by the caller: the root may be a list made for the search.
  ns::Ref<ns::Object> rootPredicateForSearchSpecification(
      FindPredicateSpecification* specification);
  ns::Ref<CompoundPredicate> searchForPredicatesWithFindPredicateSpecification(
      FindPredicateSpecification* specification);
  virtual void initSearchWithFindPredicateSpecification(FindPredicateSpecification* specification);

  // --- ToolbarController ------------------------------------------------
  void setupToolbar();
  void showWeightInInspector(ns::Object* sender);
  ns::Ref<ns::ToolbarItem> toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(
      ns::Toolbar* toolbar, const std::string& identifier, bool willBeInserted);
  ns::Ref<ns::Array> toolbarDefaultItemIdentifiers(ns::Toolbar* toolbar);
  ns::Ref<ns::Array> toolbarAllowedItemIdentifiers(ns::Toolbar* toolbar);

  // --- TableData --------------------------------------------------------
  ns::TableView* importTableView() const;
  void setupImportTableView(ns::TableView* tableView);
  void didLoadFindPredicatesWindowController(FindPredicatesWindowController* controller);
  // "E" "H" "L" "D" "G" "C" "W": index 0..5 the dimension of bit 1 << index.
  static ns::Array* dimensionLabels();
  static int ombretteImportSpaceOf(ns::Class& driverClass);
  static ns::Ref<ns::Array> ombretteImportSpaceLabelsOf(ns::Class& driverClass);
  ns::Ref<ns::Array> ombretteImportSpaceLabels() const;
  static int spaceForTableDataDomainFilter(const TQTableData& tableData, int filter);
  static void tableDataAddRecordsForListPredicate(TQTableData& tableData,
                                                  CompoundPredicate* listPredicate);
  // Rows whose "W" text is "." are left out; a row with a text that is no
  // number (C locale, whole text) is left out too, the rows reported once.
  static void weightAddEventsFromTableDataDomainfilter(Weight& weight, const TQTableData& tableData,
                                                       int filter);

  // --- InterpreterAdditions -----------------------------------------------
  // The interpreter's console ("ScriptInterpreterView", found by name; none
  // without the scripting libraries) as the tab "Script", made once; its
  // interpreter knows the driver as "ombretteDriver" and the coordinator as
  // "distributor". Script files ("lua") start in
  // "~/Library/Application Support/Ombrino/<plug-in name>/Scripts"; the last
  // one chosen is kept in the defaults under "<plug-in name>/LastScript".
  static constexpr const char* interpreterTab = "Script";
  ns::Object* scriptInterpreterViewCreateIfNecessary(bool create);
  ns::Object* scriptInterpreterCreateIfNecessary(bool create);
  void showInterpreterView(ns::Object* sender);
  void loadScriptAction(ns::Object* sender);
  void loadMostRecentScriptAction(ns::Object* sender);
  ns::Ref<ns::String> loadScriptFromStandardDirectoryKeyTypes(const std::string& directory,
                                                              const std::string& key,
                                                              const ns::Array* types);
  ns::Ref<ns::String> loadScript(const std::string& path);
  std::string scriptsDirectory() const;
  std::string lastScriptKey() const { return std::string(ombretteName()) + "/LastScript"; }

  // --- layout outlets -----------------------------------------------------
  ns::Window* myWindow() const { return myWindow_.get(); }
  void setMyWindow(ns::Window* window);
  ns::Window* myInfoPanel() const { return myInfoPanel_.get(); }
  void setMyInfoPanel(ns::Window* panel) { myInfoPanel_ = panel; }
  QLineEdit* weightName() const { return weightName_; }
  void setWeightName(QLineEdit* field);
  ns::TabView* tabView() const { return tabView_.get(); }
  StringConverter* myConverter() const { return myConverter_.get(); }
  bool isAwake() const { return isAwake_; }
  bool isInitializingForDocument() const { return isInitializingForDocument_; }

 protected:
  // The name field and the inspector showing the previous weight learn of
  // the current one; weightDidChange also marks the data changed.
  void announceWeight(Weight* previous);
  void weightDidChange(Weight* previous);

  // Keeps the driver and counts a step or calculation running.
  class BusyScope {
   public:
    explicit BusyScope(OmbretteDriver& driver);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    ns::Ref<OmbretteDriver> driver_;
  };

 private:
  friend class StepRun;
  StepRun& steps();
  void finishClose();
  // The weight's name in the name field ("No weight", disabled, without one).
  void showWeightName();
  // Where the weight panels start: the folder of weightfile, else the
  // coordinator's weight folder and the plug-in name.
  std::string weightFolder() const;
  // Saves the weight at path; false (after an alert) when that fails.
  bool writeWeightTo(const std::string& path);
  // Unbinds and lets go of the console, whose interpreter holds the driver.
  void dropInterpreterView();

  ns::Ref<ns::Window> myWindow_;
  ns::Ref<ns::Window> myInfoPanel_;
  QPointer<QLineEdit> weightName_;
  ns::Ref<FindPredicatesWindowController> findPredicatesWindowController_;
  ns::Ref<ns::TabView> tabView_;
  ns::Ref<ns::Toolbar> toolbar_;
  ns::Ref<ns::View> interpreterView_;
  ns::Ref<TQTableDataViewController> importTableController_;
  bool isAwake_ = false;
  ns::Ref<StringConverter> myConverter_;
  std::optional<std::string> weightfile_;
  std::uint64_t weightCount_ = 0;
  ns::Ref<ns::Dictionary> generalPurposeDictionary_;
  bool isInitializingForDocument_ = false;
  ns::Ref<StepRun> steps_;
  std::vector<std::string> forwarding_;
  int busy_ = 0;
  bool closing_ = false;  // asked to close while busy
  bool closed_ = false;
  mutable std::string versionCache_;
};
