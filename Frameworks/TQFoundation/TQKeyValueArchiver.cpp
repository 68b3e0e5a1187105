#include "Frameworks/TQFoundation/TQKeyValueArchiver.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Set.h"

using namespace ns;

NS_REGISTER_CLASS(TQKeyValueArchiver, TQPropertyArchiver, 0)

namespace {

std::vector<std::string> keys(const Ref<Array>& list) {
  std::vector<std::string> out;
  if (list)
    for (const auto& k : *list)
      if (const auto* s = as<String>(k.get())) out.push_back(s->str());
  return out;
}

std::vector<Ref<Object>> elementsOf(Object* value) {
  if (const auto* a = as<Array>(value)) return a->items();
  if (const auto* s = as<Set>(value)) return s->members();
  if (value) return {Ref<Object>(value)};
  return {};
}

}  // namespace

Ref<Object> TQKeyValueArchiver::valueForAttribute(Object* value) const {
  if (!value) return nullptr;
  if (getAttributesAsString_) return String::with(value->description());
  try {
    return value->copy();
  } catch (const Exception&) {
    return Ref<Object>(value);  // not copyable: the value itself
  }
}

Ref<String> TQKeyValueArchiver::classInfoForObject(Object* o) {
  if (useEntityNameForClass_ && o->respondsTo("entityName"))
    if (auto name = as<String>(o->perform("entityName"))) return name;
  return TQPropertyArchiver::classInfoForObject(o);
}

void TQKeyValueArchiver::addToDictionaryRepresentationForObject(Dictionary& dictionary, Object* o) {
  const bool create = reallyCreateRepresentation();
  Ref<Dictionary> target(separateKeys_ ? Dictionary::mutableDictionary()
                                       : Ref<Dictionary>(&dictionary));
  auto finishGroup = [&](const char* groupKey) {
    if (!separateKeys_) return;
    if (create) dictionary.setObjectForKey(target.get(), groupKey);
    target = Dictionary::mutableDictionary();
  };
  if (create) {
    dictionary.setObjectForKey(classInfoForObject(o).get(), classKey());
    for (const std::string& key : keys(attributeKeys(*o)))
      if (Ref<Object> v = valueForAttribute(valueForKey(*o, key).get()))
        target->setObjectForKey(v.get(), key);
  }
  finishGroup("attributes");
  for (const std::string& key : keys(toOneRelationshipKeys(*o))) {
    Ref<Object> related = valueForKey(*o, key);
    if (!related) continue;
    Ref<Object> representation = representationForObject(related.get());
    if (create) target->setObjectForKey(representation.get(), key);
  }
  finishGroup("toOneRelationships");
  for (const std::string& key : keys(toManyRelationshipKeys(*o))) {
    Ref<Object> value = valueForKey(*o, key);
    auto representations = Array::mutableArray();
    for (const auto& element : elementsOf(value.get()))
      representations->addObject(representationForObject(element.get()).get());
    if (create && value) target->setObjectForKey(representations.get(), key);
  }
  finishGroup("toManyRelationships");
}
