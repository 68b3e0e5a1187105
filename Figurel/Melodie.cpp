/*
 * Parses, transforms, compares, prints and archives melodies, all over one tone list that may be
 * shared with others. Parsing leaves each tone's value texts in its info dictionary under
 * "parameters"; parameterText reads them back through the root tone and feeds both the plain and
 * the Lisp output. Lists from outside pass requireTones on the way in, and reads go through tonAt,
 * which checks the element again. A missing list counts as 0 tones, so the loops over count() need
 * no null test.
 */
#include "Figurel/Melodie.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Figurel/Coordinates.h"
#include "Figurel/MelodieReference.h"
#include "Figurel/TypedFormat.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/KeyValueCoding.h"

using figurel::FormatArgument;
using ns::Ref;

NS_REGISTER_CLASS_WITH(Melodie, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "tones", &Melodie::tones);
  NS_OPERATION(c, "setTones:", &Melodie::setTones);
  NS_OPERATION(c, "count", &Melodie::count);
  NS_OPERATION(c, "descriptionWithLocale:", &Melodie::descriptionWithLocale);
  NS_OPERATION(c, "lispDescriptionEvaluable:", &Melodie::lispDescriptionEvaluable);
  ns::bindKeyLists(c, {}, {}, {"tones"});
})

namespace {

// A null list passes, a null element does not. The caller names the exception, so a bad argument
// and a damaged archive raise differently.
void requireTones(const ns::Array* tones, const char* exception) {
  if (!tones) return;
  for (const auto& t : *tones)
    if (!ns::as<EHTon>(t.get()))
      ns::Exception::raise(
          exception, "a melody's tone list holds " + (t ? t->className() : std::string("nil")));
}

// The pieces of a text between separators; an empty separator splits nothing.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  // Searching for an empty separator matches at start itself and would never move start forward,
  // so the loop below would not end.
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    // Neighbouring separators give empty pieces: "a,,b" at "," yields "a", "" and "b". An empty
    // text yields one empty piece, so the result has at least one entry.
    pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + separator.size();
  }
}

}  // namespace

Ref<Melodie> Melodie::emptyMelodie() { return ns::make<Melodie>(); }

Ref<Melodie> Melodie::melodieWithTones(ns::Array* tones) {
  auto m = ns::make<Melodie>();
  m->initWithTones(tones);
  return m;
}

Ref<Melodie> Melodie::melodieWithTones(std::span<EHTon* const> tones) {
  auto m = ns::make<Melodie>();
  m->tones_ = ns::make<ns::Array>(std::vector<Ref<ns::Object>>(tones.begin(), tones.end()), true);
  return m;
}

Melodie* Melodie::initWithTones(ns::Array* tones) {
  setTones(tones);
  return this;
}

Melodie* Melodie::initWithMelodieCopy(const Melodie* other) {
  // The tones are copied along with the list, since umkehr and krebs change tone objects in place
  // and would otherwise alter the other melody too. A null source leaves this melody without a
  // list.
  tones_ = other ? other->tonesCopy() : nullptr;
  return this;
}

Melodie* Melodie::initWithStringToneSeparationValueSeparation(std::string_view text,
                                                              std::string_view toneSeparator,
                                                              std::string_view valueSeparator) {
  // Works in three steps: pieces to tones, sort, then numbering. With ";" and ",", the text
  // "4,60;;2,62" gives the tones (4, 60) and (2, 62), the empty piece being skipped; after
  // sorting, (2, 62) gets "platz" 0 and (4, 60) gets 1.
  std::vector<Ref<EHTon>> parsed;
  for (std::string_view piece : split(text, toneSeparator)) {
    if (piece.empty()) continue;
    const auto values = split(piece, valueSeparator);
    auto parameters = ns::Array::mutableArray(values.size());
    for (std::string_view v : values) parameters->addObject(ns::String::with(v).get());
    auto info = ns::Dictionary::mutableDictionary();
    info->setObjectForKey(parameters.get(), "parameters");
    info->setObjectForKey(ns::make<MelodieReference>(this).get(), "melodie");
    // values[0] exists because split returns at least one piece. Values beyond the second do not
    // shape the tone but stay in "parameters".
    const std::int64_t h = values.size() >= 2 ? figurel::leadingInteger(values[1]) : 0;
    parsed.push_back(ns::make<EHTon>(figurel::leadingInteger(values[0]), h, info.get()));
  }
  // A stable sort keeps tones that eCompare ranks equal in the order of the text.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const Ref<EHTon>& a, const Ref<EHTon>& b) { return a->eCompare(*b) < 0; });
  auto list = ns::Array::mutableArray(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    // Written only after the sort, so "platz" is the index in the finished melody and not the
    // position in the text. The cast relies on the info being the mutable dictionary made above.
    static_cast<ns::Dictionary*>(parsed[i]->otherInfo())
        ->setObjectForKey(ns::Number::withLongLong(static_cast<std::int64_t>(i)).get(), "platz");
    list->addObject(parsed[i].get());
  }
  tones_ = list;
  return this;
}

