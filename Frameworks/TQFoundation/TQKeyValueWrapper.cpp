#include "Frameworks/TQFoundation/TQKeyValueWrapper.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/KeyValueCoding.h"

NS_REGISTER_CLASS_WITH(TQKeyValueWrapper, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "valueForKey:", &TQKeyValueWrapper::valueForKey);
})

TQKeyValueWrapper* TQKeyValueWrapper::initWithObjectProxyPool(ns::Object* object,
                                                              TQProxyPool* pool) {
  delegate_ = object;
  proxyPool_ = pool;
  if (pool) pool->setObjectForPointer(this, object);
  return this;
}

ns::Ref<ns::Object> TQKeyValueWrapper::delegateValueForKey(ns::Object& object,
                                                           ns::String& key) const {
  return ns::valueForKey(object, key.str());
}

ns::Ref<ns::Object> TQKeyValueWrapper::delegateValueForWrapperKey(ns::String* key) const {
  TQProxyPool* pool = proxyPool();
  ns::Ref<ns::String> path =
      pool ? pool->delegateKeyPathForWrapperKey(key) : ns::Ref<ns::String>(key);
  if (!path) return nullptr;
  ns::Ref<ns::Object> value = delegate_;
  std::string_view rest = path->str();
  while (value) {
    const std::size_t dot = rest.find('.');
    auto component = ns::String::with(rest.substr(0, dot));
    value = delegateValueForKey(*value, *component);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return value;
}

ns::Ref<ns::Object> TQKeyValueWrapper::valueForKey(ns::String* key) const {
  ns::Ref<ns::Object> value = delegateValueForWrapperKey(key);
  if (!value) return nullptr;
  if (TQProxyPool* pool = proxyPool())
    if (TQKeyValueWrapper* known = pool->objectForPointer(value.get()))
      return ns::Ref<ns::Object>(known);
  if (ns::as<ns::String>(value.get())) return value;
  if (auto* array = ns::as<ns::Array>(value.get())) return arrayProxyForArray(*array);
  return newWrapper(value.get());
}

ns::Ref<ns::Array> TQKeyValueWrapper::arrayProxyForArray(const ns::Array& array) const {
  auto proxies = ns::Array::mutableArray(array.count());
  for (const auto& o : array.items()) proxies->addObject(newWrapper(o.get()));
  return proxies;
}

ns::Ref<TQKeyValueWrapper> TQKeyValueWrapper::newWrapper(ns::Object* object) const {
  ns::Ref<TQKeyValueWrapper> w = ns::as<TQKeyValueWrapper>(classObject().instantiate());
  w->initWithObjectProxyPool(object, proxyPool());
  return w;
}
