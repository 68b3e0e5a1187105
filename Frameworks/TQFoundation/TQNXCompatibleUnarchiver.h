#pragma once
// The platform's unarchiver with the class names of the older NeXTSTEP
// system's class library read as their present stand-ins, so that archives
// written by the older version of the system still open:
//
//   "Object"             NSObject
//   "List"               ListReader (answers a mutable array)
//   "HashTable"          HashTableReader (answers a mutable dictionary)
//   "NXStringTable"      HashTableReader
//   "String"             StringConverter
//   "RefCountList"       ListReader
//   "RefCountObjectList" ListReader
//   "RefCountObject"     TqRefCountObject
//
// Classes whose names did not change read their old layouts themselves, by
// the class versions the archive records.

#include "Platform/Foundation/Unarchiver.h"

class TQNXCompatibleUnarchiver : public ns::Unarchiver {
  NS_CLASS(TQNXCompatibleUnarchiver)
 public:
  // The first object of the archive; raises when it cannot be read.
  static ns::Ref<ns::Object> unarchiveObjectWithData(const ns::Data& data);

 protected:
  void readData(const ns::Data& data) override;
};
