#include "Platform/Foundation/Object.h"

// The object is freed with its temporary reference at the end of the line.
ns::Object* kept() {
  ns::Object* p = ns::make<ns::Object>();
  return p;
}
