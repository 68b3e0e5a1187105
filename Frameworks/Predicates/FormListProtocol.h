#pragma once
// Who keeps a list of forms: a predicate-base document or the form manager.

namespace ns {
class Object;
}
class GenericPredicate;

class FormListProtocol {
 public:
  virtual ~FormListProtocol() = default;
  virtual GenericPredicate* formList() = 0;
  virtual ns::Object* addForm(ns::Object* form) = 0;
};
