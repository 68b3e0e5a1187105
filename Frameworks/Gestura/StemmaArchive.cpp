/*
 * Decodes the root object of a typed stream as a score, with the reader limited to a class list
 * rebuilt on every read.
 */
#include "Frameworks/Gestura/StemmaArchive.h"

#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Exception.h"

// A name that resolves to no class is skipped, so the list can grow between calls as libraries
// load.
std::vector<const ns::Class*> stemmaClasses() {
  std::vector<const ns::Class*> classes = ns::Unarchiver::valueClasses();
  // Names, since field operators may come from a library loaded later.
  for (const char* name :
       {"LocalGestura", "PerformanceOperator", "GenericSplitter", "GenericFieldOperator",
        "InitialSet", "LGInitialSet", "Simplex", "MatrixEvent", "MathMatrix", "OrderedList",
        "ListReader", "StringConverter", "Weight", "WeightWatcher"})
    if (const ns::Class* c = ns::Class::named(name)) classes.push_back(c);
  return classes;
}

ns::Ref<LocalGestura> readStemma(const ns::Data& data) {
  auto reader = ns::make<TQNXCompatibleUnarchiver>();
  if (!reader->initForReadingWithData(data))
    ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, 0, "no typed stream");
  // Must precede decodeObject, which creates the objects this list restricts.
  reader->setAllowedClasses(stemmaClasses());
  const ns::Ref<ns::Object> root = reader->decodeObject();
  ns::Ref<LocalGestura> score = ns::as<LocalGestura>(root);
  // Tested only once the root is decoded, so the offset reported lies past it, not at its start.
  if (!score)
    ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, reader->offset(),
                           "the archive holds no performance score");
  return score;
}
