#include "Frameworks/TQFoundation/UniqueNessDictionary.h"

NS_REGISTER_CLASS(UniqueNessDictionary, ns::Object, 0)

namespace {
ns::String* uniqueMark() {
  static ns::String* mark = ns::make<ns::String>("unique").leak();
  return mark;
}
ns::String* plagiatMark() {
  static ns::String* mark = ns::make<ns::String>("plagiat").leak();
  return mark;
}
}  // namespace

UniqueNessDictionary::UniqueNessDictionary() : dict(ns::Dictionary::mutableDictionary()) {}

void UniqueNessDictionary::insertKey(const ns::String* name) {
  if (!name) return;
  auto* key = const_cast<ns::String*>(name);
  dict->setObjectForKey(dict->objectForKey(name) ? plagiatMark() : uniqueMark(), key);
}

bool UniqueNessDictionary::isUnique(const ns::String* name) const {
  return !name || dict->objectForKey(name) != plagiatMark();
}
