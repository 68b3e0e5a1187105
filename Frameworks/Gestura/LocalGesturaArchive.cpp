// LocalGestura: the archive.
#include <unordered_set>

#include "Frameworks/Gestura/GraphWalk.h"
#include "Frameworks/Gestura/LocalGestura.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

namespace {

// Newest archive layout this reader knows. Below 2 the event lists may be plain arrays, 0 alone
// carries one extra object after them, and the calculated flag is read from 3 on.
constexpr std::int64_t Version = 3;

// Does not return, so the code after a failed check may rely on the value being good.
[[noreturn]] void refuse(const std::string& why) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, "performance score: " + why);
}

// An ordered list of events read: versions 0 and 1 stored lists that are
// copied and sorted, later ones the ordered list itself.
Ref<OrderedList> eventsRead(const Ref<ns::Object>& o, std::int64_t version, const char* what) {
  const std::vector<Ref<ns::Object>>* items = nullptr;
  auto* ordered = ns::as<OrderedList>(o.get());
  auto* array = ns::as<ns::Array>(o.get());
  // An ordered list is accepted in every version, a plain array only below version 2. A null
  // object matches neither, so a missing list is refused too.
  if (ordered) items = &ordered->myArray()->items();
  if (array && version < 2) items = &array->items();
  if (!items) refuse(std::string(what) + " that is no ordered list");
  for (const auto& e : *items)
    if (!ns::as<MatrixEvent>(e.get()))
      refuse(std::string(what) + " holding an object that is no event");
  // The decoded list itself is handed back, neither copied nor sorted again.
  if (ordered && version >= 2) return Ref<OrderedList>(ordered);
  auto list = ns::make<OrderedList>();
  for (const auto& e : *items) list->addObject(e.get());
  list->sort();
  return list;
}

}  // namespace

// The order of the items is the format: initWithCoder reads them back in the same sequence, so a
// change here needs the same change there and a version to tell the two apart.
void LocalGestura::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(myName.get());
  coder.encodeObject(myMother.get());
  coder.encodeObject(myDaughters.get());
  coder.encodeObject(myInstrument.get());
  coder.encodeObject(myInitialSet.get());
  coder.encodeObject(myKernel.get());
  // A performance kernel that is not complete is not kept.
  const Ref<OrderedList> performed = isCalculated_ ? myPerformanceKernel : ns::make<OrderedList>();
  // An uncalculated score writes an empty list instead of null, because eventsRead refuses null.
  coder.encodeObject(performed.get());
  coder.encodeArrayOfObjCType("c", myHierarchy.size(), myHierarchy.data());
  coder.encodeArrayOfObjCType("{dd}", myFrame.size(), myFrame.data());
  coder.encodeValue("c", static_cast<std::int8_t>(isCalculated_ ? 1 : 0));
}

Ref<ns::Object> LocalGestura::initWithCoder(ns::Coder& coder) {
  const std::int64_t version = coder.versionForClassName("LocalGestura");
  if (version > Version) refuse("a version above 3");
  const Ref<StringConverter> name = coder.decodeObjectOf<StringConverter>();
  // Read without a class first, so that a null mother (a root) can be told from an object of the
  // wrong class.
  const Ref<ns::Object> motherRead = coder.decodeObject();
  auto* mother = ns::as<LocalGestura>(motherRead.get());
  if (motherRead && !mother) refuse("a mother that is no score");
  // Checked now: a mother read later sees this one in her chain.
  std::unordered_set<const LocalGestura*> chain{this};
  for (const LocalGestura* a = mother; a; a = a->mother())
    if (!chain.insert(a).second) refuse("a mother chain that loops");
  const Ref<ns::Array> daughters = coder.decodeObjectOf<ns::Array>();
  if (!daughters) refuse("no daughters list");
  for (const auto& d : daughters->items())
    if (!ns::as<LocalGestura>(d.get())) refuse("a daughter that is no score");
  const Ref<ns::Object> instrument = coder.decodeObject();
  const Ref<LGInitialSet> initialSet = coder.decodeObjectOf<LGInitialSet>();
  const Ref<OrderedList> kernel = eventsRead(coder.decodeObject(), version, "a kernel");
  const Ref<OrderedList> performed =
      eventsRead(coder.decodeObject(), version, "a performance kernel");
  // Version 0 stored one more object here. It is read and dropped so that the hierarchy is decoded
  // from the right place.
  if (version == 0) coder.decodeObject();
  Hierarchy hierarchy;
  Frame frame;
  coder.decodeArrayOfObjCType("c", hierarchy.size(), hierarchy.data());
  coder.decodeArrayOfObjCType("{dd}", frame.size(), frame.data());
  // The version test comes first, so older archives do not have a byte read that they never
  // stored. Their scores count as not calculated.
  const bool calculated = version >= 3 && coder.decodeValue<std::int8_t>("c") != 0;

  // Each score read once in the tree below, and never below itself.
  std::vector<const LocalGestura*> below;
  for (const auto& d : daughters->items()) below.push_back(static_cast<LocalGestura*>(d.get()));
  bool belowItself = false;
  if (walkOnce<LocalGestura>(below, daughtersOf,
                             [&](const LocalGestura* s) { return belowItself = s == this; }) ||
      belowItself)
    refuse("a score listed twice or below itself");
  // The members are assigned only from here on, after the checks above, so a refused archive
  // leaves them untouched. The mutable copy gives the score a daughters list of its own.
  myDaughters = ns::as<ns::Array>(daughters->mutableCopy());
  myName = name ? name : ns::make<StringConverter>();
  // Held weakly, so this reference does not keep the mother alive once motherRead goes.
  myMother = mother;
  myInstrument = instrument;
  myInitialSet = initialSet;
  if (myInitialSet && myInitialSet->ownerLG() != this) {
    // A set read without its owner is this score's; one owned elsewhere is copied.
    if (myInitialSet->ownerLG()) myInitialSet = ns::as<LGInitialSet>(myInitialSet->copy());
    myInitialSet->setOwnerLG(this);
  }
  myKernel = kernel;
  myPerformanceKernel = performed;
  myHierarchy = hierarchy;
  myFrame = frame;
  isCalculated_ = calculated;
  // The table, the depth and the remembered field are not archived, so they start afresh, with the
  // factor 1.0 for the six dimensions.
  table_.clear();
  myPerformanceDepth = 0;
  curEvent = nullptr;
  curField = PerformanceField::ones(6);
  return Ref<ns::Object>(this);
}
