#pragma once
// How a file dictionary asks its owner to turn file wrappers into entries
// and entries into file wrappers. TQFileDictionary itself is the default
// coder; an owner may hand the requests back to it.

#include <string>

#include "Platform/Foundation/FileWrapper.h"

class TQFileDictionary;

class TQFileWrapperCoder {
 public:
  virtual ~TQFileWrapperCoder() = default;
  // The decoded object, or null when the wrapper cannot be decoded.
  virtual ns::Ref<ns::Object> fileDictionaryObjectForFileWrapper(TQFileDictionary& dictionary,
                                                                 ns::FileWrapper& wrapper) = 0;
  // A wrapper holding the encoded object whose preferred file name is
  // fileKey, or null when the object cannot be encoded.
  virtual ns::Ref<ns::FileWrapper> fileDictionaryFileWrapperForObjectFileKey(
      TQFileDictionary& dictionary, ns::Object* object, const std::string& fileKey) = 0;
};
