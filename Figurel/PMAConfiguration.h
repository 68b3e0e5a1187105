#pragma once
// One stored operation selection of a GesamtAnalyse with the motif lists and
// the orbit analysis made for it, so that the facade can switch back to the
// selection without computing again. The configuration keeps both alive
// after the facade has moved on to others.

#include <cstdint>

#include "Figurel/PMA.h"

class GesamtAnalyse;

class PMAConfiguration : public ns::Object {
  NS_CLASS(PMAConfiguration)
 public:
  PMAConfiguration() = default;

  std::int32_t allOps() const { return allOps_; }  // as GesamtAnalyse::intFromOps makes it
  ns::Array* motiveListe() const { return motiveListe_.get(); }
  PMA* pma() const { return pma_.get(); }

  // Takes the facade's selection, motif lists and PMA.
  void setValuesFromGesamtAnalyse(GesamtAnalyse* analyse);
  // Gives them back to the facade.
  void setValuesToGesamtAnalyse(GesamtAnalyse* analyse) const;

 private:
  std::int32_t allOps_ = 0;
  ns::Ref<ns::Array> motiveListe_;
  ns::Ref<PMA> pma_;
};
