#pragma once
// The record of names given: each name is marked "unique" when entered once
// and "plagiat" when entered more than once.

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

class UniqueNessDictionary : public ns::Object {
  NS_CLASS(UniqueNessDictionary)
 public:
  UniqueNessDictionary();
  void insertKey(const ns::String* name);
  // False only for a name entered more than once.
  bool isUnique(const ns::String* name) const;

 private:
  ns::Ref<ns::Dictionary> dict;
};
