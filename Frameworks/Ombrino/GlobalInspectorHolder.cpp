#include "Frameworks/Ombrino/GlobalInspectorHolder.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(GlobalInspectorHolder, ns::Object, 0, [](ns::Class& c) {
  ns::bindOperation(c, "globalInspector", &GlobalInspectorHolder::globalInspector);
  ns::bindOperation(c, "setGlobalInspector:", &GlobalInspectorHolder::setGlobalInspector);
})
