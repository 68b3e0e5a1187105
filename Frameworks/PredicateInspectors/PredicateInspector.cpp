#include "Frameworks/PredicateInspectors/PredicateInspector.h"

#include <QStandardItemModel>
#include <array>

#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(PredicateInspector, NamedObjectInspector, 0, [](ns::Class& c) {
  NS_OPERATION(c, "doChangeType:", &PredicateInspector::doChangeType);
  NS_OPERATION(c, "showType", &PredicateInspector::showType);
  NS_OPERATION(c, "changeIt", &PredicateInspector::changeIt);
})

namespace {

using namespace TypeNames;
constexpr std::array<const char*, 12> typeTable = {Generic, Empty,    Predicate, String,
                                                   Integer, Floating, Boolean,   Coproduct,
                                                   List,    Product,  Subset,    Musical};

}  // namespace

const char* PredicateInspector::typeNameOfTag(std::int64_t tag) {
  return tag >= 0 && tag < static_cast<std::int64_t>(typeTable.size()) ? typeTable[tag] : nullptr;
}

std::int64_t PredicateInspector::tagOfTypeName(const std::string& name) {
  for (std::size_t i = 0; i < typeTable.size(); ++i)
    if (name == typeTable[i]) return static_cast<std::int64_t>(i);
  return -1;
}

void PredicateInspector::setTypeMenu(ns::PopUpButton* menu) {
  typeMenu_ = menu;
  if (!menu) return;
  menu->removeAllItems();
  for (std::size_t i = 0; i < typeTable.size(); ++i)
    menu->addItem(typeTable[i], "", static_cast<std::int64_t>(i));
  ns::bindAction(*menu, this, "doChangeType:");
}

GenericPredicate* PredicateInspector::predicate() const {
  return ns::as<GenericPredicate>(patient());
}

void PredicateInspector::displayPatient(Object* sender) {
  showType();
  NamedObjectInspector::displayPatient(sender);
}

void PredicateInspector::showType() {
  GenericPredicate* p = predicate();
  if (typeMenu_) {
    ns::String* name = p ? p->typeName() : nullptr;
    std::int64_t tag = name ? tagOfTypeName(name->str()) : -1;
    std::uint64_t index = ns::NotFound;
    for (std::size_t i = 0; i < typeMenu_->numberOfItems(); ++i)
      if (typeMenu_->itemAtIndex(i)->tag() == tag) index = i;
    if (index == ns::NotFound) {
      if (typeMenu_->widget()) typeMenu_->widget()->setCurrentIndex(-1);
      typeMenu_->setTitle("");
    } else {
      typeMenu_->selectItemAtIndex(index);
      typeMenu_->setTitle(typeMenu_->itemAtIndex(index)->title());
    }
  }
  if (typeField_) {
    GenericForm* form = p ? p->form() : nullptr;
    ns::String* formName = form ? form->name() : nullptr;
    typeField_->setText(formName ? QString::fromStdString(formName->str()) : QString());
  }
  doCanChangeType(typeMenu_.get());
}

void PredicateInspector::doCanChangeType(ns::PopUpButton* menu) {
  if (!menu) return;
  GenericPredicate* p = predicate();
  auto* model =
      menu->widget() ? qobject_cast<QStandardItemModel*>(menu->widget()->model()) : nullptr;
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
    ns::MenuItem* item = menu->itemAtIndex(i);
    const char* type = typeNameOfTag(item->tag());
    if (!type) continue;
    item->setEnabled(!p || p->canChangeTypeString(type));
    if (model && model->item(static_cast<int>(i)))
      model->item(static_cast<int>(i))->setEnabled(item->isEnabled());
  }
}

void PredicateInspector::doChangeType(Object* sender) {
  auto* menu = ns::as<ns::PopUpButton>(sender);
  ns::MenuItem* item = menu ? menu->selectedItem() : nullptr;
  if (item) typeTag_ = static_cast<std::int32_t>(item->tag());
  // The new patient may name another layout, which replaces this inspector.
  Ref<Object> self(this);
  Ref<ObjectInspectorDriver> driver(owner());
  Ref<Object> before(patient());
  std::string typeBefore = before && predicate()->typeString() ? predicate()->typeString() : "";
  bool changed = changeIt();
  Ref<Object> after(patient());
  bool patientChanged =
      changed && (after != before ||
                  typeBefore != (predicate()->typeString() ? predicate()->typeString() : ""));
  if (!driver) return;
  driver->setSelectedObject(after);
  // A converted patient must be saved with its document.
  if (patientChanged) {
    driver->setPatientEdited(true);
    driver->displayPatient(this);
  }
}

bool PredicateInspector::changeIt() {
  GenericPredicate* p = predicate();
  if (!p) return false;
  const char* type = typeNameOfTag(typeTag_);
  if (!type) return true;
  Ref<GenericPredicate> converted(p->changeTypeString(type));
  if (!converted) return false;
  if (converted.get() != p) setPatient(converted);
  return true;
}

void PredicateInspector::revert(Object*) {
  Ref<Object> saved(savedPatient());
  if (!saved) return ns::beep();
  if (!ns::runAlertPanel("Revert", "Revert predicate to previous state?", {"Revert", "Cancel"}))
    return;
  setPatient(saved);
  if (ObjectInspectorDriver* driver = owner()) driver->setSelectedObject(saved);
  if (revertButton()) revertButton()->setEnabled(false);
}

void PredicateInspector::refuseEdit() {
  if (ObjectInspectorDriver* driver = owner())
    driver->update();
  else
    displayPatient(this);
}
