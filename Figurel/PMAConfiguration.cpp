/*
 * Copies an operation selection, motif lists and a PMA between a GesamtAnalyse and this object,
 * and registers both directions and the accessors under text names.
 */
#include "Figurel/PMAConfiguration.h"

#include "Figurel/GesamtAnalyse.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(PMAConfiguration, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "allOps", &PMAConfiguration::allOps);
  NS_OPERATION(c, "motiveListe", &PMAConfiguration::motiveListe);
  NS_OPERATION(c, "pma", &PMAConfiguration::pma);
  NS_OPERATION(c, "setValuesFromGesamtAnalyse:", &PMAConfiguration::setValuesFromGesamtAnalyse);
  NS_OPERATION(c, "setValuesToGesamtAnalyse:", &PMAConfiguration::setValuesToGesamtAnalyse);
})

void PMAConfiguration::setValuesFromGesamtAnalyse(GesamtAnalyse* analyse) {
  NS_PARAMETER_ASSERT(analyse);
  allOps_ = analyse->intFromOps();
  motiveListe_ = analyse->motiveListe();
  // A null PMA is not refused here; it comes to light in setValuesToGesamtAnalyse, which raises
  // before it calls a setter.
  pma_ = analyse->pma();
}

void PMAConfiguration::setValuesToGesamtAnalyse(GesamtAnalyse* analyse) const {
  NS_PARAMETER_ASSERT(analyse);
  // Checked first, so that a refused configuration changes nothing.
  if (!pma_)
    ns::Exception::raise(ns::InternalInconsistencyException, "a PMAConfiguration without a PMA");
  // The integer goes back unchanged through the counterpart of intFromOps.
  analyse->setOpsFromInt(allOps_);
  analyse->setMotiveListe(motiveListe_.get());
  analyse->setPma(pma_.get());
}
