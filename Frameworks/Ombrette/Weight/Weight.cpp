#include "Frameworks/Ombrette/Weight/Weight.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Frameworks/Ombrette/Weight/EventIndex.h"
#include "Frameworks/Ombrette/Weight/EventOrder.h"
#include "Frameworks/Ombrette/Weight/EventTable.h"
#include "Frameworks/TQFoundation/MatrixParameterText.h"
#include "Frameworks/TQFoundation/Ordering.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Ref;

namespace {

constexpr const char* ModuleValue = "Module";
// Parameter objects may hold weights with parameter objects of their own;
// deeper nesting than this is refused rather than followed.
constexpr int MaxParameterObjectNesting = 16;
int parameterObjectNesting = 0;

// The bundles of a bundle list (an array or an ordered list).
std::vector<ns::Bundle*> bundlesOf(const ns::Object* list) {
  std::vector<ns::Bundle*> out;
  const ns::Array* array = ns::as<ns::Array>(list);
  if (const auto* ordered = ns::as<OrderedList>(list)) array = ordered->myArray();
  if (!array) return out;
  for (const auto& o : *array)
    if (auto* b = ns::as<ns::Bundle>(o.get())) out.push_back(b);
  return out;
}

// The operations that key-value browsing reads by the names of fields.
namespace byName {
const char* inspectorNibFile(const Weight&) { return Weight::inspectorNibFile(); }
ns::Dictionary* myParameterTable(const Weight& weight) {
  return const_cast<ns::Dictionary*>(&weight.parameterTable());
}
// Handed out for browsing and editing.
ns::Array* myWeightEvents(Weight& weight) {
  weight.eventsMayChange();
  return weight.events().myArray();
}
}  // namespace byName

}  // namespace

NS_REGISTER_CLASS_WITH(Weight, ns::Object, 6, [](ns::Class& c) {
  c.addProtocol("SpaceProtocol");
  c.addProtocol("RefCounting");
  c.addProtocol("Inspectable");
  NS_OPERATION(c, "ref", &Weight::ref);
  NS_OPERATION(c, "deRef", &Weight::deRef);
  NS_OPERATION(c, "nxrelease", &Weight::nxrelease);
  NS_OPERATION(c, "name", &Weight::name);
  NS_OPERATION(c, "nameString", &Weight::nameString);
  NS_OPERATION(c, "setNameString:", &Weight::setNameString);
  NS_OPERATION(c, "lowNorm", &Weight::lowNorm);
  NS_OPERATION(c, "highNorm", &Weight::highNorm);
  NS_OPERATION(c, "range", &Weight::range);
  NS_OPERATION(c, "tolerance", &Weight::tolerance);
  NS_OPERATION(c, "isInverted", &Weight::isInverted);
  NS_OPERATION(c, "meanNormalizedWeight", &Weight::meanNormalizedWeight);
  NS_OPERATION(c, "mySpace", &Weight::space);
  NS_OPERATION(c, "parameterObject", &Weight::parameterObject);
  NS_OPERATION(c, "myBDWeight", &Weight::boilDownWeight);
  NS_OPERATION(c, "sort", &Weight::sort);
  NS_CLASS_OPERATION(c, "inspectorNibFile", &Weight::inspectorNibFile);
  NS_OPERATION(c, "inspectorNibFile", &byName::inspectorNibFile);
  NS_OPERATION(c, "myParameterTable", &byName::myParameterTable);
  NS_OPERATION(c, "myWeightEvents", &byName::myWeightEvents);
  // A listed key without an accessor: read here, where the field may be.
  c.addOperation("myParameterObjectBundles", [](ns::Object& self, ns::Args) {
    return static_cast<Weight&>(self).myParameterObjectBundles;
  });
  ns::bindKeyLists(c,
                   {"name", "lowNorm", "highNorm", "range", "tolerance", "isInverted",
                    "meanNormalizedWeight", "mySpace"},
                   {"myParameterTable", "parameterObject", "myBDWeight"},
                   {"myWeightEvents", "myParameterObjectBundles"});
})

// What evaluation and adding read, remade when the events change.
struct Weight::Caches {
  std::uint64_t version = 0;  // the events' version they were made at
  std::unique_ptr<EventTable> table;
  bool indexed = false;
  EventIndex index;
};

Weight::Weight()
    : myParameterTable(ns::Dictionary::mutableDictionary()),
      myWeightEvents(ns::make<OrderedList>()),
      myConverter(ns::make<StringConverter>()),
      myEventsVersion(std::make_shared<std::uint64_t>(0)) {}

