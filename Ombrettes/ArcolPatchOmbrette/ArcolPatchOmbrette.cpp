#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbrette.h"

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(ArcolPatchOmbrette, OmbretteObject, 0, [](ns::Class& c) {
  c.addClassOperation("ombretteVersion", [](ns::Class&, ns::Args) { return ns::box("0.01"); });
  c.addClassOperation("ombretteSpace",
                      [](ns::Class&, ns::Args) { return ns::box(ArcolPatchOmbrette::space); });
  NS_OPERATION(c, "exportWeightFromTableData:", &ArcolPatchOmbrette::exportWeightFromTableData);
})

void ArcolPatchOmbrette::exportWeightFromTableData(TQTableData* table) {
  NS_PARAMETER_ASSERT(table);
  newWeight();
  OmbretteDriver::weightAddEventsFromTableDataDomainfilter(*weight(), *table, space);
}
