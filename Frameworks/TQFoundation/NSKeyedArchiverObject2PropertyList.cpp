#include "Frameworks/TQFoundation/NSKeyedArchiverObject2PropertyList.h"

#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"

using namespace ns;

namespace {

const char* const renamedKey = "TQ$UID";

Ref<Object> readMutable(const Data& data) {
  return PropertyList::read(data.view(), PropertyListMutability::MutableContainers);
}

bool isReference(const Object* o) {
  const auto* d = as<Dictionary>(o);
  return d && d->count() == 1 && as<Number>(d->objectForKey(renamedKey));
}

// The element to put in place of o, or null to leave it.
Object* replacement(Object* o, const Array& objects) {
  if (!isReference(o)) return nullptr;
  Object* referred = getReferedObjectWithObjects(o, objects);
  if (!referred) log::error("keyed archive reference " + o->description() + " refers to nothing");
  return referred;
}

}  // namespace

Ref<Data> nscfTypeFreeDataForObject(const Object* object) {
  std::string xml(KeyedArchiver::archivedDataWithRootObject(object)->view());
  const std::string from = "<key>CF$UID</key>";
  const std::string to = std::string("<key>") + renamedKey + "</key>";
  for (auto at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
    xml.replace(at, from.size(), to);
  return Data::with(xml);
}

Ref<Object> noncyclicPlistForObject(const Object* object) {
  return readMutable(*nscfTypeFreeDataForObject(object));
}

Ref<Object> noncyclicPlistWithNSCFTypeForObject(const Object* object) {
  return readMutable(*KeyedArchiver::archivedDataWithRootObject(object));
}

Ref<Object> cyclicPlistForObject(const Object* object) {
  Ref<Object> plist = noncyclicPlistForObject(object);
  const auto* top = as<Dictionary>(plist.get());
  const Ref<Array> objects(top ? as<Array>(top->objectForKey("$objects")) : nullptr);
  if (objects) replaceRecursiveWithObjects(plist.get(), *objects);
  return plist;
}

Object* getReferedObjectWithObjects(const Object* object, const Array& objects) {
  const auto* d = as<Dictionary>(object);
  const auto* n = d ? as<Number>(d->objectForKey(renamedKey)) : nullptr;
  if (!n) return nullptr;
  const std::int64_t i = n->longLongValue();
  if (n->isReal() || i < 0 || static_cast<std::uint64_t>(i) >= objects.count()) return nullptr;
  return objects.objectAtIndex(static_cast<std::size_t>(i));
}

void replaceRecursiveWithObjects(Object* container, const Array& objects) {
  if (auto* a = as<Array>(container); a && a->isMutable()) {
    for (std::size_t i = 0; i < a->count(); ++i) {
      if (Object* r = replacement(a->objectAtIndex(i), objects))
        a->replaceObjectAtIndexWithObject(i, r);
      else if (!isReference(a->objectAtIndex(i)))
        replaceRecursiveWithObjects(a->objectAtIndex(i), objects);
    }
  } else if (auto* d = as<Dictionary>(container); d && d->isMutable()) {
    // Replacing values keeps the order of the entries.
    const std::vector<Dictionary::Entry> entries = d->entries();
    for (const auto& [key, value] : entries) {
      if (Object* r = replacement(value.get(), objects))
        d->setObjectForKey(r, key.get());
      else if (!isReference(value.get()))
        replaceRecursiveWithObjects(value.get(), objects);
    }
  }
}

std::string lispStringForObject(const Object* object) {
  return TQPropertyList2Lisp::stringFromPropertyListOf(cyclicPlistForObject(object).get());
}

std::string macroStringForObject(const Object* object) {
  return TQPropertyList2Lisp::macroStringForArraysOf(cyclicPlistForObject(object).get());
}
