#pragma once
// Reads a hash table or string table archived by the older NeXTSTEP system
// ("HashTable", "NXStringTable") and answers, in the reader's place, a
// mutable dictionary from its keys to its values.
//
// The layout depends on the version the archive records for "HashTable":
//   0      "i**": the pair count n, the key and the value type descriptions
//   other  "i%%": the same with the descriptions as atoms
// then n pairs, the key and then the value, each one value group of the type
// its description names. A later pair with an equal key replaces an earlier.

#include <string>

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Dictionary.h"

class HashTableReader : public ns::Object {
  NS_CLASS(HashTableReader)
 public:
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  // Reads one value of the type and answers it as an object: "@" the object,
  // "*" and "%" a text of the UTF-8 bytes, a scalar type a value object.
  // Only single type codes are read; anything else raises.
  ns::Ref<ns::Object> objectFromDecoderObjCType(ns::Coder& coder, const std::string& type) const;
};
