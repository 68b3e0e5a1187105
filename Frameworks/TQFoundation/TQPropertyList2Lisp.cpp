#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"

#include <algorithm>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Null.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

using namespace ns;

NS_REGISTER_CLASS_WITH(TQPropertyList2Lisp, Object, 0, [](Class& c) {
  NS_CLASS_OPERATION(c, "macroStringForArrays:", &TQPropertyList2Lisp::macroStringForArraysOf);
  NS_CLASS_OPERATION(c, "stringFromPropertyList:", &TQPropertyList2Lisp::stringFromPropertyListOf);
  NS_CLASS_OPERATION(c, "stringFromPropertyList:vectorString:",
                     &TQPropertyList2Lisp::stringFromPropertyListVectorString);
  NS_CLASS_OPERATION(c, "lisp_defines", &TQPropertyList2Lisp::lisp_defines);
  NS_CLASS_OPERATION(c, "setNewLine:", &TQPropertyList2Lisp::setNewLine);
  NS_CLASS_OPERATION(c, "setUseLocalFunctions:", &TQPropertyList2Lisp::setUseLocalFunctions);
})

namespace {

struct Settings {
  std::string newLine = "\n";
  bool useLocalFunctions = true;
  bool macroUsesReferences = true;
};

Settings& settings() {
  static Settings s;
  return s;
}

const char* const prefixes[10] = {"", "", "s", "a", "h", "d", "n", "t", "z", ""};

// The support functions: name, definition text with the function's own
// name first and the one it calls second.
struct Support {
  const char* name;
  const char* calls;
  const char* text;
};
const Support arrayFunctions[3] = {
    {"array-set-elements-rec", "array-set-elements-rec",
     "%s (vect pos elems) (if elems (prog () (setf (svref vect pos) (first elems)) (%s vect (+ "
     "pos 1) (rest elems))))"},
    {"array-set-elements", "array-set-elements-rec", "%s (vect elems) (%s vect 0 elems)"},
    {"array-with-elements", "array-set-elements",
     "%s (elems) (let ((a (make-array (length elems)))) (%s a elems) a)"},
};
const Support dictFunctions[3] = {
    {"hash-table-set-key-values-rec", "hash-table-set-key-values-rec",
     "%s (ht elems) (if elems (prog () (setf (gethash (first (first elems)) ht) (second (first "
     "elems))) (%s ht (rest elems))))"},
    {"hash-table-set-key-values", "hash-table-set-key-values-rec", "%s (ht elems) (%s ht elems)"},
    {"hash-table-with-key-values", "hash-table-set-key-values",
     "%s (elems) (let ((ht (make-hash-table :test #'equal))) (%s ht elems) ht)"},
};

std::string definition(const Support& s) { return format(s.text, s.name, s.calls); }

}  // namespace

TQPropertyList2Lisp::TQPropertyList2Lisp() : newLine_(settings().newLine) {}

void TQPropertyList2Lisp::setNewLine(std::string text) { settings().newLine = std::move(text); }
void TQPropertyList2Lisp::setUseLocalFunctions(bool on) { settings().useLocalFunctions = on; }
bool TQPropertyList2Lisp::macroStringForArraysUsesReferences() {
  return settings().macroUsesReferences;
}
void TQPropertyList2Lisp::setMacroStringForArraysUsesReferences(bool on) {
  settings().macroUsesReferences = on;
}

std::string TQPropertyList2Lisp::lisp_defines() {
  std::string out = "(setf *print-circle* t)\n";
  for (const Support* table : {arrayFunctions, dictFunctions})
    for (int i = 0; i < 3; ++i) out += "(defun " + definition(table[i]) + ")\n";
  return out;
}

std::string TQPropertyList2Lisp::macroStringForArraysOf(const Object* plist) {
  auto writer = make<TQPropertyList2Lisp>();
  if (macroStringForArraysUsesReferences()) writer->checkRefs(plist);
  return writer->macroStringForArrays(plist);
}

std::string TQPropertyList2Lisp::stringFromPropertyListVectorString(const Object* plist,
                                                                    const std::string& word) {
  auto writer = make<TQPropertyList2Lisp>();
  writer->setVectorString(word);
  writer->checkRefs(plist);
  return writer->stringFromPropertyList(plist);
}

