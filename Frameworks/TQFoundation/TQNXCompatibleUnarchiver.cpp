#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"

NS_REGISTER_CLASS(TQNXCompatibleUnarchiver, ns::Unarchiver, 0)

ns::Ref<ns::Object> TQNXCompatibleUnarchiver::unarchiveObjectWithData(const ns::Data& data) {
  return unarchiveWith<TQNXCompatibleUnarchiver>(data);
}

void TQNXCompatibleUnarchiver::readData(const ns::Data& data) {
  ns::Unarchiver::readData(data);
  static const char* const substitutions[][2] = {
      {"Object", "NSObject"},
      {"List", "ListReader"},
      {"HashTable", "HashTableReader"},
      {"NXStringTable", "HashTableReader"},
      {"String", "StringConverter"},
      {"RefCountList", "ListReader"},
      {"RefCountObjectList", "ListReader"},
      {"RefCountObject", "TqRefCountObject"},
  };
  for (const auto& [inArchive, className] : substitutions)
    decodeClassNameAsClassName(inArchive, className);
}
