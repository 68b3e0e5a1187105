/*
 * Keeps, prints and archives a weak link to a melody, so nothing here prolongs the melody's life.
 */
#include "Figurel/MelodieReference.h"

#include "Figurel/Melodie.h"
#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS(MelodieReference, ns::Object, 0)

MelodieReference::MelodieReference(Melodie* melodie) : melodie_(melodie) {}

Melodie* MelodieReference::melodie() const { return melodie_.get(); }

std::string MelodieReference::description() const {
  // Not the melody's text: the melody lists the tone that holds this entry.
  return melodie_ ? "<Melodie>" : "<no Melodie>";
}

void MelodieReference::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeConditionalObject(melodie_.get());
}

ns::Ref<ns::Object> MelodieReference::initWithCoder(ns::Coder& coder) {
  // The decoded reference ends with this statement; the link goes on naming the melody only while
  // another owner holds it.
  melodie_ = coder.decodeObjectOf<Melodie>().get();
  return ns::Ref<ns::Object>(this);
}
