#pragma once
// The platform's archiver with a short trace of every object and value it
// writes, sent to the debug log. The archive itself is the platform's.

#include "Platform/Foundation/Archiver.h"

class TQLogArchiver : public ns::Archiver {
  NS_CLASS(TQLogArchiver)
 public:
  void encodeObject(const ns::Object* object) override;
  void encodeValueOfObjCType(const char* type, const void* address) override;
};
