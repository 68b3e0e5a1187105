#pragma once
// The base of every inspector: the inspected object (the patient, not
// retained), its pages, the changed/edited/new flags and the revert button.
// A page is a titled box (QGroupBox) directly inside the subview container;
// the page menu shows its title, the tab or the driver's box its content view
// (the page's one child widget). Content views lent to the driver's tab view
// come back to their pages before the menu is set up again and when the
// inspector goes.

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <vector>

#include "Platform/AppKit/Window.h"

class ObjectInspectorDriver;

class GenericObjectInspector : public ns::Object {
  NS_CLASS(GenericObjectInspector)
 public:
  GenericObjectInspector();
  ~GenericObjectInspector() override;

  // Fills subview container, default and current page when the layout did not.
  virtual void awakeFromNib();

  void setPanel(ns::Window* panel) { panel_ = panel; }
  ns::Window* panel() const { return panel_.get(); }
  void setSubviewContainer(QWidget* v) { subviewContainer_ = v; }
  QWidget* subviewContainer() const { return subviewContainer_; }
  void setDefaultView(QGroupBox* v) { defaultView_ = v; }
  QGroupBox* defaultView() const { return defaultView_; }
  void setCurrentView(QGroupBox* v) { currentView_ = v; }
  QGroupBox* currentView() const { return currentView_; }
  void setUseTabView(bool use) { useTabView_ = use; }
  bool useTabView() const { return useTabView_; }
  int defaultTabViewIndex() const { return defaultTabViewIndex_; }
  void setRevertButton(QPushButton* b) { revertButton_ = b; }
  QPushButton* revertButton() const { return revertButton_; }

  std::vector<QGroupBox*> pages() const;
  static QWidget* contentViewOfPage(QGroupBox* page);

  std::string identifierForInt(int i) const;
  void setUpMenu();
  void updateMenuSelection();
  // Null in tab mode.
  QWidget* inspectorSubview() const;
  void saveCurrentViewContent(QWidget* view);
  void setCurrentViewIndex(int i);
  void selectInspectorSubview(ns::Object* sender);

  void setOwner(ObjectInspectorDriver* owner);
  ObjectInspectorDriver* owner() const;
  ns::Object* patient() const { return patient_.get(); }
  ns::Object* savedPatient() const { return savedPatient_.get(); }
  bool patientEdited() const { return patientEdited_; }
  bool patientChanged() const { return patientChanged_; }
  bool patientNew() const { return patientNew_; }
  void setPatientNew(bool isNew) { patientNew_ = isNew; }

  virtual void setPatient(ns::Object* patient);
  virtual void savePatient();
  void setPatientEdited(bool edited);
  // The action of the inspector's controls. Subclasses store the value of
  // the control into the patient first and then call the base, which marks
  // the patient edited and has the driver display it. setValue is the same
  // for senders that are no Qt controls.
  virtual void setValueFromControl(QObject* control);
  void setValue(ns::Object* sender);
  virtual void revert(ns::Object* sender);
  virtual void displayPatient(ns::Object* sender);
  void showObjectInspector(ns::Object* sender);

 protected:
  void setSavedPatient(ns::Object* copy) { savedPatient_ = copy; }
  void forgetPatient();

 private:
  void takeBackTabbedContents();

  ns::Weak<ns::Object> owner_;
  ns::Ref<ns::Window> panel_;
  QPointer<QGroupBox> defaultView_;
  QPointer<QWidget> subviewContainer_;
  QPointer<QGroupBox> currentView_;
  bool useTabView_ = true;
  int defaultTabViewIndex_ = 0;
  ns::Weak<ns::Object> patient_;
  ns::Ref<ns::Object> savedPatient_;
  bool patientChanged_ = false;
  bool patientEdited_ = false;
  bool patientNew_ = false;
  QPointer<QPushButton> revertButton_;
  std::vector<std::pair<QPointer<QGroupBox>, QPointer<QWidget>>> tabbed_;
};
