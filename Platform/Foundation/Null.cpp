#include "Platform/Foundation/Null.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Null, "NSNull", Object, 0, [] { return Ref<Object>(Null::null()); },
                       NS_NO_SETUP)

Null* Null::null() {
  static Null* n = make<Null>().leak();
  return n;
}

}  // namespace ns
