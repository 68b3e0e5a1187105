#pragma once
// Turns a score read from a score file into predicates. It holds a share of
// the shared list and value forms for as long as it lives; the form manager
// it is given is not kept.

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/SimpleForm.h"

class ScoreFileReader : public ns::Object {
  NS_CLASS(ScoreFileReader)
 public:
  ScoreFileReader();
  void setFormManager(ns::Object* manager);

 private:
  ns::Ref<CompoundForm> listForm_;
  ns::Ref<SimpleForm> valueForm_;
};
