#pragma once
// A class with members that bindings may or may not name rightly; each
// source of this folder binds one of them and must not compile.

#include "Platform/Foundation/Binding.h"

// Neither an object nor an interface of one: no argument arrives as one.
struct Plain {};

struct Thing : ns::Object {
  void setPlain(Plain*) {}
  void setName(std::string) {}
  void setValueOfTo(int, int) {}
  int count() const { return 0; }
  static int total() { return 0; }
};
