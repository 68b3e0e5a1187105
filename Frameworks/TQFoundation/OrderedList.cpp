#include "Frameworks/TQFoundation/OrderedList.h"

#include "Frameworks/TQFoundation/ListReader.h"
#include "Frameworks/TQFoundation/Ordering.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

namespace {

const Ordering* ordering(const ns::Object* o) { return o ? orderingOf(o) : nullptr; }

void trace(const char* what, const ns::Object* o) {
  ns::log::debug(std::string(what) + " " + (o ? o->description() : std::string("(null)")));
}

}  // namespace

NS_REGISTER_CLASS_WITH(OrderedList, TqRefCountObject, 2, [](ns::Class& c) {
  using L = OrderedList;
  NS_OPERATION(c, "sort", &L::sort);
  NS_OPERATION(c, "sortDone", &L::sortDone);
  NS_OPERATION(c, "isSorted", &L::isSorted);
  NS_OPERATION(c, "sortAndClean", &L::sortAndClean);
  NS_OPERATION(c, "lessThan::", &L::lessThan);
  NS_OPERATION(c, "sortedCopyWithZone:", &L::sortedCopyWithZone);
  NS_OPERATION(c, "count", &L::count);
  NS_OPERATION(c, "objectAt:", &L::objectAt);
  NS_OPERATION(c, "objectAtIndex:", &L::objectAtIndex);
  NS_OPERATION(c, "indexOfObject:", &L::indexOfObject);
  NS_OPERATION(c, "nx_addObject:", &L::nx_addObject);
  NS_OPERATION(c, "addObject:", &L::addObject);
  NS_OPERATION(c, "addObjectIfAbsent:", &L::addObjectIfAbsent);
  NS_OPERATION(c, "insertObject:at:", &L::insertObjectAt);
  NS_OPERATION(c, "replaceObjectAt:with:", &L::replaceObjectAtWith);
  NS_OPERATION(c, "replaceObject:with:", &L::replaceObjectWith);
  NS_OPERATION(c, "removeAllObjects", &L::removeAllObjects);
  NS_OPERATION(c, "removeLastObject", &L::removeLastObject);
  NS_OPERATION(c, "removeObjectAtIndex:", &L::removeObjectAtIndex);
  NS_OPERATION(c, "makeObjectsPerformSelector:", &L::makeObjectsPerformSelector);
  NS_OPERATION(c,
               "makeObjectsPerformSelector:withObject:", &L::makeObjectsPerformSelectorWithObject);
})

OrderedList::OrderedList() : mysuper_(ns::Array::mutableArray()) {}

ns::Ref<OrderedList> OrderedList::arrayWithCapacity(std::uint32_t capacity) {
  auto list = ns::make<OrderedList>();
  list->initWithCapacity(capacity);
  return list;
}

OrderedList* OrderedList::initWithCapacity(std::uint32_t capacity) {
  mysuper_ = ns::Array::mutableArray(capacity);
  isSorted_ = false;
  return this;
}

ns::Ref<OrderedList> OrderedList::sortedCopy() const {
  ns::Ref<OrderedList> copy = ns::as<OrderedList>(classObject().instantiate());
  if (!copy) copy = ns::make<OrderedList>();
  copy->mysuper_ = ns::as<ns::Array>(mysuper_->mutableCopy());
  if (isSorted_) copy->sort();
  return copy;
}

void OrderedList::setMySuper(ns::Array* array) {
  NS_PARAMETER_ASSERT(array && array->isMutable());
  mysuper_ = array;
}

ns::Object* OrderedList::nx_addObject(ns::Object* o) {
  if (!ordering(o)) return nullptr;
  if (!isSorted_) {
    mysuper_->addObject(o);
    return mysuper_.get();
  }
  std::size_t i = 0;
  const std::size_t n = mysuper_->count();
  while (i < n && orderingOf(mysuper_->objectAtIndex(i)) &&
         orderingOf(mysuper_->objectAtIndex(i))->smallerThan(o))
    ++i;
  mysuper_->insertObjectAtIndex(o, i);
  return this;
}

OrderedList* OrderedList::appendList(const ns::Array* list) {
  if (list)
    for (const auto& o : list->items()) nx_addObject(o.get());
  return this;
}

