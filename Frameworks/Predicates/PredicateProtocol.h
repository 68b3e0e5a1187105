#pragma once
// The interface through which every subsystem reads, writes, searches and
// prints predicates. GenericPredicate answers all of it with default answers
// that the predicate and form classes override.
//
// Refusals are silent: nil, out-of-range, absent or forbidden arguments give
// nothing, 0, false, the zero fraction, "NIL" or the unchanged receiver.
// Operations answering "self" answer the receiver (or nothing on refusal
// where noted). Borrowed results are raw pointers; texts computed for the
// call are answered as std::string (the C texts of the interface).
//
// Levels: -2 (or any negative count) searches without limit, 0 finds
// nothing, n > 0 goes down n levels (1: the direct children). A search never
// finds the receiver itself. A test is the selector text of a one-argument
// test operation ("isPredicateOfName:", "hasPredicateOfType:", ...).

#include <cstdint>
#include <string>
#include <string_view>

#include "Frameworks/TQFoundation/Fract.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/String.h"

class GenericForm;
class GenericPredicate;
class PredicateDelimiter;

// Every predicate is an object: the interface stands on ns::Object, so that a
// predicate has one virtual table pointer.
class PredicateProtocol : public ns::Object {
 public:
  ~PredicateProtocol() override = default;

  // Description: "pred" or "form", and the bracketed notation appended to a
  // mutable text.
  virtual const char* fileTypeString() const = 0;
  virtual GenericPredicate* appendToStringWithDelimitersAndIndent(
      ns::String* text, const PredicateDelimiter* delimiters, std::int32_t indent) = 0;
  virtual GenericPredicate* appendToMathString(ns::String* text) = 0;
  virtual GenericPredicate* appendToMathStringAndTabs(ns::String* text, std::int32_t tabs) = 0;

  // Naming.
  virtual GenericPredicate* setName(const ns::Object* name) = 0;
  virtual GenericPredicate* setNameString(const char* name) = 0;
  virtual ns::String* name() const = 0;
  virtual const char* nameString() const = 0;

  // Typing: the type is the form's type name (null without a form).
  virtual void setType(const ns::Object* type) = 0;
  virtual GenericPredicate* setTypeString(const char* type) = 0;
  virtual ns::String* type() const = 0;
  virtual const char* typeString() const = 0;
  virtual bool canChangeTypeString(const char* type) const = 0;
  virtual GenericPredicate* changeTypeString(const char* type) = 0;

  // Form and parent.
  virtual GenericPredicate* setForm(ns::Object* form) = 0;
  virtual GenericForm* form() const = 0;
  virtual GenericPredicate* setParent(GenericPredicate* parent) = 0;
  virtual GenericPredicate* parent() const = 0;

  // Collection.
  virtual std::uint64_t count() const = 0;
  virtual std::uint64_t indexOfValue(const ns::Object* value) const = 0;
  virtual void setValue(ns::Object* value) = 0;
  virtual ns::Ref<ns::Object> removeValue(ns::Object* value) = 0;
  virtual GenericPredicate* deleteValue(ns::Object* value) = 0;
  virtual ns::Ref<ns::Object> replaceValueWith(ns::Object* oldValue, ns::Object* newValue) = 0;

  // Own value, set (index 0).
  virtual void setStringValue(const ns::String* value) = 0;
  virtual void setIntValue(std::int32_t value) = 0;
  virtual void setFloatValue(float value) = 0;
  virtual void setDoubleValue(double value) = 0;
  virtual void setFractValue(_Fract value) = 0;
  virtual void setBoolValue(bool value) = 0;

  // Value of the first predicate of that name anywhere below, set.
  virtual GenericPredicate* setValueOfTo(const char* name, ns::Object* value) = 0;
  virtual GenericPredicate* setStringValueOfTo(const char* name, const char* value) = 0;
  virtual GenericPredicate* setIntValueOfTo(const char* name, std::int32_t value) = 0;
  virtual GenericPredicate* setFloatValueOfTo(const char* name, float value) = 0;
  virtual GenericPredicate* setDoubleValueOfTo(const char* name, double value) = 0;
  virtual GenericPredicate* setFractValueOfTo(const char* name, _Fract value) = 0;
  virtual GenericPredicate* setBoolValueOfTo(const char* name, bool value) = 0;

  // Value by index, set.
  virtual GenericPredicate* setValueAtTo(std::uint64_t index, ns::Object* value) = 0;
  virtual GenericPredicate* setStringValueAtTo(std::uint32_t index, const char* value) = 0;
  virtual GenericPredicate* setIntValueAtTo(std::uint32_t index, std::int32_t value) = 0;
  virtual GenericPredicate* setFloatValueAtTo(std::uint32_t index, float value) = 0;
  virtual GenericPredicate* setDoubleValueAtTo(std::uint32_t index, double value) = 0;
  virtual GenericPredicate* setFractValueAtTo(std::uint32_t index, _Fract value) = 0;
  virtual GenericPredicate* setBoolValueAtTo(std::uint32_t index, bool value) = 0;

  // Own value, get (index 0).
  virtual ns::Object* getValue() const = 0;
  virtual ns::Object* getStringValue() const = 0;
  virtual ns::Ref<ns::String> stringValue() const = 0;
  virtual std::int32_t intValue() const = 0;
  virtual float floatValue() const = 0;
  virtual double doubleValue() const = 0;
  virtual _Fract fractValue() const = 0;
  virtual bool boolValue() const = 0;

