#pragma once
// What a plug-in's model object requires of its driver beyond the
// coordinator's interface: its plug-in name, the changed flag of its data,
// its coordinator, and the hooks that move its settings into and out of a
// weight.

#include "Frameworks/Ombrino/OmbretteDriverProtocol.h"

class ExtendedOmbretteDriver : public OmbretteDriverProtocol {
 public:
  virtual const char* ombretteName() const = 0;
  virtual bool dataChanged() const = 0;
  virtual void setDataChanged(bool changed) = 0;
  virtual ns::Object* distributor() const = 0;
  virtual void readWeightParameters() = 0;
  virtual void writeWeightParameters() = 0;
  // The parameter space of the weights the driver's plug-in makes.
  virtual std::uint8_t ombretteSpace() const = 0;
};