void Melodie::setTones(ns::Array* tones) {
  // Checked before the assignment, so a list that raises leaves the old tones in place.
  requireTones(tones, ns::InvalidArgumentException);
  tones_ = tones;
}

Ref<ns::Array> Melodie::tonesCopy() const {
  auto list = ns::Array::mutableArray(static_cast<std::size_t>(count()));
  for (std::int64_t i = 0; i < count(); ++i) list->addObject(tonAt(i)->copyTon().get());
  return list;
}

// Needs an index below count(): without a list tones_ is null and is dereferenced here unchecked.
EHTon* Melodie::tonAt(std::int64_t i) const {
  // The list is shared and may have been changed behind the melody's back.
  auto* t = ns::as<EHTon>(tones_->objectAtIndex(static_cast<std::size_t>(i)));
  if (!t)
    ns::Exception::raise(ns::InternalInconsistencyException, "a melody's tone list holds no tone");
  return t;
}

std::uint64_t Melodie::indexOfTon(const EHTon* tone) const {
  if (!tone) return ns::NotFound;
  // Among equal tones the lowest index wins.
  for (std::int64_t i = 0; i < count(); ++i)
    if (tonAt(i)->isEqual(tone)) return static_cast<std::uint64_t>(i);
  return ns::NotFound;
}

namespace {

// Indices of the given tones in a melody, by one pass over each.
template <class Add>
void indicesForTones(const Melodie& m, const ns::Array* tones, Add add) {
  if (!tones) return;
  struct Key {
    std::int64_t e, h;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::int64_t>{}(k.e) * 31 + std::hash<std::int64_t>{}(k.h);
    }
  };
  // try_emplace ignores a pair that is already present, so repeated tones map to their first
  // index: in (0, 60), (1, 62), (0, 60) the pair (0, 60) answers 0. Matching is by e and h alone.
  std::unordered_map<Key, std::int64_t, KeyHash> first;
  for (std::int64_t i = 0; i < m.count(); ++i)
    first.try_emplace({m.tonAt(i)->e(), m.tonAt(i)->h()}, i);
  for (const auto& o : *tones) {
    const auto* t = ns::as<EHTon>(o.get());
    if (!t)
      ns::Exception::raise(ns::InvalidArgumentException, "tone indices of a list of non-tones");
    auto it = first.find({t->e(), t->h()});
    // An unmatched tone still adds an entry, the not-found index as a signed number, so an array
    // result keeps step with the tones asked for.
    add(ns::Number::withLongLong(it == first.end() ? static_cast<std::int64_t>(ns::NotFound)
                                                   : it->second));
  }
}

}  // namespace

// Being a set, the result holds an index once however many of the given tones lead to it, and the
// not-found index likewise; use arrayOfIndicesForTones when positions matter.
Ref<ns::Set> Melodie::setOfIndicesForTones(const ns::Array* tones) const {
  auto set = ns::Set::mutableSet();
  indicesForTones(*this, tones, [&](const Ref<ns::Number>& n) { set->addObject(n.get()); });
  return set;
}

Ref<ns::Array> Melodie::arrayOfIndicesForTones(const ns::Array* tones) const {
  auto list = ns::Array::mutableArray();
  indicesForTones(*this, tones, [&](const Ref<ns::Number>& n) { list->addObject(n.get()); });
  return list;
}

std::string Melodie::parameterText(
    std::string_view toneSeparator, std::string_view valueSeparator,
    const std::function<std::string(std::string_view)>& value) const {
  // Tones whose root carries no "parameters" list are passed over. firstTone changes only once a
  // tone is written, so a skipped tone leaves no stray separator behind. Values are written from
  // their stored texts, each passed through the value function.
  std::string out;
  bool firstTone = true;
  for (std::int64_t i = 0; i < count(); ++i) {
    const auto* info = ns::as<ns::Dictionary>(tonAt(i)->rootTone()->otherInfo());
    const auto* parameters = info ? ns::as<ns::Array>(info->objectForKey("parameters")) : nullptr;
    if (!parameters) continue;
    if (!firstTone) out += toneSeparator;
    firstTone = false;
    bool firstValue = true;
    for (const auto& p : *parameters) {
      if (!firstValue) out += valueSeparator;
      firstValue = false;
      const auto* s = ns::as<ns::String>(p.get());
      out += value(s ? s->str() : p->description());
    }
  }
  return out;
}