TQPropertyList2Lisp::Kind TQPropertyList2Lisp::typeOfObject(const Object* o) {
  if (!o || as<Null>(o)) return Nil;
  if (as<String>(o)) return Text;
  if (as<Array>(o)) return List;
  if (as<Dictionary>(o)) return Dict;
  if (as<Data>(o)) return Bytes;
  if (as<Number>(o)) return Num;
  if (as<Date>(o)) return Moment;
  return Other;
}

// Macro text.

std::string TQPropertyList2Lisp::macroStringForArrays(const Object* plist) const {
  std::string out;
  std::vector<const Object*> path;
  addToMacroString(out, plist, 0, path);
  return out;
}

void TQPropertyList2Lisp::addToStringLispStringForString(std::string& out,
                                                         const std::string& text) const {
  out += '"';
  for (char ch : text) {
    if (ch == '\n')
      out += newLine_;
    else if (ch == '"' || ch == '\\')
      (out += '\\') += ch;
    else
      out += ch;
  }
  out += '"';
}

void TQPropertyList2Lisp::addToMacroString(std::string& out, const Object* o, int level,
                                           std::vector<const Object*>& path) const {
  const Kind kind = typeOfObject(o);
  switch (kind) {
    case Text:
      return addToStringLispStringForString(out, as<String>(o)->str());
    case Bytes:
    case Moment:
      return addToStringLispStringForString(out, o->description());
    case Num:
      out += o->description();
      return;
    case Nil:
      out += "nil";
      return;
    case Other:
      out += "unknown-list-type";
      return;
    case List:
    case Dict:
      break;
  }
  if (std::find(path.begin(), path.end(), o) != path.end())
    Exception::raise(InvalidArgumentException,
                     "a cyclic structure cannot be written as Lisp macro text");
  path.push_back(o);
  if (kind == Dict) {
    const auto* d = as<Dictionary>(o);
    auto keys = d->allKeys();
    auto values = Array::mutableArray(d->count());
    for (const auto& [key, value] : *d) values->addObject(value.get());
    auto pair = Array::with({keys, values});
    addToMacroString(out, pair.get(), level, path);
  } else {
    const auto* a = as<Array>(o);
    const std::string separator = "\n" + std::string(static_cast<std::size_t>(level + 1) * 2, ' ');
    out += "( ";
    for (std::size_t i = 0; i < a->count(); ++i) {
      if (i) out += separator;
      addToMacroString(out, a->objectAtIndex(i), level + 1, path);
    }
    out += ")";
  }
  path.pop_back();
}

// Program text.

void TQPropertyList2Lisp::checkRefs(const Object* o) {
  const Kind kind = typeOfObject(o);
  if (addresses_.count(o)) {
    duplicates_[kind].insert(o);
    if (begunAddresses_.count(o) &&
        std::find(cycleAddresses_.begin(), cycleAddresses_.end(), o) == cycleAddresses_.end())
      cycleAddresses_.push_back(o);
    return;
  }
  addresses_.insert(o);
  if (o) retained_.emplace_back(o);
  if (kind != List && kind != Dict) return;
  begunAddresses_.insert(o);
  if (kind == List)
    for (const auto& item : *as<Array>(o)) checkRefs(item.get());
  else
    for (const auto& [key, value] : *as<Dictionary>(o)) checkRefs(value.get());
  begunAddresses_.erase(o);
}

void TQPropertyList2Lisp::declareAddresses() {
  for (const Object* o : cycleAddresses_) {
    const Kind kind = typeOfObject(o);
    std::string empty = "error";
    if (kind == List)
      empty = format("(make-array %lu)", static_cast<unsigned long>(as<Array>(o)->count()));
    else if (kind == Dict)
      empty = format("(make-hash-table :test #'equal :size %lu)",
                     static_cast<unsigned long>(as<Dictionary>(o)->count()));
    letAddressDefinitionPrePrefix(kind, o, empty, "c");
  }
}

