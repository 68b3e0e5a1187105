/*
 * Turns lists and objects into Lisp text by recursion: lispText picks a form from the object's
 * dynamic type, and a list sends its elements back through lispText with the same flag. Number and
 * string texts both end in lispAtom, where isDecimalNumber alone decides between bare and quoted.
 */
#include "Figurel/LispConvenience.h"

#include <cctype>

#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace figurel {

namespace {

// One pass over sign, digits, fraction and exponent, accepted only when it ends exactly at the end
// of the text. "-1.5e3", "5." and ".5" pass; "." has no mantissa digit, "1e" no exponent digit,
// and "12 a" stops at index 2 of 4.
bool isDecimalNumber(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::string lispQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string lispAtom(std::string_view text) {
  return isDecimalNumber(text) ? std::string(text) : lispQuoted(text);
}

std::string lispDescriptionEvaluable(const ns::Array& list, bool evaluable) {
  std::string out = evaluable ? "(list" : "(";
  for (const auto& element : list) out += " " + lispText(element, evaluable);
  return out + ")";
}

std::string lispText(const ns::Object* object, bool evaluable) {
  if (!object) return "nil";
  if (const auto* l = dynamic_cast<const LispDescribing*>(object))
    return l->lispDescriptionEvaluable(evaluable);
  if (const auto* a = ns::as<ns::Array>(object)) return lispDescriptionEvaluable(*a, evaluable);
  if (const auto* n = ns::as<ns::Number>(object)) return lispAtom(n->description());
  if (const auto* s = ns::as<ns::String>(object)) return lispAtom(s->str());
  return lispQuoted(object->description());
}

}  // namespace figurel
