#pragma once
// Base of the shared model objects (matrices, chords, performance scores,
// ordered lists). It adopts the RefCounting interface: ref is a retain that
// answers the receiver, deRef and nxrelease are each one release, so objects
// handed around with ref/deRef follow the ordinary counting rules.

#include "Platform/Foundation/Class.h"

class TqRefCountObject : public ns::Object {
  NS_CLASS(TqRefCountObject)
 public:
  TqRefCountObject* ref() {
    retain();
    return this;
  }
  void deRef() { release(); }
  void nxrelease() { release(); }
};
