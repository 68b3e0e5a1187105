#pragma once
// What plug-ins and the predicate windows reach of a predicate-base
// document: its coordinator, its predicates and weights by key, and the
// transient objects that are never stored. Conformance is declared by the
// name "PrediBase".

#include <string_view>

#include "Platform/Foundation/Array.h"

class PrediBase {
 public:
  virtual ~PrediBase() = default;
  virtual ns::Object* distributor() = 0;
  virtual ns::Object* customObjectForKey(std::string_view key) = 0;
  virtual void setCustomObjectForKey(ns::Object* object, std::string_view key) = 0;
  virtual void removeCustomObjectForKey(std::string_view key) = 0;
  virtual ns::Object* predicateForKey(std::string_view key) = 0;
  virtual void setPredicateForKey(ns::Object* predicate, std::string_view key) = 0;
  virtual void removePredicateForKey(std::string_view key) = 0;
  virtual ns::Object* weightForKey(std::string_view key) = 0;
  virtual void setWeightForKey(ns::Object* weight, std::string_view key) = 0;
  virtual void removeWeightForKey(std::string_view key) = 0;
  virtual ns::Ref<ns::Array> weightList() = 0;
};
