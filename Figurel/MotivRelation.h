#pragma once
// A motif relation: the urbild is carried onto the bild by one of eight
// transformations, codes 0 to 7 ("M", "MU", "K", "KU", "SM", "SMU", "SK",
// "SKU"); code 4 + n is operation n of Melodie::applyOperation with the
// onsets stretched. Bit 1 marks the retrograde forms, in which tone i of the
// urbild corresponds to tone n - 1 - i of the bild. Both melodies are always
// present; those of a comparison's motif are formed when first asked for.

#include <cstdint>
#include <string>
#include <utility>

#include "Figurel/FormatTable.h"
#include "Figurel/LispConvenience.h"
#include "Figurel/Melodie.h"
#include "Figurel/MotivTones.h"

class MotivRelation : public ns::Object,
                      public figurel::TableDescribing,
                      public figurel::LispDescribing {
  NS_CLASS(MotivRelation)
 public:
  // Two empty melodies (factory, archive).
  MotivRelation() : urbild_(ns::make<Melodie>()), bild_(ns::make<Melodie>()) {}
  // Both melodies present; the factory checks.
  MotivRelation(ns::Ref<Melodie> urbild, ns::Ref<Melodie> bild, std::int32_t transformation)
      : urbild_(std::move(urbild)), bild_(std::move(bild)), transformation_(transformation) {}
  // Group g of an operation of a comparison's tones.
  MotivRelation(ns::Ref<const figurel::MotivTones> tones, std::uint32_t operation,
                std::uint32_t group, std::int32_t transformation)
      : tones_(std::move(tones)),
        operation_(operation),
        group_(group),
        transformation_(transformation) {}
  MotivRelation* initWithUrbildBildTransformation(Melodie* urbild, Melodie* bild,
                                                  std::int32_t transformation);
  static ns::Ref<MotivRelation> motivRelationWithUrbildBildTransformation(
      Melodie* urbild, Melodie* bild, std::int32_t transformation);

  Melodie* urbild() const {
    if (!urbild_) formMelodies();
    return urbild_.get();
  }
  Melodie* bild() const {
    if (!bild_) formMelodies();
    return bild_.get();
  }
  std::int32_t transformation() const { return transformation_; }
  static const char* transformationString(std::int32_t code);  // "error" for unknown codes
  const char* transformationString() const { return transformationString(transformation_); }
  bool isRetrograde() const { return (transformation_ & 2) != 0; }
  std::int64_t count() const {
    return urbild_ ? urbild_->count()
                   : static_cast<std::int64_t>(tones_->toneCount(operation_, group_));
  }
  double augmentationFactor() const { return urbild()->eStreckungsFaktor(bild()); }

  std::string description() const override { return descriptionWithLocale(nullptr); }
  std::string descriptionWithLocale(const ns::Dictionary* table) const override;
  std::string lispDescriptionEvaluable(bool evaluable) const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  void formMelodies() const;

  // Either both melodies or the tones to form them from.
  mutable ns::Ref<Melodie> urbild_, bild_;
  mutable ns::Ref<const figurel::MotivTones> tones_;
  std::uint32_t operation_ = 0, group_ = 0;
  std::int32_t transformation_ = 0;
};
