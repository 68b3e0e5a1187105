#pragma once
// Writing property lists as Common Lisp text, in two forms:
//
// - the macro text (macroStringForArrays): nested parenthesised lists with
//   quoted texts, every element written in full, indented two blanks per
//   level; dictionaries as the list of their keys and the list of their
//   values. A cyclic structure raises NSInvalidArgumentException.
// - the program text (stringFromPropertyList): a Lisp expression that
//   rebuilds the list when evaluated, shared parts bound once with let*,
//   cyclic arrays and dictionaries made empty first (make-array,
//   make-hash-table with :test #'equal) and filled afterwards, support
//   functions defined locally with labels unless switched off.
//
// Texts are quoted with backslashes before double quotes and backslashes,
// so every text reads back as it was. Null is written nil.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Foundation/Class.h"

class TQPropertyList2Lisp : public ns::Object {
  NS_CLASS(TQPropertyList2Lisp)
 public:
  // The kinds the writer tells apart, numbered as its tables are indexed.
  enum Kind { Other = 0, Text = 2, List = 3, Dict = 4, Bytes = 5, Num = 6, Moment = 7, Nil = 8 };

  TQPropertyList2Lisp();

  // Class-wide settings.
  static void setNewLine(std::string text);  // the line-break text of new writers
  static void setUseLocalFunctions(bool on);
  static bool macroStringForArraysUsesReferences();
  static void setMacroStringForArraysUsesReferences(bool on);
  // The print-circle form and the six support functions as defuns.
  static std::string lisp_defines();

  static std::string macroStringForArraysOf(const ns::Object* plist);
  static std::string stringFromPropertyListVectorString(const ns::Object* plist,
                                                        const std::string& vectorString);
  static std::string stringFromPropertyListOf(const ns::Object* plist) {
    return stringFromPropertyListVectorString(plist, "list");
  }

  std::string macroStringForArrays(const ns::Object* plist) const;
  // The program text; checkRefs of the list must have run.
  std::string stringFromPropertyList(const ns::Object* plist);

  const std::string& vectorString() const { return vectorString_; }
  void setVectorString(std::string word) { vectorString_ = std::move(word); }
  const std::string& newLine() const { return newLine_; }
  void setNewLineText(std::string text) { newLine_ = std::move(text); }
  void setDefineCylce(bool on) { defineCycles_ = on; }

  // The steps of the program text.
  static Kind typeOfObject(const ns::Object* o);
  void checkRefs(const ns::Object* o);
  void declareAddresses();
  std::string varOrDefinitionForPlist(const ns::Object* o) { return varOrDefinitionForAddress(o); }
  std::string varOrDefinitionForAddress(const ns::Object* o);
  std::string defineAddress(const ns::Object* o);
  std::string newNameForTypePrePrefix(Kind kind, const std::string& prePrefix);
  std::string letAddressDefinitionPrePrefix(Kind kind, const ns::Object* o,
                                            const std::string& definition,
                                            const std::string& prePrefix);
  std::string cycleDefinitions();
  std::string letDefinitions() const { return letDefs_; }
  std::string labelDefinitions() const;
  std::string dataExpressionForPlist(const ns::Object* o);

 private:
  void addToMacroString(std::string& out, const ns::Object* o, int level,
                        std::vector<const ns::Object*>& path) const;
  void addToStringLispStringForString(std::string& out, const std::string& text) const;
  std::string quoted(const std::string& text) const;
  std::string elementsOf(const ns::Object* container);
  bool isDuplicate(const ns::Object* o) const;

  std::unordered_set<const ns::Object*> addresses_;
  std::unordered_set<const ns::Object*> duplicates_[10];
  int varNumber_[10] = {};
  std::unordered_set<const ns::Object*> begunAddresses_;
  std::vector<const ns::Object*> cycleAddresses_;  // in the order they were found
  std::unordered_map<const ns::Object*, std::string> names_;
  std::unordered_set<std::string> usedNames_;
  std::string letDefs_;
  bool defineCycles_ = false;
  int needDictDef_ = 0;
  int needArrayDef_ = 0;
  std::string vectorString_ = "list";
  std::string newLine_;
  // Keeps what was analysed alive while its identity is a key.
  std::vector<ns::Ref<const ns::Object>> retained_;
};