Weight::~Weight() {
  // The list lets go first, so that the index, which holds the events in
  // the order they were added (mostly the order they were made in), frees
  // them: freeing memory in address order costs far less than in the order
  // of the list.
  myWeightEvents = nullptr;
  myCaches = nullptr;
}

// ---- space

Weight* Weight::setSpaceAtTo(std::int64_t index, bool flag) {
  if (index < 0 || index >= IndexCount) return this;
  const auto bit = static_cast<std::uint8_t>(1u << index);
  mySpace = flag ? mySpace | bit : mySpace & static_cast<std::uint8_t>(~bit);
  return this;
}

Weight* Weight::setSpaceTo(std::uint8_t space) {
  mySpace = space;
  return this;
}

// ---- text parameters

void Weight::setParameterToStringValue(const char* key, const char* value) {
  if (!key || !value) return;
  myParameterTable->setObjectForKey(ns::String::with(value).get(), key);
}

void Weight::setParameterToIntValue(const char* key, std::int32_t v) {
  converter().setIntValue(v);
  setParameterToStringValue(key, converter().UTF8String());
}

void Weight::setParameterToDoubleValue(const char* key, double v) {
  converter().setDoubleValue(v);
  setParameterToStringValue(key, converter().UTF8String());
}

void Weight::setParameterToBoolValue(const char* key, bool v) {
  converter().setBoolValue(v);
  setParameterToStringValue(key, converter().UTF8String());
}

const char* Weight::stringValueOfParameter(const char* key) const {
  if (!key) return nullptr;
  const auto* s = ns::as<ns::String>(myParameterTable->objectForKey(key));
  return s ? s->UTF8String() : nullptr;
}

namespace {
StringConverter& loaded(StringConverter& c, const char* text) {
  c.setCStringValue(text ? text : "");
  return c;
}
}  // namespace

std::int32_t Weight::intValueOfParameter(const char* key) const {
  return loaded(converter(), stringValueOfParameter(key)).intValue();
}

double Weight::doubleValueOfParameter(const char* key) const {
  return loaded(converter(), stringValueOfParameter(key)).doubleValue();
}

bool Weight::boolValueOfParameter(const char* key) const {
  return loaded(converter(), stringValueOfParameter(key)).boolValue();
}

void Weight::setParameterToMatrix(const char* key, ns::Object* matrix) {
  if (!key) return;
  if (auto text = matrixParameterText(matrix)) setParameterToStringValue(key, text->c_str());
}

void Weight::getParameterForMatrix(const char* key, ns::Object* matrix) const {
  setMatrixFromParameterText(matrix, stringValueOfParameter(key));
}

void Weight::removeParameter(const char* key) {
  if (key) myParameterTable->removeObjectForKey(ns::String::with(key).get());
}

void Weight::writeParametersToString(ns::String* text) const {
  if (!text) return;
  // The table as property-list text: "{", one indented "key = value;" line
  // per entry and "}"; sorted, the indented lines come first.
  std::vector<std::string> lines{"{", "}"};
  for (const auto& [key, value] : *myParameterTable) {
    const auto* k = ns::as<ns::String>(key.get());
    const auto* v = ns::as<ns::String>(value.get());
    lines.push_back("    " + ns::quotedPlistString(k ? k->str() : key->description()) + " = " +
                    ns::quotedPlistString(v ? v->str() : value->description()) + ";");
  }
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const auto& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  text->append(joined);
}

// ---- parameter object

void Weight::setParameterObjectRequiredBundles(ns::Object* object, ns::Object* bundles) {
  if (object == myParameterObject.get()) return;
  removeParameterObject();
  myParameterObject = object;
  if (ns::as<OrderedList>(bundles) || (ns::as<ns::Array>(bundles))) {
    myParameterObjectBundles = bundles;
  } else if (auto* bundle = ns::as<ns::Bundle>(bundles)) {
    myParameterObjectBundles = ns::Array::with({Ref<ns::Object>(bundle)}, true);
  }
  for (ns::Bundle* b : bundlesOf(myParameterObjectBundles.get()))
    if (ns::Class* principal = b->principalClass())
      setParameterToStringValue(principal->name().c_str(), ModuleValue);
}

void Weight::removeParameterObject() {
  myParameterObject = nullptr;
  for (ns::Bundle* b : bundlesOf(myParameterObjectBundles.get()))
    if (ns::Class* principal = b->principalClass()) removeParameter(principal->name().c_str());
  myParameterObjectBundles = nullptr;
}

