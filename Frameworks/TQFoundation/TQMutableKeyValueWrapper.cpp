#include "Frameworks/TQFoundation/TQMutableKeyValueWrapper.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/KeyValueCoding.h"

NS_REGISTER_CLASS_WITH(TQMutableKeyValueWrapper, TQKeyValueWrapper, 0, [](ns::Class& c) {
  NS_OPERATION(c, "takeValue:forKey:", &TQMutableKeyValueWrapper::takeValueForKey);
})

void TQMutableKeyValueWrapper::takeValueForKey(ns::Object* value, ns::String* key) {
  TQProxyPool* pool = proxyPool();
  ns::Ref<ns::String> path =
      pool ? pool->delegateKeyPathForWrapperKey(key) : ns::Ref<ns::String>(key);
  if (!path || !delegate()) return;
  ns::Ref<ns::Object> owner(delegate());
  std::string_view rest = path->str();
  for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
    auto component = ns::String::with(rest.substr(0, dot));
    owner = delegateValueForKey(*owner, *component);
    if (!owner) return;
    rest.remove_prefix(dot + 1);
  }
  ns::takeValueForKey(*owner, value, rest);
}
