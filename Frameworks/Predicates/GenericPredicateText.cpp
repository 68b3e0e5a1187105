// The textual output of GenericPredicate: the bracketed notation with a
// delimiter set, and the pieces every predicate class writes with.

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/TQFoundation/StringConverter.h"

// Writes a predicate as delimited text: an opening, the name and form fields, the value, then the
// end delimiter. The append operations lead here, and the virtual writeNotation builds the whole
// nested text in one string before it is appended once to the caller's text. A null text writes
// nothing and still answers self. Null delimiters are replaced by a default set, held in a local
// so that it outlives the writing.
GenericPredicate* GenericPredicate::appendToStringWithDelimitersAndIndent(
    ns::String* text, const PredicateDelimiter* delimiters, std::int32_t indent) {
  if (!text) return this;
  const ns::Ref<PredicateDelimiter> defaults =
      delimiters ? nullptr : ns::make<PredicateDelimiter>();
  std::string out;
  writeNotation(out, delimiters ? *delimiters : *defaults, indent, true);
  text->append(out);
  return this;
}

GenericPredicate* GenericPredicate::appendToMathStringAndTabs(ns::String* text, std::int32_t tabs) {
  return appendToStringWithDelimitersAndIndent(text, &PredicateDelimiter::mathDelimiters(), tabs);
}

GenericPredicate* GenericPredicate::appendToMathString(ns::String* text) {
  // An indent of -1 turns off line breaks and indentation, and childIndent keeps it at -1 for
  // nested predicates.
  return appendToMathStringAndTabs(text, -1);
}

ns::Ref<StringConverter> GenericPredicate::makeStringInto(StringConverter* text,
                                                          const PredicateDelimiter* delimiters,
                                                          std::int32_t indent) const {
  ns::Ref<StringConverter> target =
      text ? ns::Ref<StringConverter>(text) : ns::make<StringConverter>();
  const ns::Ref<PredicateDelimiter> defaults =
      delimiters ? nullptr : ns::make<PredicateDelimiter>();
  std::string out;
  // The false asks for the fixed field set; the base writeNotation ignores this flag, so
  // overriding classes must act on it.
  writeNotation(out, delimiters ? *delimiters : *defaults, indent, false);
  target->concat(out.c_str());
  return target;
}

void GenericPredicate::writeNotation(std::string& out, const PredicateDelimiter& delimiters,
                                     std::int32_t indent, bool) const {
  writeOpening(out, delimiters, indent, true);
  writeNameAndFormFields(out, delimiters);
  if (delimiters.hasValue()) {
    // The value writes itself through its own override one level deeper: at indent 0 it gets 1.
    if (auto* value = ns::as<GenericPredicate>(getValue()))
      value->writeNotation(out, delimiters, childIndent(indent), true);
  }
  out += delimiters.end();
}

void GenericPredicate::writeOpening(std::string& out, const PredicateDelimiter& delimiters,
                                    std::int32_t indent, bool honourSwitches) const {
  // Indent 0 still starts a new line, without indentation; indent 2 gives a new line and two
  // indent texts.
  if (indent != -1) {
    out += delimiters.newLine();
    for (std::int32_t i = 0; i < indent; ++i) out += delimiters.indent();
  }
  if (!honourSwitches || delimiters.hasType()) {
    out += fileTypeString();
    // Appending a null pointer to a std::string is undefined, so a missing type is skipped.
    if (const char* type = typeString()) out += type;
  }
  out += delimiters.start();
}

void GenericPredicate::writeNameAndFormFields(std::string& out,
                                              const PredicateDelimiter& delimiters) const {
  if (delimiters.hasName()) {
    writeField(out, delimiters, name()->str());
    // With name, form and value all switched on, the output is name, delimiter, form, delimiter,
    // and the value follows.
    if (delimiters.hasForm()) out += delimiters.fieldDelimiter();
  }
  if (delimiters.hasForm()) {
    writeField(out, delimiters, formNameText());
    if (delimiters.hasValue()) out += delimiters.fieldDelimiter();
  }
}

void GenericPredicate::writeField(std::string& out, const PredicateDelimiter& delimiters,
                                  std::string_view text) {
  // An empty text still gets its start and end marks, so a predicate without a form keeps its form
  // field.
  out += delimiters.fieldStart();
  out += text;
  out += delimiters.fieldEnd();
}

std::string_view GenericPredicate::formNameText() const {
  GenericForm* f = form();
  // The view borrows the characters of the form's name, so use it before that name can change.
  return f ? std::string_view(f->name()->str()) : std::string_view();
}
