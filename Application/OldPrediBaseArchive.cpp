/*
 * Reads the four root objects of an old archive in their fixed order, checking the kind of each
 * one it keeps. Each decode starts where the last one ended, so the calls cannot be reordered or
 * left out. An object of the wrong kind raises, and the half-filled result is dropped with it.
 */
#include "Application/OldPrediBaseArchive.h"

#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"

namespace {

// What a predicate base holds, and the readers of the older lists, tables
// and texts standing in for their classes.
std::vector<const ns::Class*> archiveClasses() {
  std::vector<const ns::Class*> classes = PrediBaseDocumentBasics::predicateBaseClasses();
  // A name with no registered class is passed over.
  for (const char* name : {"NSObject", "ListReader", "HashTableReader", "TqRefCountObject"})
    if (const ns::Class* c = ns::Class::named(name)) classes.push_back(c);
  return classes;
}

template <class T>
ns::Ref<T> decodeAs(ns::Unarchiver& in, const char* what) {
  // Taken before decoding, so that the error points to where the object starts, not past it.
  const std::size_t at = in.offset();
  ns::Ref<ns::Object> object = in.decodeObject();
  auto* typed = ns::as<T>(object.get());
  if (!typed)
    ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, at,
                           std::string("the archive holds no ") + what + " here");
  return ns::Ref<T>(typed);
}

}  // namespace

OldPrediBaseArchive OldPrediBaseArchive::read(const ns::Data& data) {
  auto in = ns::make<TQNXCompatibleUnarchiver>();
  // Set before any object is decoded, so that the limit holds from the first one.
  in->setAllowedClasses(archiveClasses());
  if (!in->initForReadingWithData(data))
    ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, 0, "the file is no archive");
  OldPrediBaseArchive archive;
  archive.score = decodeAs<GenericPredicate>(*in, "score predicate");
  // Decoded and dropped, only to move on to the predicate list.
  in->decodeObject();
  archive.predicates = decodeAs<CompoundPredicate>(*in, "predicate list");
  // Kept for the loop below, which runs when the reader is already past the list.
  const std::size_t weightsAt = in->offset();
  ns::Ref<ns::Array> weights = decodeAs<ns::Array>(*in, "weight list");
  for (const auto& w : *weights) {
    auto* weight = ns::as<Weight>(w.get());
    if (!weight)
      ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, weightsAt,
                             "the weight list holds something other than weights");
    archive.weights.emplace_back(weight);
  }
  return archive;
}
