#include "Frameworks/Ombrino/NamedObjectInspector.h"

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/String.h"

NS_REGISTER_CLASS(NamedObjectInspector, GenericObjectInspector, 0)

// The field may outlive the inspector; it must not call back then.
NamedObjectInspector::~NamedObjectInspector() { QObject::disconnect(edited_); }

void NamedObjectInspector::setNameField(QLineEdit* field) {
  QObject::disconnect(edited_);
  nameField_ = field;
  if (field)
    edited_ = QObject::connect(field, &QLineEdit::editingFinished, field, [this, field] {
      ns::runAction([&] { setValueFromControl(field); });
    });
}

void NamedObjectInspector::setValueFromControl(QObject* control) {
  ns::Object* p = patient();
  if (control && control == nameField_ && p && p->respondsTo("setNameString:"))
    p->perform("setNameString:", {ns::String::with(nameField_->text().toStdString())});
  GenericObjectInspector::setValueFromControl(control);
}

void NamedObjectInspector::displayPatient(ns::Object* sender) {
  ns::Object* p = patient();
  ns::Ref<ns::Object> name = p && p->respondsTo("nameString") ? p->perform("nameString") : nullptr;
  auto* text = ns::as<ns::String>(name.get());
  if (nameField_) nameField_->setText(text ? QString::fromStdString(text->str()) : QString());
  GenericObjectInspector::displayPatient(sender);
}