std::int32_t Weight::needsBundles(std::string* buffer) const {
  std::int32_t missing = 0;
  for (const auto& [key, value] : *myParameterTable) {
    const auto* k = ns::as<ns::String>(key.get());
    const auto* v = ns::as<ns::String>(value.get());
    if (!k || !v || v->str() != ModuleValue) continue;
    // Looked up only: reading a weight never loads code.
    const ns::Class* cls = ns::Class::named(k->str());
    bool loadedModule = cls != nullptr;
    if (cls) {
      ns::Bundle& holder = ns::Bundle::bundleForClass(*cls);
      loadedModule = &holder == &ns::Bundle::mainBundle() || holder.principalClass() != nullptr;
    }
    if (loadedModule) continue;
    if (buffer) {
      if (missing > 0) *buffer += ", ";
      *buffer += k->str();
    }
    ++missing;
  }
  return missing;
}

void Weight::writeParameterObject(ns::Coder& coder) const {
  if (!myParameterObject) {
    coder.encodeObject(nullptr);
    return;
  }
  // Kept alive with the weight: the archiver tells objects apart by address.
  myArchivedParameterObject = ns::Archiver::archivedDataWithRootObject(myParameterObject.get());
  coder.encodeObject(myArchivedParameterObject.get());
}

namespace {
// Unarchives with the class of the coder in use when it is an unarchiver.
Ref<ns::Object> unarchiveLike(ns::Coder& coder, const ns::Data& data) {
  if (auto* self = dynamic_cast<ns::Object*>(&coder)) {
    Ref<ns::Unarchiver> u = ns::as<ns::Unarchiver>(self->classObject().instantiate());
    if (u) {
      if (!u->initForReadingWithData(data))
        ns::Exception::raise(ns::ArchiverArchiveInconsistency, "no typed stream");
      return u->decodeObject();
    }
  }
  return ns::Unarchiver::unarchiveObjectWithData(data);
}
}  // namespace

void Weight::adoptParameterObjectFrom(ns::Coder& coder, const ns::Data& data) {
  std::string names;
  needsBundles(&names);
  try {
    ++parameterObjectNesting;
    const auto unnest = ns::scopeExit([] { --parameterObjectNesting; });
    if (parameterObjectNesting > MaxParameterObjectNesting)
      ns::Exception::raise(ns::ArchiverArchiveInconsistency, "parameter objects nested too deeply");
    myParameterObject = unarchiveLike(coder, data);
  } catch (const ns::Exception&) {
    myParameterObject = nullptr;
    ns::Exception::raise(ReadException,
                         ns::format("The following Modules must be loaded in order to read all "
                                    "weight parameters: %s",
                                    names.c_str()));
  }
}

void Weight::oldReadParameterObject(ns::Coder& coder) {
  const auto n = coder.decodeValue<std::int32_t>("i");
  // The count is outside input: the bytes are read one by one, so a count
  // beyond the data fails at its end instead of reserving memory for it.
  std::vector<unsigned char> bytes;
  for (std::int32_t i = 0; i < n; ++i)
    bytes.push_back(static_cast<unsigned char>(coder.decodeValue<std::int8_t>("c")));
  if (!bytes.empty()) adoptParameterObjectFrom(coder, ns::Data(std::move(bytes)));
}

void Weight::readParameterObject(ns::Coder& coder, std::int64_t version) {
  if (version <= 4)
    ns::Exception::raise(ReadException,
                         "Weight previous to version 5. Please reload and save with Ombrino 1.0 "
                         "on NextStep.");
  if (version == 5) {
    oldReadParameterObject(coder);
    return;
  }
  Ref<ns::Data> data = coder.decodeObjectOf<ns::Data>();
  if (data && data->length() > 0) adoptParameterObjectFrom(coder, *data);
}

// ---- events

Weight::Caches& Weight::caches() const {
  if (!myCaches) myCaches = std::make_unique<Caches>();
  if (myCaches->version != *myEventsVersion) {
    *myCaches = Caches{};
    myCaches->version = *myEventsVersion;
  }
  return *myCaches;
}

void Weight::forgetEvents() const {
  if (!myCaches) return;
  *myCaches = Caches{};
  myCaches->version = *myEventsVersion;
}

void Weight::eventsMayChange() {
  settle();
  ++*myEventsVersion;
  dropBoilDown();
}

