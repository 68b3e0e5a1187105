#include "Frameworks/Predicates/PastedPredicate.h"

#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/TQFoundation/TQLogUnarchiver.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

ns::Ref<ns::Object> readPastedPredicate(const ns::Data* data) {
  if (!data) return nullptr;
  auto reader = ns::make<TQLogUnarchiver>();
  reader->setAllowedClasses(PrediBaseDocumentBasics::predicateBaseClasses());
  try {
    return reader->initForReadingWithData(*data) ? reader->decodeObject() : nullptr;
  } catch (const ns::Exception& e) {
    ns::log::info(std::string("Pasted predicate data could not be read: ") + e.what());
    return nullptr;
  }
}
