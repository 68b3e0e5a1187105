#include "Frameworks/TQFoundation/TQPropertyArchiver.h"

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Value.h"

using namespace ns;

NS_REGISTER_CLASS(TQPropertyArchiver, Object, 0)

Ref<Object> TQPropertyArchiver::idForObject(const Object* o) {
  if (!lastId_ || lastObject_ != o) {
    lastObject_ = o;
    lastId_ = Value::of("^v", static_cast<const void*>(o));
  }
  return lastId_;
}

Object* TQPropertyArchiver::objectForId(const Object* id) {
  const auto* v = as<Value>(id);
  if (!v || v->bytes().size() != sizeof(void*)) return nullptr;
  const void* address = nullptr;
  v->getValue(&address, sizeof address);
  return static_cast<Object*>(const_cast<void*>(address));
}

bool TQPropertyArchiver::containsObject(const Object* o) {
  return archivedObjects_->objectForKey(idForObject(o).get()) != nullptr;
}

std::uint32_t TQPropertyArchiver::numberForObject(const Object* o) {
  return numbers_.try_emplace(o, numbers_.size() + 1).first->second;
}

Ref<Object> TQPropertyArchiver::nameForObject(const Object* o) {
  if (!addressAsString_) return idForObject(o);
  return stringForObject(o);
}

Ref<String> TQPropertyArchiver::stringForObject(const Object* o) {
  return String::with(format("0x%xd", numberForObject(o)));
}

Ref<String> TQPropertyArchiver::classInfoForObject(Object* o) {
  return String::with(o->className());
}

Ref<Object> TQPropertyArchiver::representationForObjectForceReference(Object* o, bool force) {
  Ref<Object> id = idForObject(o);
  Ref<Dictionary> dict(as<Dictionary>(archivedObjects_->objectForKey(id.get())));
  const bool metBefore = dict != nullptr;
  bool movedToTop = false;
  if (!metBefore) {
    dict = representationReplacement_ ? std::move(representationReplacement_)
                                      : Dictionary::mutableDictionary();
    representationReplacement_ = nullptr;
    // Describing recurses once per level: refuse before the stack runs out.
    if (archivationDepth_ >= maxNestingDepth())
      throw Exception("NSInvalidArgumentException",
                      format("TQPropertyArchiver: the object graph nests deeper than %d levels",
                             maxNestingDepth()));
    met_.emplace_back(o);
    // Stored before describing, so that a cycle ends in a reference.
    archivedObjects_->setObjectForKey(dict.get(), id.get());
    {
      ++archivationDepth_;
      const auto nesting = scopeExit([this] { --archivationDepth_; });
      if (archivationDepth_ != maxArchivationDepth_)
        addToDictionaryRepresentationForObject(*dict, o);
      else if (archivationDepth_ > maxArchivedDepth_)
        maxArchivedDepth_ = archivationDepth_;
    }
    if ((maxRepresentationDepth_ != 0 && archivationDepth_ != 0 &&
         archivationDepth_ % maxRepresentationDepth_ == 0) ||
        force) {
      topObjects_->addObject(dict.get());
      movedToTop = true;
    }
  }
  if ((returnReferences_ && (metBefore || movedToTop)) || force) {
    if (Object* known = referencedObjects_->objectForKey(id.get())) return Ref<Object>(known);
    Ref<Object> name = nameForObject(o);
    if (addReferencedObjects_) referencedObjects_->setObjectForKey(name.get(), id.get());
    return name;
  }
  return dict;
}

void TQPropertyArchiver::addObjectDuplicates(Object* o, bool duplicates) {
  if (!duplicates && containsObject(o)) return;
  archivationDepth_ = 0;
  topObjects_->addObject(representationForObject(o).get());
}

void TQPropertyArchiver::declareRootObject(Object* o) {
  met_.emplace_back(o);
  archivedObjects_->setObjectForKey(Dictionary::mutableDictionary().get(), idForObject(o).get());
}

void TQPropertyArchiver::addRootObject(Object* o) {
  Ref<Object> id = idForObject(o);
  representationReplacement_ = as<Dictionary>(archivedObjects_->objectForKey(id.get()));
  archivedObjects_->removeObjectForKey(id.get());
  addObjectDuplicates(o, true);
}

void TQPropertyArchiver::declareRootObjects(const Array& objects) {
  for (const auto& o : objects) declareRootObject(o.get());
}

void TQPropertyArchiver::addRootObjects(const Array& objects) {
  for (const auto& o : objects) addRootObject(o.get());
}

void TQPropertyArchiver::addNamesForReferencedObjects() {
  for (const auto& [id, name] : *referencedObjects_)
    if (auto* d = as<Dictionary>(archivedObjects_->objectForKey(id.get())))
      d->setObjectForKey(name.get(), idKey());
}

void TQPropertyArchiver::addToDictionaryRepresentationForObject(Dictionary& dictionary, Object*) {
  dictionary.setObjectForKey(
      String::with("Error: TQPropertyArchiver -addToDictionary:representationForObject: not "
                   "implemented by subclass!")
          .get(),
      "Error");
}
