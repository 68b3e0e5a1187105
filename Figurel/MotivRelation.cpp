/*
 * Carries a motif relation between its two states and in and out of text and archives. A relation
 * taken from a comparison starts with a reference to shared tones; the first access to either
 * melody makes formMelodies build both, and from then on the relation stands by itself. Both
 * descriptions and the encoder go through the accessors, so each of them triggers that step.
 * Archives therefore hold whole melodies, not the shared tones.
 */
#include "Figurel/MotivRelation.h"

#include <tuple>

#include "Figurel/TypedFormat.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/KeyValueCoding.h"

using figurel::FormatArgument;
using ns::Ref;

NS_REGISTER_CLASS_WITH(MotivRelation, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "urbild", &MotivRelation::urbild);
  NS_OPERATION(c, "bild", &MotivRelation::bild);
  NS_OPERATION(c, "transformation", &MotivRelation::transformation);
  NS_OPERATION(c, "count", &MotivRelation::count);
  NS_OPERATION(c, "augmentationFactor", &MotivRelation::augmentationFactor);
  NS_OPERATION(c, "descriptionWithLocale:", &MotivRelation::descriptionWithLocale);
  NS_OPERATION(c, "lispDescriptionEvaluable:", &MotivRelation::lispDescriptionEvaluable);
  NS_OPERATION(
      c, "transformationString",
      static_cast<const char* (MotivRelation::*)() const>(&MotivRelation::transformationString));
  ns::bindKeyLists(c, {"transformation"}, {"urbild", "bild"}, {});
})

MotivRelation* MotivRelation::initWithUrbildBildTransformation(Melodie* urbild, Melodie* bild,
                                                               std::int32_t transformation) {
  NS_PARAMETER_ASSERT(urbild && bild);
  urbild_ = urbild;
  bild_ = bild;
  // Keeps the rule that a relation has either both melodies or tones. The operation and group
  // numbers may stay stale, as they are read only together with tones_.
  tones_ = nullptr;
  transformation_ = transformation;
  return this;
}

void MotivRelation::formMelodies() const {
  // Needs tones_ to be set. Both members are filled in one step because the tones are dropped
  // next, and the other accessor could not form its melody afterwards.
  std::tie(urbild_, bild_) = tones_->melodies(operation_, group_);
  // The comparison's tones go with the last relation that needed them.
  tones_ = nullptr;
}

Ref<MotivRelation> MotivRelation::motivRelationWithUrbildBildTransformation(
    Melodie* urbild, Melodie* bild, std::int32_t transformation) {
  NS_PARAMETER_ASSERT(urbild && bild);
  // Made whole: the default instance's two empty melodies would be thrown away.
  return ns::make<MotivRelation>(urbild, bild, transformation);
}

const char* MotivRelation::transformationString(std::int32_t code) {
  static const char* const names[] = {"M", "MU", "K", "KU", "SM", "SMU", "SK", "SKU"};
  // The factory and the decoder take a code as given, so the range is tested before indexing: 3
  // gives "KU", 8 or -1 gives "error".
  return code >= 0 && code < 8 ? names[code] : "error";
}

std::string MotivRelation::descriptionWithLocale(const ns::Dictionary* table) const {
  // The order matches the default format's placeholders: three texts, then the real number.
  const FormatArgument args[] = {FormatArgument::text(urbild()->descriptionWithLocale(table)),
                                 FormatArgument::text(bild()->descriptionWithLocale(table)),
                                 FormatArgument::text(transformationString()),
                                 FormatArgument::real(augmentationFactor())};
  return figurel::formatTyped(
      figurel::formatForClass(table, "MotivRelation",
                              "MotivRelation Urbild:%@ Bild:%@ Transformation:%@ Streckung:%f"),
      args);
}

std::string MotivRelation::lispDescriptionEvaluable(bool evaluable) const {
  const FormatArgument args[] = {
      FormatArgument::text(urbild()->lispDescriptionEvaluable(evaluable)),
      FormatArgument::text(bild()->lispDescriptionEvaluable(evaluable)),
      FormatArgument::text(transformationString()), FormatArgument::real(augmentationFactor())};
  return figurel::formatTyped(evaluable ? "(list %@ %@ (quote %@) %f)" : "(%@ %@ %@ %f)", args);
}

void MotivRelation::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(urbild());
  coder.encodeObject(bild());
  coder.encodeValue("i", transformation_);
}

Ref<ns::Object> MotivRelation::initWithCoder(ns::Coder& coder) {
  Ref<Melodie> urbild = coder.decodeObjectOf<Melodie>();
  Ref<Melodie> bild = coder.decodeObjectOf<Melodie>();
  // A missing melody is refused because a null member would make the accessors call formMelodies,
  // which has no tones to draw on after decoding.
  if (!urbild || !bild)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a MotivRelation without melodies");
  urbild_ = urbild;
  bild_ = bild;
  tones_ = nullptr;
  transformation_ = coder.decodeValue<std::int32_t>("i");
  return Ref<ns::Object>(this);
}
