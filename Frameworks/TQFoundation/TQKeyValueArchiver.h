#pragma once
// The property archiver that describes an object through the key lists it
// offers (attributeKeys, toOneRelationshipKeys, toManyRelationshipKeys) and
// key-value coding: "class" names its entity or class, each attribute is
// written as its description text (or a copy), each to-one relationship as
// the related object's representation, each to-many relationship as the
// array of its elements' representations. With separateKeys the three
// groups go into the sub-dictionaries "attributes", "toOneRelationships"
// and "toManyRelationships". Nil values add nothing.

#include "Frameworks/TQFoundation/TQPropertyArchiver.h"

class TQKeyValueArchiver : public TQPropertyArchiver {
  NS_CLASS(TQKeyValueArchiver)
 public:
  bool getAttributesAsString() const { return getAttributesAsString_; }
  void setGetAttributesAsString(bool on) { getAttributesAsString_ = on; }
  bool useEntityNameForClass() const { return useEntityNameForClass_; }
  void setUseEntityNameForClass(bool on) { useEntityNameForClass_ = on; }
  bool separateKeys() const { return separateKeys_; }
  void setSeparateKeys(bool on) { separateKeys_ = on; }

  ns::Ref<ns::Object> valueForAttribute(ns::Object* value) const;
  ns::Ref<ns::String> classInfoForObject(ns::Object* o) override;
  void addToDictionaryRepresentationForObject(ns::Dictionary& dictionary, ns::Object* o) override;

 private:
  bool getAttributesAsString_ = true;
  bool useEntityNameForClass_ = true;
  bool separateKeys_ = false;
};
