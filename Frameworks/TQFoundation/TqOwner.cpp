#include "Frameworks/TQFoundation/TqOwner.h"

#include "Platform/Foundation/Binding.h"

// Layout loading connects the outlet by name.
NS_REGISTER_CLASS_WITH(TqOwner, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "property", &TqOwner::property);
  NS_OPERATION(c, "setProperty:", &TqOwner::setProperty);
})