std::string TQPropertyList2Lisp::newNameForTypePrePrefix(Kind kind, const std::string& prePrefix) {
  return format("%s%s%d", prePrefix.c_str(), prefixes[kind], ++varNumber_[kind]);
}

std::string TQPropertyList2Lisp::letAddressDefinitionPrePrefix(Kind kind, const Object* o,
                                                               const std::string& definition,
                                                               const std::string& prePrefix) {
  const std::string name = newNameForTypePrePrefix(kind, prePrefix);
  if (!usedNames_.insert(name).second) failParameterAssertion("[names objectForKey:varName]==nil");
  names_[o] = name;
  letDefs_ += "  (" + name + " " + definition + ")\n";
  return name;
}

bool TQPropertyList2Lisp::isDuplicate(const Object* o) const {
  const Kind kind = typeOfObject(o);
  return kind != Num && kind != Nil && duplicates_[kind].count(o);
}

std::string TQPropertyList2Lisp::varOrDefinitionForAddress(const Object* o) {
  if (const auto it = names_.find(o); it != names_.end()) return it->second;
  std::string def = defineAddress(o);
  if (!defineCycles_ && isDuplicate(o))
    return letAddressDefinitionPrePrefix(typeOfObject(o), o, def, "");
  return def;
}

std::string TQPropertyList2Lisp::quoted(const std::string& text) const {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string TQPropertyList2Lisp::elementsOf(const Object* container) {
  std::string out;
  if (const auto* a = as<Array>(container)) {
    for (const auto& item : *a) {
      if (!out.empty()) out += ' ';
      out += varOrDefinitionForAddress(item.get());
    }
  } else {
    for (const auto& [key, value] : *as<Dictionary>(container))
      out += "(list " + varOrDefinitionForAddress(key.get()) + " " +
             varOrDefinitionForAddress(value.get()) + ")";
  }
  return out;
}

std::string TQPropertyList2Lisp::defineAddress(const Object* o) {
  switch (typeOfObject(o)) {
    case Text:
      return quoted(as<String>(o)->str());
    case Bytes:
    case Moment:
      return quoted(o->description());
    case Num:
      return o->description();
    case Nil:
      return "nil";
    case List:
      if (vectorString_ == "array-with-elements") needArrayDef_ = 3;
      return vectorString_.empty() ? "(" + elementsOf(o) + ")"
                                   : "(" + vectorString_ + " " + elementsOf(o) + ")";
    case Dict:
      needDictDef_ = 3;
      return "(hash-table-with-key-values (list " + elementsOf(o) + "))";
    case Other:
      break;
  }
  return quoted(o->description());
}

std::string TQPropertyList2Lisp::cycleDefinitions() {
  defineCycles_ = true;
  std::string out;
  for (const Object* o : cycleAddresses_) {
    const bool isArray = typeOfObject(o) == List;
    int& need = isArray ? needArrayDef_ : needDictDef_;
    need = std::max(need, 2);
    out += std::string("(") + (isArray ? "array-set-elements " : "hash-table-set-key-values ") +
           names_.at(o) + " (list " + elementsOf(o) + "))\n";
  }
  defineCycles_ = false;
  return out;
}

std::string TQPropertyList2Lisp::labelDefinitions() const {
  std::string out;
  for (int i = 0; i < needArrayDef_; ++i) out += "  (" + definition(arrayFunctions[i]) + ")\n";
  for (int i = 0; i < needDictDef_; ++i) out += "  (" + definition(dictFunctions[i]) + ")\n";
  return out;
}

std::string TQPropertyList2Lisp::dataExpressionForPlist(const Object* o) {
  declareAddresses();
  const std::string root = varOrDefinitionForPlist(o);
  const std::string fill = cycleDefinitions();
  if (letDefs_.empty()) return root;
  return "(let* (\n" + letDefs_ + ")\n" + fill + root + ")";
}

std::string TQPropertyList2Lisp::stringFromPropertyList(const Object* plist) {
  const std::string expression = dataExpressionForPlist(plist);
  if (!settings().useLocalFunctions || (needArrayDef_ == 0 && needDictDef_ == 0)) return expression;
  return "(labels (\n" + labelDefinitions() + "\n  )\n" + expression + ")";
}
