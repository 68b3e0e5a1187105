/*
 * Maps a list or dictionary through a prepared call. The initialiser fixes the source, its kind
 * and the destination; an invocation must be set before invoke, which performs the call per
 * element and stores the answers. Because invoke does not empty the destination, a second run
 * appends to a list again and overwrites matching dictionary keys.
 */
#include "Figurel/TQContainerApplicator.h"

#include "Platform/Foundation/Binding.h"

using ns::Ref;

using NamedInit = TQContainerApplicator* (TQContainerApplicator::*)(ns::Object*, ns::String*);

NS_REGISTER_CLASS_WITH(TQContainerApplicator, ns::Object, 0, [](ns::Class& c) {
  // The cast picks the overload that takes the class as text, since both share one name.
  NS_OPERATION(c, "initWithSourceContainer:destClass:",
               static_cast<NamedInit>(&TQContainerApplicator::initWithSourceContainerDestClass));
  NS_OPERATION(c, "destinationContainer", &TQContainerApplicator::destinationContainer);
  NS_OPERATION(c, "invocation", &TQContainerApplicator::invocation);
  NS_OPERATION(c, "setInvocation:", &TQContainerApplicator::setInvocation);
  NS_OPERATION(c, "indexInInvocation", &TQContainerApplicator::indexInInvocation);
  NS_OPERATION(c, "setIndexInInvocation:", &TQContainerApplicator::setIndexInInvocation);
  NS_OPERATION(c, "invoke", &TQContainerApplicator::invoke);
})

TQContainerApplicator* TQContainerApplicator::initWithSourceContainerDestClass(
    ns::Object* source, const ns::Class* destClass) {
  if (source && !ns::as<ns::Array>(source) && !ns::as<ns::Dictionary>(source))
    ns::Exception::raise(
        ns::InvalidArgumentException,
        "a container applicator walks a list or a dictionary, not " + source->className());
  isDict_ = ns::as<ns::Dictionary>(source) != nullptr;
  source_ = source;
  // A given class is not checked for the right container kind here; invoke does that before the
  // first call.
  if (!destClass) {
    dest_ = isDict_ ? Ref<ns::Object>(ns::Dictionary::mutableDictionary())
                    : Ref<ns::Object>(ns::Array::mutableArray());
  } else if (!(dest_ = destClass->instantiate())) {
    ns::Exception::raise(ns::InvalidArgumentException,
                         "the class " + destClass->name() + " makes no instances");
  }
  return this;
}

TQContainerApplicator* TQContainerApplicator::initWithSourceContainerDestClass(
    ns::Object* source, ns::String* destClassName) {
  const ns::Class* destClass = nullptr;
  // A null name is let through and yields the default destination; an unknown one raises.
  if (destClassName && !(destClass = ns::Class::named(destClassName->str())))
    ns::Exception::raise(ns::InvalidArgumentException,
                         "no class is named \"" + destClassName->str() + "\"");
  return initWithSourceContainerDestClass(source, destClass);
}

void TQContainerApplicator::invoke() {
  if (!invocation_)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "a container applicator without an invocation");
  // Without a source the destination stays as it is, but a missing invocation has already raised.
  if (!source_) return;
  auto requireDestination = [this](bool mutableOfKind, const char* kind) {
    if (!mutableOfKind)
      ns::Exception::raise(ns::InvalidArgumentException,
                           "the destination " + dest_->className() + " is no mutable " + kind);
  };
  auto apply = [this](ns::Object* element) {
    return invocation_->invokeWithArgumentAtIndex(element, indexInInvocation_);
  };
  if (isDict_) {
    auto* into = ns::as<ns::Dictionary>(dest_.get());
    requireDestination(into && into->isMutable(), "dictionary");
    // A copy of the entries is walked, so a call that changes the source cannot upset the loop.
    const std::vector<ns::Dictionary::Entry> entries =
        static_cast<ns::Dictionary*>(source_.get())->entries();
    for (const auto& [key, value] : entries)
      if (Ref<ns::Object> r = apply(value.get())) into->setObjectForKey(r.get(), key.get());
  } else {
    auto* into = ns::as<ns::Array>(dest_.get());
    requireDestination(into && into->isMutable(), "list");
    const std::vector<Ref<ns::Object>> elements = static_cast<ns::Array*>(source_.get())->items();
    // Skipped answers shift later ones: if the second of three elements gives none, the third's
    // answer lands at index 1 of an empty destination.
    for (const auto& element : elements)
      if (Ref<ns::Object> r = apply(element.get())) into->addObject(r.get());
  }
}
