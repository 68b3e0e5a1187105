/*
 * Implements a tone as a pair of coordinates plus a reference to what it came from. The deriving
 * methods make new tones that hold their sources in otherInfo, and rootTone walks those references
 * back; umkehr and krebs instead change the receiver and leave its provenance alone. Coordinate
 * arithmetic goes through the wrapping helpers, so extreme values stay defined.
 */
#include "Figurel/EHTon.h"

#include <unordered_set>

#include "Figurel/Coordinates.h"
#include "Figurel/TypedFormat.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/KeyValueCoding.h"

using figurel::FormatArgument;
using ns::Ref;

NS_REGISTER_CLASS_WITH(EHTon, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "e", &EHTon::e);
  NS_OPERATION(c, "h", &EHTon::h);
  NS_OPERATION(c, "otherInfo", &EHTon::otherInfo);
  NS_OPERATION(c, "setOtherInfo:", &EHTon::setOtherInfo);
  NS_OPERATION(c, "descriptionWithLocale:", &EHTon::descriptionWithLocale);
  ns::bindKeyLists(c, {"e", "h"}, {"otherInfo"}, {});
})

Ref<EHTon> EHTon::tonWithEHOtherInfo(std::int64_t e, std::int64_t h, ns::Object* info) {
  return ns::make<EHTon>(e, h, info);
}

Ref<EHTon> EHTon::tonWithEH(std::int64_t e, std::int64_t h) { return ns::make<EHTon>(e, h); }

namespace {

// The tone a provenance names directly, or null when it names none.
const EHTon* provenanceTone(const ns::Object* info) {
  if (const auto* t = ns::as<EHTon>(info)) return t;
  // A list made by diff or addTon leads on through its first tone only; the count is checked
  // before the first element is read.
  if (const auto* list = ns::as<ns::Array>(info))
    if (list->count() > 0) return ns::as<EHTon>(list->firstObject());
  return nullptr;
}

}  // namespace

// A tone is recorded when the walk leaves it, so leaving it a second time proves a cycle. For a ->
// b -> a starting at a, the walk returns to a, fails to insert it again and answers a.
const EHTon* EHTon::rootTone() const {
  const EHTon* tone = this;
  std::unordered_set<const EHTon*> seen;
  while (const EHTon* next = provenanceTone(tone->otherInfo())) {
    if (!seen.insert(tone).second) break;
    tone = next;
  }
  return tone;
}

Ref<ns::Object> EHTon::copy() const { return copyTon(); }

// The copy's otherInfo is this tone, not this tone's own otherInfo, so the chain grows by one
// link. The cast is needed because a const method stores the receiver as a non-const reference.
Ref<EHTon> EHTon::copyTon() const { return ns::make<EHTon>(e_, h_, const_cast<EHTon*>(this)); }

Ref<EHTon> EHTon::umkehrTon() const {
  return ns::make<EHTon>(e_, figurel::wrappingNegation(h_), const_cast<EHTon*>(this));
}

Ref<EHTon> EHTon::krebsTon() const {
  return ns::make<EHTon>(figurel::wrappingNegation(e_), h_, const_cast<EHTon*>(this));
}

// From p = (2, 60) and q = (5, 64) comes (3, 4); with the two exchanged, or with equal onsets, it
// is (0, 0). Both tones are recorded as provenance in either case.
Ref<EHTon> EHTon::diff(EHTon* p, EHTon* q) {
  NS_PARAMETER_ASSERT(p && q);
  auto provenance = ns::Array::with({Ref<ns::Object>(p), Ref<ns::Object>(q)});
  if (p->e_ >= q->e_) return ns::make<EHTon>(0, 0, provenance.get());
  return ns::make<EHTon>(figurel::wrappingDifference(q->e_, p->e_),
                         figurel::wrappingDifference(q->h_, p->h_), provenance.get());
}

Ref<EHTon> EHTon::addTon(EHTon* t) {
  NS_PARAMETER_ASSERT(t);
  auto provenance = ns::Array::with({Ref<ns::Object>(this), Ref<ns::Object>(t)});
  return ns::make<EHTon>(figurel::wrappingSum(e_, t->e_), figurel::wrappingSum(h_, t->h_),
                         provenance.get());
}

void EHTon::umkehr() { h_ = figurel::wrappingNegation(h_); }

// The hash is taken from e, so a tone must not be changed this way while a hashed collection holds
// it.
void EHTon::krebs() { e_ = figurel::wrappingNegation(e_); }

bool EHTon::isEqual(const ns::Object* other) const {
  const auto* t = ns::as<EHTon>(other);
  if (!t)
    ns::Exception::raise(ns::InternalInconsistencyException, "EHTon compares to somthing strange.");
  return t->e_ == e_ && t->h_ == h_;
}

// Orders by onset alone: tones with the same e and different h compare as 0 although isEqual tells
// them apart.
int EHTon::eCompare(const EHTon& other) const { return e_ < other.e_ ? -1 : e_ > other.e_ ? 1 : 0; }

std::string EHTon::descriptionWithLocale(const ns::Dictionary* table) const {
  const FormatArgument args[] = {FormatArgument::integer(e_), FormatArgument::integer(h_)};
  return figurel::formatTyped(figurel::formatForClass(table, "EHTon", "(e=%d,h=%d)"), args);
}

void EHTon::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeValue("q", e_);
  coder.encodeValue("q", h_);
  coder.encodeObject(otherInfo_.get());
}

// Reads in the order encodeWithCoder writes: e, h, then the provenance. Both must change together.
Ref<ns::Object> EHTon::initWithCoder(ns::Coder& coder) {
  e_ = figurel::clampCoordinate(coder.decodeValue<std::int64_t>("q"));
  h_ = figurel::clampCoordinate(coder.decodeValue<std::int64_t>("q"));
  otherInfo_ = coder.decodeObject();
  return Ref<ns::Object>(this);
}
