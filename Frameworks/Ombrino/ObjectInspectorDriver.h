#pragma once
// Owns the inspector panel: told the selected object, it loads the inspector
// layout that the object names ("inspectorNibFile") and shows the
// inspector's pages in its box, as tabs of its tab view or one at a time with
// the page menu. Objects without an inspector layout go to the scripting
// interpreter's key-value browser when that class is loaded. An emancipated
// copy is a resizable driver of its own that lives until its panel closes.
// The panel's frame is kept in the user defaults under the driver's class
// name.

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include "Frameworks/Ombrino/GenericObjectInspector.h"
#include "Platform/AppKit/PopUpButton.h"

class ObjectInspectorDriver : public ns::Object {
  NS_CLASS(ObjectInspectorDriver)
 public:
  ObjectInspectorDriver();
  ~ObjectInspectorDriver() override;

  // The layouts' contents: a panel with the short-information field, the
  // page menu, a box and the tab view.
  void makePanel(bool resizable);
  void awakeFromNib();

  void setOwner(ns::Object* owner) { owner_ = owner; }
  ns::Object* owner() const { return owner_.get(); }
  void setObjectInspector(GenericObjectInspector* inspector) { objectInspector_ = inspector; }
  GenericObjectInspector* objectInspector() const { return objectInspector_.get(); }
  void setManager(ns::Object* manager);
  ns::Object* manager() const { return manager_.get(); }
  ns::Object* selected() const { return selected_.get(); }
  QTabWidget* tabView() const { return tabView_; }
  ns::PopUpButton* inspectorMenuBtn() const { return inspectorMenuBtn_.get(); }
  ns::Object* inspectorMenu() const {
    return inspectorMenuBtn_ ? inspectorMenuBtn_->target() : nullptr;
  }
  ns::Window* inspectorPanel() const { return inspectorPanel_.get(); }
  QWidget* inspectorBox() const { return inspectorBox_; }
  QWidget* boxContentView() const;
  ns::Object* patient() const;
  ns::Object* savedPatient() const;
  void setPatientEdited(bool edited);

  void setSelectedObject(ns::Object* object);
  void deselect(ns::Object* sender) { setSelectedObject(nullptr); }
  void displayPatient(ns::Object* sender);
  void update();
  void loadInspectorFor(ns::Object* object);
  void loadDefaultInspector();
  void selectInspectorSubview(ns::Object* sender);
  void updateMenuButton();
  void revert(ns::Object* sender);
  void showClass();
  void debugSelectInspectorSubview(ns::Object* sender);
  void showInspectorSubview(ns::Object* sender) { debugSelectInspectorSubview(sender); }
  void showInspectorPanel(ns::Object* sender);
  ns::Ref<ObjectInspectorDriver> emancipatedCopyOfInspector();
  // The menu's action: the copy lives on with its panel.
  void emancipatedCopyOfInspector(ns::Object* sender) { emancipatedCopyOfInspector(); }
  void emancipateFromWindow(ns::Window* window);
  void windowWillClose(ns::Object* notification);
  bool windowShouldClose(ns::Object* window);
  void showKVBrowserForObject(ns::Object* object);
  void showKVBrowserWithSelection(ns::Object* sender) { showKVBrowserForObject(selected()); }
  void setShortInfo(const std::string& text);
  std::string shortInfo() const;

  static bool needsToRegisterAsObserver() { return false; }
  // The key-value browser class and its class operation, found at run time.
  static constexpr const char* kvBrowserClassName = "TQKVBrowser";
  static constexpr const char* kvBrowserOperation = "kvBrowserWithRootObject:interpreter:";

 private:
  void setBoxContentView(QWidget* view);
  ns::Weak<ns::Object> owner_;
  ns::Ref<ns::Object> manager_;
  ns::Ref<ns::Object> selected_;
  bool inspectorChanged_ = true;
  bool isAwake_ = false;
  ns::Ref<ns::Window> inspectorPanel_;
  ns::Ref<GenericObjectInspector> objectInspector_;
  QPointer<QGroupBox> inspectorBox_;
  ns::Ref<ns::PopUpButton> inspectorMenuBtn_;
  QPointer<QTabWidget> tabView_;
  QPointer<QLabel> shortInfoTextField_;
  // An emancipated copy keeps itself until its panel closes.
  ns::Ref<ObjectInspectorDriver> keptAlive_;
};