  // Value of the first predicate of that name anywhere below, get.
  virtual GenericPredicate* getValueOf(const char* name) const = 0;
  virtual ns::Object* getStringValueOf(const char* name) const = 0;
  virtual std::string stringValueOf(const char* name) const = 0;
  virtual std::int32_t intValueOf(const char* name) const = 0;
  virtual float floatValueOf(const char* name) const = 0;
  virtual double doubleValueOf(const char* name) const = 0;
  virtual _Fract fractValueOf(const char* name) const = 0;
  virtual bool boolValueOf(const char* name) const = 0;

  // Value by index, get.
  virtual ns::Object* getValueAt(std::uint32_t index) const = 0;
  virtual ns::Object* getStringValueAt(std::uint32_t index) const = 0;
  virtual std::string stringValueAt(std::uint32_t index) const = 0;
  virtual std::int32_t intValueAt(std::uint32_t index) const = 0;
  virtual float floatValueAt(std::uint32_t index) const = 0;
  virtual double doubleValueAt(std::uint32_t index) const = 0;
  virtual _Fract fractValueAt(std::uint32_t index) const = 0;
  virtual bool boolValueAt(std::uint32_t index) const = 0;

  // Search. The getAll operations answer a new list the caller owns, each
  // predicate once, or nothing (never an empty list).
  virtual bool hasPredicate(const ns::Object* predicate) const = 0;
  virtual bool hasPredicateInLevels(const ns::Object* predicate, std::int32_t levels) const = 0;
  virtual bool hasPredicateAt(std::uint32_t index) const = 0;

  virtual bool isPredicateOfNameString(const char* name) const = 0;
  virtual bool hasPredicateOfNameString(const char* name) const = 0;
  virtual bool hasPredicateOfNameStringInLevels(const char* name, std::int32_t levels) const = 0;
  virtual GenericPredicate* getFirstPredicateOfNameString(const char* name) const = 0;
  virtual GenericPredicate* getFirstPredicateOfNameStringInLevels(const char* name,
                                                                  std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfNameString(const char* name) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfNameStringInLevels(const char* name,
                                                                  std::int32_t levels) const = 0;

  virtual bool isPredicateOfName(const ns::Object* name) const = 0;
  virtual bool hasPredicateOfName(const ns::Object* name) const = 0;
  virtual bool hasPredicateOfNameInLevels(const ns::Object* name, std::int32_t levels) const = 0;
  virtual GenericPredicate* getFirstPredicateOfName(const ns::Object* name) const = 0;
  virtual GenericPredicate* getFirstPredicateOfNameInLevels(const ns::Object* name,
                                                            std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfName(const ns::Object* name) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfNameInLevels(const ns::Object* name,
                                                            std::int32_t levels) const = 0;

  virtual bool isPredicateOfType(const ns::Object* type) const = 0;
  virtual bool hasPredicateOfType(const ns::Object* type) const = 0;
  virtual bool hasPredicateOfTypeInLevels(const ns::Object* type, std::int32_t levels) const = 0;
  virtual GenericPredicate* getFirstPredicateOfType(const ns::Object* type) const = 0;
  virtual GenericPredicate* getFirstPredicateOfTypeInLevels(const ns::Object* type,
                                                            std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfType(const ns::Object* type) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfTypeInLevels(const ns::Object* type,
                                                            std::int32_t levels) const = 0;

  virtual bool isPredicateOfForm(const ns::Object* form) const = 0;
  virtual bool hasPredicateOfForm(const ns::Object* form) const = 0;
  virtual bool hasPredicateOfFormInLevels(const ns::Object* form, std::int32_t levels) const = 0;
  virtual GenericPredicate* getFirstPredicateOfForm(const ns::Object* form) const = 0;
  virtual GenericPredicate* getFirstPredicateOfFormInLevels(const ns::Object* form,
                                                            std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfForm(const ns::Object* form) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfFormInLevels(const ns::Object* form,
                                                            std::int32_t levels) const = 0;

  virtual bool isPredicateOfFormName(const ns::Object* name) const = 0;
  virtual bool hasPredicateOfFormName(const ns::Object* name) const = 0;
  virtual bool hasPredicateOfFormNameInLevels(const ns::Object* name,
                                              std::int32_t levels) const = 0;
  virtual GenericPredicate* getFirstPredicateOfFormName(const ns::Object* name) const = 0;
  virtual GenericPredicate* getFirstPredicateOfFormNameInLevels(const ns::Object* name,
                                                                std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfFormName(const ns::Object* name) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfFormNameInLevels(const ns::Object* name,
                                                                std::int32_t levels) const = 0;

  virtual GenericPredicate* getFirstPredicateOfWith(std::string_view test,
                                                    ns::Object* argument) const = 0;
  virtual GenericPredicate* getFirstPredicateOfWithInLevels(std::string_view test,
                                                            ns::Object* argument,
                                                            std::int32_t levels) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfWith(std::string_view test,
                                                    ns::Object* argument) const = 0;
  virtual ns::Ref<ns::Array> getAllPredicatesOfWithInLevels(std::string_view test,
                                                            ns::Object* argument,
                                                            std::int32_t levels) const = 0;
};
