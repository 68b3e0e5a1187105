#include "Frameworks/TQFoundation/TqRefCountObject.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TqRefCountObject, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol("RefCounting");
  NS_OPERATION(c, "ref", &TqRefCountObject::ref);
  NS_OPERATION(c, "deRef", &TqRefCountObject::deRef);
  NS_OPERATION(c, "nxrelease", &TqRefCountObject::nxrelease);
})
