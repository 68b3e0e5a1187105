#pragma once
// An inspector with a one-column browser of the patient's children. The
// column is never valid, so every redisplay reloads it.

#include "Frameworks/PredicateInspectors/PredicateInspector.h"
#include "Platform/AppKit/Browser.h"

class ChildListInspector : public PredicateInspector {
  NS_CLASS(ChildListInspector)
 public:
  void setChildBrowser(ns::Browser* browser);
  ns::Browser* childBrowser() const { return childBrowser_.get(); }

  void displayPatient(ns::Object* sender) override;

  int browserNumberOfRowsInColumn(ns::Browser* browser, int column) const;
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell, int row,
                                         int column);
  bool browserIsColumnValid(ns::Browser* browser, int column) const;

 protected:
  // Fills the cell of one child; every cell is a leaf.
  virtual void showChild(GenericPredicate& child, ns::BrowserCell& cell) const;
  // The images named by the child's type name and that name with "H".
  static void showTypeImages(const GenericPredicate& child, ns::BrowserCell& cell);

 private:
  ns::Ref<ns::Browser> childBrowser_;
};
