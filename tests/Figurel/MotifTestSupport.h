#pragma once
// Small builders and printers for the motif tests: melodies from text or
// from (e, h) pairs, and a compact text of a melody's coordinates.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "Figurel/Melodie.h"
#include "Figurel/MotivRelation.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

namespace motiftest {

inline ns::Ref<Melodie> parse(std::string_view text) {
  auto m = ns::make<Melodie>();
  m->initWithStringToneSeparationValueSeparation(text, " ", ",");
  return m;
}

inline ns::Ref<Melodie> tones(std::initializer_list<std::pair<std::int64_t, std::int64_t>> eh) {
  auto list = ns::Array::mutableArray();
  for (auto [e, h] : eh) list->addObject(EHTon::tonWithEH(e, h).get());
  return Melodie::melodieWithTones(list.get());
}

// "(e,h)(e,h)..."
inline std::string eh(const Melodie* m) {
  std::string out;
  for (std::int64_t i = 0; m && i < m->count(); ++i)
    out += "(" + std::to_string(m->tonAt(i)->e()) + "," + std::to_string(m->tonAt(i)->h()) + ")";
  return out;
}

// "code urbild->bild"
inline std::string relation(const ns::Object* o) {
  const auto* r = ns::as<MotivRelation>(o);
  return std::string(r->transformationString()) + " " + eh(r->urbild()) + "->" + eh(r->bild());
}

// The reason of the exception a call raises ("" when none).
using archivetest::reasonOf;

}  // namespace motiftest
