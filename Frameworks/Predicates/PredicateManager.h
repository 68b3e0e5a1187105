#pragma once
// The window of a predicate-base document (layout "PrediBaseBrowser"): a
// column browser over a tree of predicates (column 0 the root's values,
// column c those of the predicate selected in column c - 1), with
// selection, cut, copy and paste ("pred" and plain Lisp text, the text
// written only when a reader asks) and removal. Activating the window binds
// the document's coordinator, inspector and finder to the document.

#include <cstdint>
#include <string>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/TQAppKit/TQSubDocumentWindowController.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Pasteboard.h"

class PrediBaseDocument;

class PredicateManager : public TQSubDocumentWindowController {
  NS_CLASS(PredicateManager)
 public:
  PredicateManager() = default;
  ~PredicateManager() override;

  std::string windowTitleForDocumentDisplayName(const std::string& name) override { return name; }
  ns::Object* distributor() const;
  PrediBaseDocument* prediBaseDocument() const;

  ns::Browser* browser() const { return browser_.get(); }
  void setBrowser(ns::Browser* browser) { browser_ = browser; }
  ns::Window* browserWindow() { return window(); }
  bool browserIsValid() const { return browserIsValid_; }
  void setBrowserIsValid(bool valid) { browserIsValid_ = valid; }
  // The document's edited mark on the window.
  void setDocumentEdited(bool edited);

  GenericPredicate* rootPredicate() const { return rootPredicate_.get(); }
  GenericPredicate* predicateList() const { return rootPredicate_.get(); }
  // A new root reloads column 0; anything but a predicate is no root.
  void setRootPredicate(ns::Object* root);

  ns::Object* selectedPredicate() const { return selectedPredicate_.get(); }
  ns::Object* selected() const { return selectedPredicate_.get(); }
  void setSelectedPredicate(ns::Object* predicate) {
    selectedPredicate_ = predicate;
    columnKnownFor_ = nullptr;
  }
  ns::BrowserCell* selectedCell() const { return selectedCell_.get(); }
  void setNewSelectedCell(ns::BrowserCell* cell) { selectedCell_ = cell; }
  void setSelectedCell(ns::Browser* browser) {
    setNewSelectedCell(browser ? browser->selectedCell() : nullptr);
  }
  // Selects, revalidates, and tells the document and the inspector.
  void setSelectedPredicateAndNotify(ns::Object* predicate);
  void invalidate();

  // Editing. The pasteboard types are "pred" and plain text.
  void copyToPasteboard(ns::Pasteboard* pasteboard);
  void pasteboardProvideDataForType(ns::Pasteboard* pasteboard, const std::string& type);
  // The edit menu's action; the object's own copy() stays callable beside it.
  using ns::Object::copy;
  void copy(ns::Object* sender);
  void cut(ns::Object* sender);
  void paste(ns::Object* sender);
  ns::Object* parentOfPredicate(ns::Object* predicate);
  ns::Object* siblingOfPredicateWithOffset(ns::Object* predicate, std::int32_t offset);
  ns::Object* before(ns::Object* predicate) { return siblingOfPredicateWithOffset(predicate, -1); }
  ns::Object* after(ns::Object* predicate) { return siblingOfPredicateWithOffset(predicate, 1); }
  // What the container gave up; none when nothing was removed.
  ns::Ref<ns::Object> removePredicate(ns::Object* predicate);
  ns::Ref<ns::Object> removePredicateAt(std::uint64_t index);
  PredicateManager* deletePredicate(ns::Object* predicate);
  PredicateManager* deletePredicateAt(std::uint64_t index);

  // Where the predicate lies below the root, found in the model: its index
  // in its container and the container's depth (0 for the root); -1 each
  // for the root itself and what is not below it.
  struct Place {
    int row = -1;
    int column = -1;
  };
  Place placeOfPredicate(const ns::Object* predicate) const;
  void selectPredicate(ns::Object* predicate);

  // The browser's action and delegate.
  void setSelectedFrom(ns::Browser* sender);
  ns::Object* selectedInColumn(int column) const;
  ns::Object* browserSelectedInColumn(ns::Browser* browser, int column);
  ns::Object* browserPredicateAtRowInColumn(ns::Browser* browser, int row, int column);
  int browserNumberOfRowsInColumn(ns::Browser* browser, int column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell, int row,
                                         int column);
  bool browserIsColumnValid(ns::Browser* browser, int column);

  // The window's delegate.
  void windowDidBecomeKey(ns::Object* notification);
  void windowDidBecomeMain(ns::Object*) { predicateManagerDidBecomeActive(); }
  void windowDidResignKey(ns::Object*) {}
  void predicateManagerDidBecomeActive();
  void windowWillClose(ns::Object* notification);

  // Forwarded to the document.
  void addSubDocumentsBrowser(ns::Object* sender);
  void addPredicateBrowser(ns::Object* sender);
  void addOmbretteBrowser(ns::Object* sender);

 protected:
  void windowDidLoad() override;

 private:
  ns::Object* inspector() const;
  ns::Object* finder() const;
  GenericPredicate* containerOfColumn(int column);
  // The column of the selection: known when this window chose it, else found.
  int selectionColumn() const;
  void noteSelectionColumn(int column);
  // Writes the promised text now, while the copied data is still at hand.
  void provideLazyText();

  ns::Ref<ns::Browser> browser_;
  ns::Ref<ns::BrowserCell> selectedCell_;
  ns::Ref<ns::Object> selectedPredicate_;
  ns::Ref<GenericPredicate> rootPredicate_;
  bool browserIsValid_ = false;
  std::int64_t textPromise_ = -1;  // the change count of our unwritten text
  const ns::Object* columnKnownFor_ = nullptr;
  int knownColumn_ = -1;
};
