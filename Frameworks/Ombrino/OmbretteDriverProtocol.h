#pragma once
// What the coordinator requires of a plug-in driver (the interface
// "OmbretteDriver"). Beyond it the coordinator sends, only when the driver
// answers them: "toolMenuItem", "showWindow:", "hideWindow:" and
// "closeOmbrette".

#include <string>

#include "Platform/Foundation/Object.h"

class OmbretteDriverProtocol {
 public:
  virtual ~OmbretteDriverProtocol() = default;
  virtual std::string ombretteKey() const = 0;
  virtual void setOmbretteKey(const std::string& key) = 0;
  virtual ns::Object* prediBase() const = 0;
  // A base conforming to "PrediBase", or nothing.
  virtual void setPrediBase(ns::Object* base) = 0;
  // The newly active driver, or nothing.
  virtual void ombretteChanged(ns::Object* activeDriver) = 0;
};

// The object as a driver, or null when it does not conform.
inline OmbretteDriverProtocol* asOmbretteDriver(ns::Object* o) {
  return dynamic_cast<OmbretteDriverProtocol*>(o);
}
