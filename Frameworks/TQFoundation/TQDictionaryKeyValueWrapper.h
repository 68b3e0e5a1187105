#pragma once
// A key-value wrapper around a tree of property-list dictionaries: a
// dictionary's keys are sorted by their values into attributes (texts),
// to-one relationships (dictionaries) and to-many relationships (arrays),
// the three groups the key-value archiver writes.

#include "Frameworks/TQFoundation/TQKeyValueWrapper.h"

class TQDictionaryKeyValueWrapper : public TQKeyValueWrapper {
  NS_CLASS(TQDictionaryKeyValueWrapper)
 public:
  // The object must be a dictionary; anything else raises.
  TQKeyValueWrapper* initWithObjectProxyPool(ns::Object* object, TQProxyPool* pool) override;
  // The dictionary's entry for the key.
  ns::Ref<ns::Object> delegateValueForKey(ns::Object& object, ns::String& key) const override;

  void newKeys();
  // The pool's wrapper keys for the dictionary's keys.
  ns::Ref<ns::Array> wrapperKeys() const;
  // Sorts every wrapper key by its value; any value other than a text, a
  // dictionary or an array raises.
  void scanKeys();
  // Each scans on first use.
  ns::Array* attributeKeys();
  ns::Array* toOneRelationshipKeys();
  ns::Array* toManyRelationshipKeys();

 private:
  void scanOnce();
  ns::Ref<ns::Array> attributeKeys_;
  ns::Ref<ns::Array> toOneRelationshipKeys_;
  ns::Ref<ns::Array> toManyRelationshipKeys_;
};