std::string Melodie::parameterStringWithToneSeparationValueSeparation(
    std::string_view toneSeparator, std::string_view valueSeparator) const {
  return parameterText(toneSeparator, valueSeparator,
                       [](std::string_view v) { return std::string(v); });
}

void Melodie::umkehr() {
  for (std::int64_t i = 0; i < count(); ++i) tonAt(i)->umkehr();
}

void Melodie::krebs() {
  // Keeps an absent list absent instead of replacing it by an empty one.
  if (!tones_) return;
  std::vector<Ref<ns::Object>> reversed;
  for (std::int64_t i = count() - 1; i >= 0; --i) {
    tonAt(i)->krebs();
    reversed.emplace_back(tonAt(i));
  }
  // The reversed order goes into a new list, so a caller still holding the old array sees its
  // order unchanged, though its tone objects have been transformed.
  tones_ = ns::make<ns::Array>(std::move(reversed), true);
}

void Melodie::krebsUmkehr() {
  krebs();
  umkehr();
}

void Melodie::applyOperation(std::int32_t operation) {
  switch (operation) {
    case 0:
      return;
    case 1:
      return umkehr();
    case 2:
      return krebs();
    case 3:
      return krebsUmkehr();
    default:
      ns::Exception::raise(ns::InternalInconsistencyException, "Melodie applyOperation.");
  }
}

double Melodie::span() const {
  if (count() == 0) return 0.0;
  // The difference is taken in 128 bits because two 64-bit onsets far apart could overflow. It
  // uses the first and last position, not the smallest and largest onset: 2, 5, 9 spans 7, while
  // 9, 5, 2 spans -7.
  return static_cast<double>(static_cast<figurel::Int128>(tonAt(count() - 1)->e()) - tonAt(0)->e());
}

double Melodie::eStreckungsFaktor(const Melodie* other) const {
  // Own onsets 0 to 4 against the other's 0 to 8 give 2.0. The division is on reals, so an own
  // span of 0 gives infinity or NaN and does not raise.
  return (other ? other->span() : 0.0) / span();
}

bool Melodie::isEqual(const ns::Object* other) const {
  const auto* m = ns::as<Melodie>(other);
  // Comparing with an object of another class raises instead of answering false, so melodies
  // should not share a hashed collection with other kinds.
  if (!m)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "Melodie compares to somthing strange.");
  if (m == this) return true;
  if (m->count() != count()) return false;
  for (std::int64_t i = 0; i < count(); ++i)
    if (!tonAt(i)->isEqual(m->tonAt(i))) return false;
  return true;
}

std::size_t Melodie::hash() const {
  // Only the first tone counts, so melodies with the same first onset collide and are separated by
  // isEqual. Changing the tones can change the hash; leave a melody alone while it sits in a set
  // or is a key.
  return count() == 0 ? 0 : static_cast<std::uint32_t>(tonAt(0)->e());
}

// Compares tone by tone and lets the first difference decide; when one melody is the beginning of
// the other, the shorter comes first.
int Melodie::eCompare(const Melodie& other) const {
  const std::int64_t n = std::min(count(), other.count());
  for (std::int64_t i = 0; i < n; ++i)
    if (int c = tonAt(i)->eCompare(*other.tonAt(i))) return c;
  return count() < other.count() ? -1 : count() > other.count() ? 1 : 0;
}

std::string Melodie::descriptionWithLocale(const ns::Dictionary* table) const {
  const ns::Ref<ns::Array> empty = ns::make<ns::Array>();
  const FormatArgument args[] = {FormatArgument::text(
      figurel::descriptionWithLocale(tones_ ? tones_.get() : empty.get(), table))};
  return figurel::formatTyped(figurel::formatForClass(table, "Melodie", "Melodie%@"), args);
}

std::string Melodie::lispDescriptionEvaluable(bool evaluable) const {
  // The tone separator carries the inner brackets, and the outer ones are added below. Tones with
  // the values 0 60 and 1 62 become "(list (list 0 60) (list 1 62))" when evaluable, else "((0 60)
  // (1 62))".
  const std::string values = parameterText(evaluable ? ") (list " : ") (", " ",
                                           [](std::string_view v) { return figurel::lispAtom(v); });
  return evaluable ? "(list (list " + values + "))" : "((" + values + "))";
}

void Melodie::encodeWithCoder(ns::Coder& coder) const { coder.encodeObject(tones_.get()); }

Ref<ns::Object> Melodie::initWithCoder(ns::Coder& coder) {
  Ref<ns::Array> tones = coder.decodeObjectOf<ns::Array>();
  // Decoded lists meet the same rule as setTones, before they are stored.
  requireTones(tones.get(), ns::ArchiverArchiveInconsistency);
  tones_ = tones;
  return Ref<ns::Object>(this);
}
