#include "Frameworks/TQFoundation/TqRefCountObject.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TqRefCountObject, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol("RefCounting");
  ns::bindOperation(c, "ref", &TqRefCountObject::ref);
  ns::bindOperation(c, "deRef", &TqRefCountObject::deRef);
  ns::bindOperation(c, "nxrelease", &TqRefCountObject::nxrelease);
})
