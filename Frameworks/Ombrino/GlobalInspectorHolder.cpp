#include "Frameworks/Ombrino/GlobalInspectorHolder.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(GlobalInspectorHolder, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "globalInspector", &GlobalInspectorHolder::globalInspector);
  NS_OPERATION(c, "setGlobalInspector:", &GlobalInspectorHolder::setGlobalInspector);
})
