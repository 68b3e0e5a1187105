#pragma once
// The browser and editor of the list of all forms (layout "FormBrowser",
// loaded by a coordinator, which gets the manager as its
// "globalFormManager" and the panel as its "globalFormBrowser"): column 0
// the list, each later column the values of the form selected before it;
// new forms, cut, copy and paste ("pred"), and the form-list file (one
// archived list, extension "form") saved, loaded and reverted. A read or
// save that fails keeps the list, the file name and the edited mark.

#include <cstdint>
#include <string>

#include "Frameworks/Predicates/FormListProtocol.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"

class FormManager : public ns::WindowController, public FormListProtocol {
  NS_CLASS(FormManager)
 public:
  // The list of all forms, holding the list form.
  FormManager();

  void setOwner(ns::Object* owner) { owner_ = owner; }
  ns::Object* owner() const { return owner_.get(); }
  ns::Browser* browser() const { return browser_.get(); }
  void setBrowser(ns::Browser* browser);
  ns::Window* browserWindow() const { return browserWindow_.get(); }
  void setBrowserWindow(ns::Window* window) { browserWindow_ = window; }
  void setX(ns::Cell* field) { x_ = field; }
  void setY(ns::Cell* field) { y_ = field; }
  ns::Cell* x() const { return x_.get(); }
  ns::Cell* y() const { return y_.get(); }
  // Loads column 0, restores the panel's frame, takes the owner's inspector
  // and, when there is none yet, becomes the forms' source for readers.
  void awakeFromNib();

  GenericPredicate* formList() override { return myFormList_.get(); }
  ns::Object* selected() const { return selected_.get(); }
  ns::BrowserCell* selectedCell() const { return selectedCell_.get(); }
  // The browser's selected cell becomes the remembered one.
  void setSelectedCell(ns::Browser* browser);
  ns::Object* manager() const { return manager_.get(); }
  FormManager* setManager(ns::Object* manager);
  void signInManager(ns::Object* manager);
  void signOutManager(ns::Object* manager);
  void setDocumentEdited(bool edited);
  bool isDocumentEdited() const { return edited_; }
  void invalidate();

  // Editing.
  ns::Object* addForm(ns::Object* form) override;
  FormManager* addPredicateForm(ns::Object* form);
  FormManager* addPredicate(ns::Object* form) { return addPredicateBefore(form, nullptr); }
  FormManager* addPredicateBefore(ns::Object* form, ns::Object* successor);
  FormManager* newForm(ns::Object* sender);
  ns::Object* before(ns::Object* value) { return neighbour(value, -1); }
  ns::Object* after(ns::Object* value) { return neighbour(value, 1); }
  ns::Ref<ns::Object> removePredicate(ns::Object* value);
  ns::Ref<ns::Object> removePredicateAt(std::uint64_t index);
  FormManager* deletePredicate(ns::Object* value);
  FormManager* deletePredicateAt(std::uint64_t index);
  // Takes the unlocked selection out of the form selected left of it.
  FormManager* deleteForm(ns::Object* sender);

  void copyToPasteboard(ns::Pasteboard* pasteboard);
  // The edit menu's action; the object's own copy() stays callable beside it.
  using ns::Object::copy;
  void copy(ns::Object* sender);
  void cut(ns::Object* sender);
  void paste(ns::Object* sender);
  void pasteboardProvideDataForType(ns::Pasteboard*, const std::string&) {}

  // Files. Each answers the manager on success, none otherwise.
  const std::string& filename() const { return filename_; }
  void setFilename(const std::string& path);
  FormManager* save(ns::Object* sender);
  FormManager* saveAs(ns::Object* sender);
  FormManager* loadFile(const std::string& path);
  void revertToSaved(ns::Object* sender);

  // The value's row and column on the current selection path, -1 each
  // when it is not there.
  struct Place {
    int row = -1;
    int column = -1;
  };
  Place placeOfPredicate(const ns::Object* value) const;
  void setSelectedObject(ns::Object* value);
  void setSelectedFrom(ns::Browser* sender);
  ns::Object* selectedInColumn(int column) const;
  ns::Object* browserSelectedInColumn(ns::Browser* browser, int column);
  ns::Object* browserPredicateAtRowInColumn(ns::Browser* browser, int row, int column);
  int browserNumberOfRowsInColumn(ns::Browser* browser, int column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell, int row,
                                         int column);
  // Selects the row of the remembered cell in the column; NO when the
  // column does not hold it. The text is not looked at.
  bool browserSelectCellWithStringInColumn(ns::Browser* browser, const std::string& text,
                                           int column);
  bool browserIsColumnValid(ns::Browser*, int) { return false; }
  bool windowShouldClose(ns::Object*) { return true; }
  void windowDidBecomeKey(ns::Object* sender);

 private:
  ns::Object* inspector() const;
  GenericPredicate* container() const;
  GenericPredicate* containerOfColumn(int column) const;
  ns::Object* neighbour(ns::Object* value, int offset);
  // The list in the file, or none after telling why.
  ns::Ref<GenericPredicate> readFormList(const std::string& path);
  void markChanged();
  void showTitle(const std::string& title);
  void addFormOnce(ns::Object* form, std::vector<const ns::Object*>& added);

  ns::Weak<ns::Object> owner_;
  ns::Weak<ns::Object> inspector_;
  ns::Ref<ns::Browser> browser_;
  ns::Ref<ns::Window> browserWindow_;
  ns::Ref<ns::BrowserCell> selectedCell_;
  ns::Weak<ns::Object> manager_;
  ns::Ref<ns::Cell> x_;
  ns::Ref<ns::Cell> y_;
  ns::Ref<GenericPredicate> myFormList_;
  ns::Ref<ns::Object> selected_;
  bool browserIsValid_ = false;
  bool edited_ = false;
  std::int64_t columnChanged_ = -1;
  std::string filename_;
};