OrderedList* OrderedList::addObjectIfAbsent(ns::Object* o) {
  if (!mysuper_->containsObject(o)) addObject(o);
  return this;
}

OrderedList* OrderedList::insertObjectAt(ns::Object* o, std::uint64_t index) {
  trace("insert", o);
  if (!ordering(o)) return nullptr;
  mysuper_->insertObjectAt(o, index);
  isSorted_ = false;
  return this;
}

ns::Ref<ns::Object> OrderedList::replaceObjectAtWith(std::uint64_t index, ns::Object* o) {
  trace("replaceAt", o);
  if (!ordering(o)) return nullptr;
  ns::Ref<ns::Object> old = mysuper_->replaceObjectAtWith(index, o);
  if (old) isSorted_ = false;
  return old;
}

ns::Ref<ns::Object> OrderedList::replaceObjectWith(ns::Object* oldObject, ns::Object* newObject) {
  trace("replaceWith", oldObject);
  if (!ordering(newObject)) return nullptr;
  ns::Ref<ns::Object> old = mysuper_->replaceObjectWith(oldObject, newObject);
  if (old) isSorted_ = false;
  return old;
}

void OrderedList::makeObjectsPerformSelector(std::string_view selector) {
  forwarded().makeObjectsPerform(selector);
}

void OrderedList::makeObjectsPerformSelectorWithObject(std::string_view selector,
                                                       ns::Object* argument) {
  forwarded().makeObjectsPerformWith(selector, argument);
}

OrderedList* OrderedList::sort() {
  if (isSorted_) return this;
  mysuper_->sortUsing([](ns::Object* a, ns::Object* b) {
    const Ordering* oa = ordering(a);
    const std::int64_t r = oa ? oa->compareTo(b) : 0;
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  });
  return sortDone();
}

OrderedList* OrderedList::sortDone() {
  isSorted_ = true;
  return this;
}

// A run of k equal elements keeps ceil(k/2) of them: the position advances
// after a removal too.
OrderedList* OrderedList::sortAndClean() {
  sort();
  for (std::size_t i = 0; mysuper_->count() > 1 && i < mysuper_->count() - 1; ++i) {
    const Ordering* next = ordering(mysuper_->objectAtIndex(i + 1));
    if (next && next->equalTo(mysuper_->objectAtIndex(i))) mysuper_->removeObjectAtIndex(i + 1);
  }
  return this;
}

bool OrderedList::lessThan(std::int64_t i, std::int64_t j) const {
  const auto n = static_cast<std::int64_t>(mysuper_->count());
  if (i < 0 || j < 0 || i >= n || j >= n) return false;
  const Ordering* a = ordering(mysuper_->objectAtIndex(static_cast<std::size_t>(i)));
  return a && a->smallerThan(mysuper_->objectAtIndex(static_cast<std::size_t>(j)));
}

bool OrderedList::respondsTo(std::string_view selector) const {
  return ns::Object::respondsTo(selector) || mysuper_->respondsTo(selector);
}

ns::Ref<ns::Object> OrderedList::forwardInvocation(std::string_view selector, ns::Args args) {
  return forwarded().perform(selector, args);
}

void OrderedList::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(mysuper_.get());
  coder.encodeValue("c", static_cast<std::int8_t>(isSorted_ ? 1 : 0));
}

ns::Ref<ns::Object> OrderedList::initWithCoder(ns::Coder& coder) {
  const auto version = static_cast<std::uint32_t>(coder.versionForClassName("OrderedList"));
  if (version >= 2) {
    ns::Ref<ns::Array> array = coder.decodeObjectOf<ns::Array>();
    if (!array)
      ns::Exception::raise(ns::ArchiverArchiveInconsistency, "ordered list without its array");
    mysuper_ = array->isMutable() ? array : ns::as<ns::Array>(array->mutableCopy());
    isSorted_ = coder.decodeValue<std::int8_t>("c") != 0;
  } else {
    mysuper_ = ListReader::readList(coder);
    isSorted_ = false;
    sort();
  }
  return ns::Ref<ns::Object>(this);
}
