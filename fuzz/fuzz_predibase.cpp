// Predicate bases of arbitrary bytes. The first byte picks the reader of the
// rest: the archive reader (one root list of the four lists or the older
// four successive objects), the property-list reader (XML or old-style)
// followed by plistToPreds, or the converter's reading of pasted
// property-list text. Whatever was read is written back as a property list
// and as list forms, so hostile trees (lists holding themselves, wrong
// kinds in every place) reach the writers too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/TQPredicateConverter.h"
#include "Frameworks/Predicates/TqPrediBase.h"
#include "Platform/Foundation/Log.h"
#include "fuzz/NoLeakDetection.h"

namespace {

void writeBack(TqPrediBase& base) {
  base.predsToPlist();
  base.predData();
  for (GenericPredicate* list : {base.predicateList(), base.formList(), base.ombretteList()})
    TQPredicateConverter::listForPredicateUseNames(list, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  // Forms are resolved in whatever answers formList: a base holding the shared forms.
  static const ns::Ref<TqPrediBase> forms = [] {
    ns::log::setSink([](ns::log::Level, std::string_view) {});
    auto holder = ns::make<TqPrediBase>();
    holder->setFormList(CompoundForm::listForm()->makePredicate().get());
    holder->formList()->setValue(SimpleForm::valueForm());
    holder->formList()->setValue(CompoundForm::listForm());
    TqPrediBase::setFormManager(holder.get());
    return holder;
  }();
  const std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
  auto base = ns::make<TqPrediBase>();
  switch (bytes[0] % 3) {
    case 0:
      if (base->readPredData(*ns::Data::with(rest))) writeBack(*base);
      break;
    case 1:
      if (base->readPlistData(rest)) {
        base->plistToPreds();
        writeBack(*base);
      }
      break;
    default: {
      TQPredicateConverter* converter = TQPredicateConverter::predicateConverter();
      ns::Ref<ns::Pasteboard> pasteboard = ns::Pasteboard::withUniqueName();
      converter->putStringToPasteboard(ns::String::with(rest).get(), pasteboard.get());
      ns::Ref<ns::Object> predicate = converter->convertFromPasteboard(pasteboard.get());
      converter->convertObjectToPasteBoard(predicate.get(), pasteboard.get());
      break;
    }
  }
  return 0;
}