namespace {
// Takes the list's objects into the order given (old index at each position).
void reorder(ns::Array& list, const std::vector<std::uint32_t>& order) {
  EventOrder::permute(order,
                      [&list](std::uint32_t i, std::uint32_t j) { list.swapObjectAtWith(i, j); });
}
}  // namespace

void Weight::settle() const {
  if (!myPending.empty() && !mergeByCoordinates()) mergeByComparisons();
  if (myMeanPending) {
    myMeanWeight = meanOfEvents();
    myMeanPending = false;
  }
}

bool Weight::mergeByCoordinates() const {
  ns::Array& held = *myWeightEvents->myArray();
  auto order = EventOrder::of(held.items(), myPending);
  if (!order) return false;
  held.reserve(held.count() + myPending.size());
  for (auto& e : myPending) {
    held.addObject(e.get());
    e = nullptr;
  }
  myPending.clear();
  reorder(held, order->merge());
  takeFrom(*order);
  return true;
}

void Weight::takeMeanFrom(const EventOrder& order) const {
  if (myMeanPending) {
    myMeanWeight = order.mean();
    myMeanPending = false;
  }
}

void Weight::takeFrom(const EventOrder& order) const {
  takeMeanFrom(order);
  caches().table = std::make_unique<EventTable>(order, myWeightEvents->isSorted());
}

void Weight::mergeByComparisons() const {
  // Each added event goes before the first held one not smaller than it,
  // so among equal events the one added last comes first.
  std::reverse(myPending.begin(), myPending.end());
  std::stable_sort(
      myPending.begin(), myPending.end(),
      [](const Ref<MatrixEvent>& a, const Ref<MatrixEvent>& b) { return a->smallerThan(b.get()); });
  ns::Array& held = *myWeightEvents->myArray();
  std::vector<Ref<ns::Object>> merged;
  merged.reserve(held.count() + myPending.size());
  auto h = held.items().begin();
  const auto hEnd = held.items().end();
  for (const Ref<MatrixEvent>& e : myPending) {
    for (; h != hEnd; ++h) {
      const Ordering* o = orderingOf(h->get());
      if (!o || !o->smallerThan(e.get())) break;
      merged.push_back(*h);
    }
    merged.emplace_back(e.get());
  }
  merged.insert(merged.end(), h, hEnd);
  held.removeAllObjects();
  for (const auto& o : merged) held.addObject(o.get());
  myPending.clear();
}

const OrderedList& Weight::events() const {
  settle();
  return *myWeightEvents;
}

const EventTable& Weight::table() const {
  settle();
  Caches& c = caches();
  if (!c.table) c.table = std::make_unique<EventTable>(*myWeightEvents);
  return *c.table;
}

bool Weight::holdsEqual(const MatrixEvent& e) const {
  Caches& c = caches();
  if (!c.indexed) {
    c.index.reserve(count());
    for (const auto& o : myWeightEvents->myArray()->items())
      if (auto* held = ns::as<MatrixEvent>(o.get())) c.index.add(*held);
    for (const auto& o : myPending) c.index.add(*o);
    c.indexed = true;
  }
  return c.index.holdsEqual(e);
}

MatrixEvent* Weight::eventAt(std::uint32_t i) {
  eventsMayChange();
  return static_cast<MatrixEvent*>(myWeightEvents->objectAt(i));
}

const MatrixEvent* Weight::eventAt(std::uint32_t i) const {
  settle();
  return static_cast<const MatrixEvent*>(myWeightEvents->objectAt(i));
}

double Weight::weightAt(std::uint32_t i) const {
  const MatrixEvent* e = eventAt(i);
  return e ? e->doubleValue() : 0;
}

Weight* Weight::addWeightAtEHLDGC(double value, double e, double h, double l, double d, double g,
                                  double c) {
  auto event = ns::make<MatrixEvent>();
  event->initWithSpace(mySpace);
  const double coordinates[] = {e, h, l, d, g, c};
  for (std::int32_t i = 0; i < IndexCount; ++i) event->setDoubleValueAtIndex(coordinates[i], i);
  event->setDoubleValue(value);
  return addEvent(event.get());
}

Weight* Weight::addWeightAtEvent(double value, MatrixEvent* event) {
  if (!event || !event->isSuperspaceFor(mySpace)) return nullptr;
  Ref<MatrixEvent> e =
      event->retainCount() > 1 ? ns::as<MatrixEvent>(event->clone()) : Ref<MatrixEvent>(event);
  e->setSpaceTo(mySpace);
  e->setDoubleValue(value);
  MatrixEvent* raw = e.get();
  // Only the caller's own count is left when the event was not cloned.
  if (raw == event) e = nullptr;
  return addEvent(raw);
}

