#include "Frameworks/PredicateInspectors/FormChecks.h"

#include "Frameworks/Predicates/FormListProtocol.h"
#include "Frameworks/Predicates/GenericForm.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Panels.h"

namespace {

constexpr const char* lockMessage =
    "Locking a form is not reversible. Once a form is locked, it cannot be changed in any way or "
    "unlocked. Proceed?";

struct FlagState {
  bool name, type, value, unique, locked;
  bool operator==(const FlagState&) const = default;
};

FlagState stateOf(const GenericForm& f) {
  return {f.allowsToChangeName(), f.allowsToChangeType(), f.allowsToChangeValue(),
          f.needsUniqueName(), f.isLocked()};
}

}  // namespace

bool FormChecks::holds(QObject* control) const {
  return control && (control == uniqueName || control == changeName || control == changeType ||
                     control == changeValue || control == lockedForm);
}

void FormChecks::show(const GenericForm* form, QLineEdit* nameField) const {
  bool locked = form && form->isLocked();
  auto put = [&](QCheckBox* box, bool on) {
    if (!box) return;
    QSignalBlocker quiet(box);
    box->setChecked(on);
    box->setEnabled(!locked);
  };
  put(changeName, form && form->allowsToChangeName());
  put(changeType, form && form->allowsToChangeType());
  put(changeValue, form && form->allowsToChangeValue());
  put(uniqueName, form && form->needsUniqueName());
  put(lockedForm, locked);
  if (nameField) nameField->setEnabled(!locked);
}

FormChecks::Edit FormChecks::edit(QObject* control, GenericForm& form, QLineEdit* nameField,
                                  ns::Object* manager) const {
  if (control && control == nameField) {
    std::string name = nameField->text().toStdString();
    std::string before = form.nameString() ? form.nameString() : "";
    if (nameTakenByAnotherForm(form, name, manager)) {
      nameField->setText(QString::fromStdString(before));
      ns::beep();
      return Edit::Refused;
    }
    form.setNameString(name.c_str());
    return before == (form.nameString() ? form.nameString() : "") ? Edit::Refused : Edit::Accepted;
  }
  auto* box = qobject_cast<QCheckBox*>(control);
  if (!box || !holds(box)) return Edit::NotMine;
  FlagState before = stateOf(form);
  bool on = box->isChecked();
  if (box == changeName)
    form.setAllowsToChangeName(on);
  else if (box == changeType)
    form.setAllowsToChangeType(on);
  else if (box == changeValue)
    form.setAllowsToChangeValue(on);
  else if (box == uniqueName)
    form.setNeedsUniqueName(on);
  else if (ns::runAlertPanel("Lock Form", lockMessage, {"OK", "Cancel"}))
    form.setLocked(on);
  return stateOf(form) == before ? Edit::Refused : Edit::Accepted;
}

bool nameTakenByAnotherForm(const GenericForm& form, const std::string& name, ns::Object* manager) {
  if (!form.needsUniqueName()) return false;
  auto* lists = dynamic_cast<FormListProtocol*>(manager);
  GenericPredicate* list = lists ? lists->formList() : nullptr;
  if (!list) return false;
  for (std::uint32_t i = 0; i < list->count(); ++i) {
    auto* other = ns::as<GenericPredicate>(list->getValueAt(i));
    if (other && other != &form && other->nameString() && name == other->nameString()) return true;
  }
  return false;
}
