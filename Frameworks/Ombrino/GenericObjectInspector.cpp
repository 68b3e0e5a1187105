#include "Frameworks/Ombrino/GenericObjectInspector.h"

#include <QVBoxLayout>

#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"

using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(GenericObjectInspector, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setValue:", &GenericObjectInspector::setValue);
  NS_OPERATION(c, "revert:", &GenericObjectInspector::revert);
  NS_OPERATION(c, "displayPatient:", &GenericObjectInspector::displayPatient);
  NS_OPERATION(c, "selectInspectorSubview:", &GenericObjectInspector::selectInspectorSubview);
  NS_OPERATION(c, "showObjectInspector:", &GenericObjectInspector::showObjectInspector);
  NS_OPERATION(c, "patient", &GenericObjectInspector::patient);
})

namespace {

const char* identifierProperty = "tqIdentifier";

void placeIn(QWidget* holder, QWidget* view) {
  if (!holder->layout()) holder->setLayout(new QVBoxLayout);
  holder->layout()->addWidget(view);
  view->show();
}

}  // namespace

GenericObjectInspector::GenericObjectInspector() = default;

GenericObjectInspector::~GenericObjectInspector() {
  if (patientNew_) forgetPatient();
  takeBackTabbedContents();
  if (subviewContainer_ && !subviewContainer_->parent()) delete subviewContainer_.data();
}

void GenericObjectInspector::awakeFromNib() {
  if (!subviewContainer_ && panel_) subviewContainer_ = panel_->contentView();
  if (!defaultView_) {
    auto all = pages();
    if (!all.empty()) defaultView_ = all.front();
  }
  if (!currentView_) currentView_ = defaultView_;
}

std::vector<QGroupBox*> GenericObjectInspector::pages() const {
  std::vector<QGroupBox*> found;
  if (subviewContainer_)
    for (QObject* child : subviewContainer_->children())
      if (auto* page = qobject_cast<QGroupBox*>(child)) found.push_back(page);
  return found;
}

QWidget* GenericObjectInspector::contentViewOfPage(QGroupBox* page) {
  if (!page) return nullptr;
  for (QObject* child : page->children())
    if (auto* w = qobject_cast<QWidget*>(child)) return w;
  return nullptr;
}

std::string GenericObjectInspector::identifierForInt(int i) const {
  return className() + std::to_string(i);
}

void GenericObjectInspector::setOwner(ObjectInspectorDriver* owner) { owner_ = owner; }

ObjectInspectorDriver* GenericObjectInspector::owner() const {
  return ns::as<ObjectInspectorDriver>(owner_.get());
}

void GenericObjectInspector::setUpMenu() {
  ObjectInspectorDriver* driver = owner();
  ns::PopUpButton* menu = driver ? driver->inspectorMenuBtn() : nullptr;
  QTabWidget* tabs = driver ? driver->tabView() : nullptr;
  auto all = pages();
  if (menu) menu->removeAllItems();
  takeBackTabbedContents();
  if (useTabView_) {
    if (!tabs)
      ns::log::error("GenericObjectInspector error: use_tabView && not tabView");
    else
      tabs->clear();
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    QGroupBox* page = all[i];
    int n = static_cast<int>(i);
    if (menu)
      menu->addItem(page->title().toStdString(), std::string(1, static_cast<char>('1' + n)), n);
    if (page == defaultView_) defaultTabViewIndex_ = n;
    if (!useTabView_ || !tabs) continue;
    QWidget* content = contentViewOfPage(page);
    if (!content) continue;
    int at = tabs->addTab(content, page->title());
    tabbed_.emplace_back(page, content);
    content->setProperty(identifierProperty, QString::fromStdString(identifierForInt(n)));
    if (page == currentView_) tabs->setCurrentIndex(at);
  }
}

void GenericObjectInspector::takeBackTabbedContents() {
  for (auto& [page, content] : tabbed_)
    if (page && content) placeIn(page, content);
  tabbed_.clear();
}

