#pragma once
// Weight files: one archive whose root object is a Weight, written and read
// by the archiver and unarchiver classes the coordinator names for "Weight".
// Reading raises on every failure (unreadable file, no archive, a decoding
// fault) so that the caller reports it and keeps what it had; writing
// replaces the file atomically, so a failed save leaves the old file whole.

#include <cstdint>
#include <string>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Platform/Foundation/Data.h"

class WeightFile {
 public:
  // The root object of the archive in data, read by an instance of the
  // unarchiver class.
  static ns::Ref<ns::Object> decode(const ns::Class* unarchiverClass, const ns::Data& data);
  static ns::Ref<ns::Object> read(const std::string& path, const ns::Class* unarchiverClass);

  // Whether the object is a weight made by the plug-in named ombretteName
  // (its "Creator", byte for byte) in the given space.
  static bool canLoad(const ns::Object* object, const char* ombretteName, std::uint8_t space);

  // The archive of the weight as root object, written by an instance of the
  // archiver class.
  static ns::Ref<ns::Data> encode(const ns::Class* archiverClass, const Weight& weight);
  static void write(const std::string& path, const ns::Class* archiverClass, const Weight& weight);
};
