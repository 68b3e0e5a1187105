#pragma once
// The owner of the resizable inspector layout: the layout sets its
// globalInspector, the driver it made.

#include "Platform/Foundation/Class.h"

class GlobalInspectorHolder : public ns::Object {
  NS_CLASS(GlobalInspectorHolder)
 public:
  ns::Object* globalInspector() const { return globalInspector_.get(); }
  void setGlobalInspector(ns::Object* inspector) { globalInspector_ = inspector; }

 private:
  ns::Ref<ns::Object> globalInspector_;
};