void GenericObjectInspector::updateMenuSelection() {
  ObjectInspectorDriver* driver = owner();
  if (!driver || !driver->inspectorMenuBtn()) return;
  std::int64_t index = -1;
  if (useTabView_ && driver->tabView()) {
    index = driver->tabView()->currentIndex();
  } else {
    auto all = pages();
    auto it = std::find(all.begin(), all.end(), currentView_.data());
    if (it != all.end()) index = it - all.begin();
  }
  if (index >= 0) driver->inspectorMenuBtn()->selectItemAtIndex(static_cast<std::uint64_t>(index));
  driver->updateMenuButton();
}

QWidget* GenericObjectInspector::inspectorSubview() const {
  if (useTabView_) {
    ns::log::debug("-[GenericObjectInspector inspectorSubview] called with use_tabView");
    return nullptr;
  }
  return contentViewOfPage(currentView_);
}

void GenericObjectInspector::saveCurrentViewContent(QWidget* view) {
  if (useTabView_ || !view) return;
  if (currentView_ && !contentViewOfPage(currentView_))
    placeIn(currentView_, view);
  else
    ns::log::debug(
        "saveCurrentViewContent mistake? o.k. when while ObjectInspectorDriver awakeFromNib?");
}

void GenericObjectInspector::setCurrentViewIndex(int i) {
  if (useTabView_) {
    QTabWidget* tabs = owner() ? owner()->tabView() : nullptr;
    if (!tabs) return;
    QString id = QString::fromStdString(identifierForInt(i));
    for (int t = 0; t < tabs->count(); ++t)
      if (tabs->widget(t)->property(identifierProperty).toString() == id) tabs->setCurrentIndex(t);
    return;
  }
  auto all = pages();
  if (i >= 0 && static_cast<std::size_t>(i) < all.size()) currentView_ = all[i];
}

void GenericObjectInspector::selectInspectorSubview(Object* sender) {
  if (!sender) {
    setCurrentViewIndex(defaultTabViewIndex_);
  } else if (sender->respondsTo("selectedItem")) {
    if (auto* item = ns::as<ns::MenuItem>(sender->perform("selectedItem").get()))
      setCurrentViewIndex(static_cast<int>(item->tag()));
  }
  updateMenuSelection();
}

void GenericObjectInspector::forgetPatient() {
  patient_ = nullptr;
  patientChanged_ = true;
  patientEdited_ = false;
  patientNew_ = false;
}

void GenericObjectInspector::setPatient(Object* patient) {
  patientChanged_ = true;
  patientEdited_ = false;
  patient_ = patient;
  savePatient();
}

void GenericObjectInspector::savePatient() { savedPatient_ = nullptr; }

void GenericObjectInspector::setPatientEdited(bool edited) {
  patientEdited_ = edited;
  Object* manager = owner() ? owner()->manager() : nullptr;
  if (!manager) return;
  if (!patientNew_ && manager->respondsTo("setDocumentEdited:"))
    manager->perform("setDocumentEdited:", {ns::Number::withBool(edited)});
  if (manager->respondsTo("invalidate")) manager->perform("invalidate");
}

void GenericObjectInspector::setValue(Object*) { setValueFromControl(nullptr); }

void GenericObjectInspector::setValueFromControl(QObject*) {
  Ref<ObjectInspectorDriver> driver(owner());
  if (!driver) return;
  driver->setPatientEdited(true);
  driver->displayPatient(this);
}

void GenericObjectInspector::revert(Object*) {
  patient_ = nullptr;
  savedPatient_ = nullptr;
  patientEdited_ = false;
  patientNew_ = false;
  patientChanged_ = true;
  if (revertButton_) revertButton_->setEnabled(false);
}

void GenericObjectInspector::displayPatient(Object*) {
  if (revertButton_) revertButton_->setEnabled(savedPatient_ && patientEdited_);
  patientChanged_ = false;
}

void GenericObjectInspector::showObjectInspector(Object*) {
  Object* p = patient();
  if (!panel_ && p && p->respondsTo("inspectorNibFile"))
    if (auto name = ns::as<ns::String>(p->perform("inspectorNibFile")))
      loadLayoutFromBundle(name->str(), ns::Bundle::mainBundle(), this);
  if (panel_) panel_->makeKeyAndOrderFront();
}