Weight* Weight::addEvent(ns::Object* object) {
  auto* event = ns::as<MatrixEvent>(object);
  if (!event || event->space() != mySpace || holdsEqual(*event)) return nullptr;
  const std::uint64_t n = count();
  // The weight keeps events of its own.
  Ref<MatrixEvent> own =
      event->retainCount() > 1 ? ns::as<MatrixEvent>(event->clone()) : Ref<MatrixEvent>(event);
  if (myWeightEvents->isSorted())
    myPending.push_back(own);
  else if (!myWeightEvents->nx_addObject(own.get()))
    return nullptr;
  Caches& c = caches();
  if (c.indexed) c.index.add(*own);
  c.table = nullptr;
  const double v = own->doubleValue();
  myMinWeight = n == 0 ? v : std::min(myMinWeight, v);
  myMaxWeight = n == 0 ? v : std::max(myMaxWeight, v);
  myMeanPending = true;
  dropBoilDown();
  return this;
}

Weight* Weight::removeEvent(const ns::Object* event) {
  settle();
  if (!event || myWeightEvents->indexOfObject(event) == ns::NotFound) return nullptr;
  std::uint64_t i;
  while ((i = myWeightEvents->indexOfObject(event)) != ns::NotFound)
    myWeightEvents->removeObjectAtIndex(static_cast<std::uint32_t>(i));
  recomputeStatistics();
  dropBoilDown();
  forgetEvents();
  return this;
}

Weight* Weight::sort() {
  if (myWeightEvents->isSorted()) {
    settle();
    return this;
  }
  // Nothing waits in an unsorted list; a mean that does is of the list as it is.
  ns::Array& list = *myWeightEvents->myArray();
  if (auto order = EventOrder::of(list.items())) {
    takeMeanFrom(*order);
    reorder(list, order->sort());
    myWeightEvents->sortDone();
    takeFrom(*order);
  } else {
    settle();
    myWeightEvents->sort();
    caches().table = nullptr;
  }
  return this;
}

void Weight::recomputeStatistics() {
  calcMinWeight();
  calcMaxWeight();
  calcMeanWeight();
}

double Weight::calcMaxWeight() {
  myMaxWeight = weightAt(0);
  for (std::uint32_t i = 1; i < count(); ++i) myMaxWeight = std::max(myMaxWeight, weightAt(i));
  return myMaxWeight;
}

double Weight::calcMinWeight() {
  myMinWeight = weightAt(0);
  for (std::uint32_t i = 1; i < count(); ++i) myMinWeight = std::min(myMinWeight, weightAt(i));
  return myMinWeight;
}

double Weight::meanOfEvents() const {
  // Each term is divided before it is added.
  double mean = 0;
  const auto& items = myWeightEvents->myArray()->items();
  const auto n = static_cast<double>(items.size());
  for (const auto& o : items) {
    const auto* e = ns::as<MatrixEvent>(o.get());
    mean = (e ? e->doubleValue() : 0) / n + mean;
  }
  return mean;
}

double Weight::calcMeanWeight() {
  settle();
  myMeanWeight = meanOfEvents();
  return myMeanWeight;
}

double Weight::meanWeight() const {
  settle();
  return myMeanWeight;
}

double Weight::normWeightAt(std::uint32_t i) const {
  const double spread = myMaxWeight - myMinWeight;
  if (spread == 0) return myNorms.start;
  return myNorms.start + (weightAt(i) - myMinWeight) * myNorms.range / spread;
}

double Weight::meanNormalizedWeight() const {
  const double spread = myMaxWeight - myMinWeight;
  if (spread == 0) return myNorms.start;
  return myNorms.start + (meanWeight() - myMinWeight) * myNorms.range / spread;
}

double Weight::minCoordinate(std::int32_t position) const {
  return count() == 0 ? 0 : table().minAt(position);
}

double Weight::maxCoordinate(std::int32_t position) const {
  return count() == 0 ? 0 : table().maxAt(position);
}

// ---- normalisation

Weight* Weight::setStartNorm(double x) {
  myNorms.setStartNorm(x);
  if (myBDWeight) myBDWeight->setStartNorm(x);
  return this;
}

Weight* Weight::setTolerance(double x) {
  myNorms.setTolerance(x);
  if (myBDWeight) myBDWeight->setTolerance(x);
  return this;
}

