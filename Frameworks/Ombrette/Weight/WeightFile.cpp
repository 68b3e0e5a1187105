/*
 * Turns a weight into archive bytes and back, and moves those bytes to and from a file. Reading
 * passes the file's bytes to decode, and writing saves what encode returns; the caller supplies
 * the classes that do the coding. Decoding returns whatever root object the archive holds, so
 * canLoad has to confirm its type, creator and space before it is used as a Weight.
 */
#include "Frameworks/Ombrette/Weight/WeightFile.h"

#include <cstring>

#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Ref;

Ref<ns::Object> WeightFile::decode(const ns::Class* unarchiverClass, const ns::Data& data) {
  Ref<ns::Object> made = unarchiverClass ? unarchiverClass->instantiate() : nullptr;
  auto* unarchiver = ns::as<ns::Unarchiver>(made.get());
  if (!unarchiver) ns::Exception::raise(ns::InvalidArgumentException, "no unarchiver for weights");
  if (!unarchiver->initForReadingWithData(data))
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "the file is no archive");
  return unarchiver->decodeObject();
}

Ref<ns::Object> WeightFile::read(const std::string& path, const ns::Class* unarchiverClass) {
  auto bytes = ns::AtomicFile::read(path);
  if (!bytes) ns::Exception::raise(ns::FileOperationException, "cannot read " + path);
  return decode(unarchiverClass, *ns::Data::with(*bytes));
}

bool WeightFile::canLoad(const ns::Object* object, const char* ombretteName, std::uint8_t space) {
  const auto* weight = ns::as<Weight>(object);
  if (!weight || !ombretteName) return false;
  const char* creator = weight->ombretteName();
  // The space must be equal, not merely overlapping: a weight over two dimensions is refused where
  // one of them is asked for.
  return creator && std::strcmp(creator, ombretteName) == 0 && weight->space() == space;
}

Ref<ns::Data> WeightFile::encode(const ns::Class* archiverClass, const Weight& weight) {
  Ref<ns::Object> made = archiverClass ? archiverClass->instantiate() : nullptr;
  auto* archiver = ns::as<ns::Archiver>(made.get());
  if (!archiver) ns::Exception::raise(ns::InvalidArgumentException, "no archiver for weights");
  archiver->encodeRootObject(&weight);
  return archiver->archiverData();
}

void WeightFile::write(const std::string& path, const ns::Class* archiverClass,
                       const Weight& weight) {
  // Held in a local until the write is done, because the string_view below copies nothing.
  Ref<ns::Data> data = encode(archiverClass, weight);
  const auto& bytes = data->bytes();
  ns::AtomicFile::write(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
