/*
 * Builds tables from plain texts and turns their titles and fields back into texts, so the tests
 * can compare whole lists at once.
 */
#pragma once
// Small tables for the table tests: titles and fields given as texts.

#include <string>
#include <vector>

#include "Frameworks/TQAppKit/TQTableData.h"

namespace tabletest {

inline ns::Ref<ns::Array> texts(const std::vector<std::string>& items) {
  auto a = ns::Array::mutableArray();
  for (const auto& s : items) a->addObject(ns::String::with(s));
  return a;
}

inline ns::Ref<TQTableData> table(const std::vector<std::string>& titles,
                                  const std::vector<std::string>& fields = {}) {
  auto t = ns::make<TQTableData>(*texts(titles));
  // Added straight to the field list and not row by row, so a table may start with a short last
  // row.
  t->fields()->addObjectsFromArray(*texts(fields));
  return t;
}

inline std::vector<std::string> strings(const ns::Array& a) {
  std::vector<std::string> out;
  // A nil element shows as a word and does not stop the loop.
  for (const auto& o : a) out.push_back(o ? o->description() : "(nil)");
  return out;
}

inline std::vector<std::string> fieldsOf(const TQTableData& t) { return strings(*t.fields()); }
inline std::vector<std::string> titlesOf(const TQTableData& t) { return strings(*t.titles()); }

}  // namespace tabletest
