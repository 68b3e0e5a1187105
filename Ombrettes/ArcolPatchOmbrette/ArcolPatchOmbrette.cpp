/*
 * Turns a result table into the object's current weight. newWeight() runs first, so the base
 * driver's helper puts the table's events into a fresh weight and none into the one that was
 * current before.
 */
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbrette.h"

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(ArcolPatchOmbrette, OmbretteObject, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "ombretteVersion", &ArcolPatchOmbrette::classOmbretteVersion);
  NS_CLASS_OPERATION(c, "ombretteSpace", &ArcolPatchOmbrette::classOmbretteSpace);
  NS_OPERATION(c, "exportWeightFromTableData:", &ArcolPatchOmbrette::exportWeightFromTableData);
})

void ArcolPatchOmbrette::exportWeightFromTableData(TQTableData* table) {
  NS_PARAMETER_ASSERT(table);
  newWeight();
  OmbretteDriver::weightAddEventsFromTableDataDomainfilter(*weight(), *table, space);
}