Weight* Weight::setRange(double x) {
  myNorms.setRange(x);
  if (myBDWeight) myBDWeight->setRange(x == 0 ? MinimalStep : x);
  return this;
}

Weight* Weight::setLowNorm(double x) {
  if (x == lowNorm()) return this;
  myNorms.setLowNorm(x);
  if (myBDWeight) myBDWeight->setLowNorm(WeightNorms::cleaned(x));
  return this;
}

Weight* Weight::setHighNorm(double x) {
  if (x == highNorm()) return this;
  myNorms.setHighNorm(x);
  if (myBDWeight) myBDWeight->setHighNorm(WeightNorms::cleaned(x));
  return this;
}

void Weight::invert() {
  myNorms.invert();
  if (myBDWeight) myBDWeight->invert();
}

Weight* Weight::setInversion(bool inverted) {
  if (inverted != isInverted()) invert();
  return this;
}

// ---- copy and archive

Ref<Weight> Weight::copyWeight() const {
  settle();
  auto w = ns::make<Weight>();
  w->mySpace = mySpace;
  w->myMinWeight = myMinWeight;
  w->myMaxWeight = myMaxWeight;
  w->myMeanWeight = myMeanWeight;
  w->myNorms = myNorms;
  w->myWeightEvents = myWeightEvents->sortedCopy();
  // The same events: a change through either weight reaches the other.
  w->myEventsVersion = myEventsVersion;
  for (const auto& [key, value] : *myParameterTable) {
    const auto* k = ns::as<ns::String>(key.get());
    const auto* v = ns::as<ns::String>(value.get());
    if (k && v) w->setParameterToStringValue(k->UTF8String(), v->UTF8String());
  }
  Ref<ns::Object> bundles = myParameterObjectBundles ? myParameterObjectBundles->copy() : nullptr;
  if (auto* list = ns::as<ns::Array>(myParameterObjectBundles.get())) bundles = list->mutableCopy();
  w->setParameterObjectRequiredBundles(myParameterObject.get(), bundles.get());
  return w;
}

Ref<ns::Object> Weight::copy() const { return copyWeight(); }

void Weight::encodeWithCoder(ns::Coder& coder) const {
  settle();
  coder.encodeObject(myParameterTable.get());
  coder.encodeObject(myWeightEvents.get());
  const auto space = static_cast<std::int8_t>(mySpace);
  coder.encodeValues("cdddddd", &space, &myMinWeight, &myMaxWeight, &myMeanWeight, &myNorms.start,
                     &myNorms.range, &myNorms.tolerance);
  writeParameterObject(coder);
}

Ref<ns::Object> Weight::initWithCoder(ns::Coder& coder) {
  const std::int64_t version = coder.versionForClassName("Weight");
  if (version <= 4)
    ns::log::info(
        "Trying to load Weight with Version<5. Please resave on Nextstep with newer Ombrino "
        "version.");
  Ref<ns::Dictionary> table = coder.decodeObjectOf<ns::Dictionary>();
  myParameterTable =
      table ? ns::as<ns::Dictionary>(table->mutableCopy()) : ns::Dictionary::mutableDictionary();
  Ref<OrderedList> events = coder.decodeObjectOf<OrderedList>();
  if (events) {
    for (std::uint64_t i = 0; i < events->count(); ++i)
      if (!ns::as<MatrixEvent>(events->objectAt(i)))
        ns::Exception::raise(ns::ArchiverArchiveInconsistency, "weight events must be events");
  }
  myWeightEvents = events ? events : ns::make<OrderedList>();
  myPending.clear();
  myMeanPending = false;
  myEventsVersion = std::make_shared<std::uint64_t>(0);
  myCaches = nullptr;
  std::int8_t space = 0;
  coder.decodeValues("cdddddd", &space, &myMinWeight, &myMaxWeight, &myMeanWeight, &myNorms.start,
                     &myNorms.range, &myNorms.tolerance);
  mySpace = static_cast<std::uint8_t>(space);
  readParameterObject(coder, version);
  if (myNorms.start == 0) myNorms.start = DefaultStart;
  if (myNorms.range == 0) myNorms.range = DefaultRange;
  if (myNorms.tolerance == 0) myNorms.tolerance = DefaultTolerance;
  myBDWeight = nullptr;
  myConverter = ns::make<StringConverter>();
  makeParametersUnique();
  return Ref<ns::Object>(this);
}
