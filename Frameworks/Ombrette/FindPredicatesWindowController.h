#pragma once
// The find panel of a plug-in window: its content view is the "Import" tab,
// where the user states the search that the driver (the delegate) runs. Until
// the layout "FindPredicatesPanel" is loaded the find text and the levels
// live in the controller; afterwards the find text lives in its field. The two
// switches tell the driver to read its data when its window becomes key and
// to write them when it resigns key.

#include <QPointer>
#include <QWidget>
#include <string>

#include "Frameworks/Ombrette/FindPredicateSpecification.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/AppKit/WindowController.h"

class FindPredicatesWindowController : public ns::WindowController,
                                       public FindPredicateSpecification {
  NS_CLASS(FindPredicatesWindowController)
 public:
  // The controls its layout makes; text fields and buttons are cells.
  struct Outlets {
    // The window's content, which the driver shows as its "Import" tab.
    QPointer<QWidget> contentView;
    ns::Ref<ns::Cell> findNameTextField;
    ns::Ref<ns::Cell> findLevelsTextField;
    ns::Ref<ns::PopUpButton> findLevelsMenu;
    ns::Ref<ns::PopUpButton> findWhatPopUpButton;
    ns::Ref<ns::PopUpButton> findHowPopUpButton;
    ns::Ref<ns::Cell> findSourceTextField;
    ns::Ref<ns::PopUpButton> findSourceMenu;
    ns::Ref<ns::Cell> cascadeSearchButton;
    ns::Ref<ns::Cell> readOmbretteDataIfBecomeKeySwitch;
    ns::Ref<ns::Cell> writeOmbretteDataIfResignKeySwitch;
    ns::Ref<ns::TableView> importTableView;
  };

  static const char* findPredicatesPanelNibName() { return "FindPredicatesPanel"; }

  // The defaults: empty find text, unlimited levels, every switch off.
  FindPredicatesWindowController();
  ~FindPredicatesWindowController() override;

  const Outlets& outlets() const { return outlets_; }
  // Called by the layout with its window and controls, then awakeFromNib.
  void connectLayout(ns::Window* window, Outlets outlets);
  void awakeFromNib();

  ns::TableView* importTableView() const { return outlets_.importTableView.get(); }
  // The content view of the window; asking for it loads the layout. Whoever
  // shows it elsewhere takes it out of the window.
  QWidget* importView();

  // The driver; not retained.
  ns::Object* delegate() const { return delegate_.get(); }
  void setDelegate(ns::Object* delegate) { delegate_ = delegate; }

  std::string findString() const override;
  void setFindString(const std::string& text);
  int findWhat() const override;
  int findHow() const override;
  int findSource() const override;
  void setFindSource(int source);
  std::int32_t findLevels() const override { return levels_; }
  void setFindLevels(std::int32_t levels);
  bool cascadeSearch() const override { return cascadeSearch_; }
  void setCascadeSearch(bool flag);
  bool readOmbretteDataIfBecomeKey() const { return readIfBecomeKey_; }
  void setReadOmbretteDataIfBecomeKey(bool flag);
  bool writeOmbretteDataIfResignKey() const { return writeIfResignKey_; }
  void setWriteOmbretteDataIfResignKey(bool flag);

  // Actions of the layout.
  void changeFindSource(ns::Object* sender);
  void changeFindLevels(ns::Object* sender);
  void cascadeSearchToggle(ns::Object* sender);
  // Only the two switches set a flag; any other sender is ignored.
  void readWriteToggle(ns::Object* sender);
  void newPressed(ns::Object* sender);
  void doSearch(ns::Object* sender);
  void readOmbretteData(ns::Object* sender);
  void writeOmbretteData(ns::Object* sender);

 protected:
  // The panel keeps its own title: it belongs to no document.
  std::string windowTitleForDocumentDisplayName(const std::string&) override {
    return "Find Predicates";
  }

 private:
  // Sends the selector with the controller to the delegate when it answers.
  void tellDelegate(const char* selector);

  ns::Weak<ns::Object> delegate_;
  std::string findString_;
  std::int32_t levels_ = -2;
  bool cascadeSearch_ = false;
  bool readIfBecomeKey_ = false;
  bool writeIfResignKey_ = false;
  Outlets outlets_;
};
