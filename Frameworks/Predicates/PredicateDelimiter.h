#pragma once
// The delimiter set of the textual output of predicates: seven delimiter
// texts (initially empty) and four switches (initially on) that say which
// fields the writer puts out. The setters answer the set, so they chain.

#include <string>

#include "Platform/Foundation/Class.h"

class PredicateDelimiter : public ns::Object {
  NS_CLASS(PredicateDelimiter)
 public:
  // The set of the math notation: all switches on, "[" and "]" around a
  // predicate, a double quote around each field, "," between fields, a line
  // break for a new line and one tab per indentation step. Shared.
  static const PredicateDelimiter& mathDelimiters();

  bool hasType() const { return hasType_; }
  bool hasName() const { return hasName_; }
  bool hasForm() const { return hasForm_; }
  bool hasValue() const { return hasValue_; }
  PredicateDelimiter* withType(bool on);
  PredicateDelimiter* withName(bool on);
  PredicateDelimiter* withForm(bool on);
  PredicateDelimiter* withValue(bool on);

  // Each takes a copy of the text; null gives the empty text.
  PredicateDelimiter* setStart(const char* text) { return setDelimiterTo(start_, text); }
  PredicateDelimiter* setEnd(const char* text) { return setDelimiterTo(end_, text); }
  PredicateDelimiter* setNew(const char* text) { return setDelimiterTo(new_, text); }
  PredicateDelimiter* setFieldDelimiter(const char* text) {
    return setDelimiterTo(fieldDel_, text);
  }
  PredicateDelimiter* setIndent(const char* text) { return setDelimiterTo(indent_, text); }
  PredicateDelimiter* setFieldStart(const char* text) { return setDelimiterTo(startField_, text); }
  PredicateDelimiter* setFieldEnd(const char* text) { return setDelimiterTo(endField_, text); }
  PredicateDelimiter* setDelimiterTo(std::string& field, const char* text);

  const std::string& start() const { return start_; }
  const std::string& end() const { return end_; }
  const std::string& newLine() const { return new_; }  // the "new" delimiter
  const std::string& fieldDelimiter() const { return fieldDel_; }
  const std::string& indent() const { return indent_; }
  const std::string& fieldStart() const { return startField_; }
  const std::string& fieldEnd() const { return endField_; }

 private:
  std::string start_, end_, new_, fieldDel_, indent_, startField_, endField_;
  bool hasType_ = true;
  bool hasName_ = true;
  bool hasForm_ = true;
  bool hasValue_ = true;
};
