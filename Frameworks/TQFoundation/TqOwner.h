#pragma once
// A holder used as the owner when a layout is loaded whose top object the
// caller picks up afterwards: the layout sets the owner's property outlet.
// The property is not retained; it reads null once its object has gone.

#include "Platform/Foundation/Class.h"

class TqOwner : public ns::Object {
  NS_CLASS(TqOwner)
 public:
  ns::Object* property() const { return myProperty.get(); }
  void setProperty(ns::Object* property) { myProperty = property; }

 private:
  ns::Weak<ns::Object> myProperty;
};
