#pragma once
// The check boxes of a form inspector: the form's permissions, its
// unique-name flag and its lock. Locking asks first and cannot be undone; on
// a locked form every check and the name field are disabled.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <string>

namespace ns {
class Object;
}

class GenericForm;

struct FormChecks {
  QPointer<QCheckBox> uniqueName, changeName, changeType, changeValue, lockedForm;

  bool holds(QObject* control) const;
  void show(const GenericForm* form, QLineEdit* nameField) const;
  enum class Edit { NotMine, Accepted, Refused };
  // Writes a check or the name field into the form. Refused when the form
  // kept its state or the name is another listed form's (the field is then
  // restored, with a beep).
  Edit edit(QObject* control, GenericForm& form, QLineEdit* nameField, ns::Object* manager) const;
};

// Whether renaming the form would give it the name of another form of the
// manager's list while it needs a unique name.
bool nameTakenByAnotherForm(const GenericForm& form, const std::string& name, ns::Object* manager);
