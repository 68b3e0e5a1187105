/*
 * Turns three lists of C strings into arrays of ns::String and binds each to a class as an
 * operation that ignores its receiver and arguments.
 */
#include "Figurel/KeyLists.h"

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/String.h"

namespace figurel {

namespace {

void bindList(ns::Class& cls, const char* selector, std::initializer_list<const char*> keys) {
  std::vector<ns::Ref<ns::Object>> items;
  for (const char* k : keys) items.emplace_back(ns::String::with(k));
  ns::Ref<ns::Object> list = ns::make<ns::Array>(std::move(items));
  // The closure's own reference keeps the array alive, and each call answers that same object.
  cls.addOperation(selector, [list](ns::Object&, ns::Args) { return list; });
}

}  // namespace

void bindKeyLists(ns::Class& cls, std::initializer_list<const char*> attributes,
                  std::initializer_list<const char*> toOne,
                  std::initializer_list<const char*> toMany) {
  bindList(cls, "attributeKeys", attributes);
  bindList(cls, "toOneRelationshipKeys", toOne);
  bindList(cls, "toManyRelationshipKeys", toMany);
}

}  // namespace figurel
