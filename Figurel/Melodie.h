#pragma once
// A melody: an ordered list of tones (EHTon), absent counting as empty. A
// melody is a value, so copying answers the receiver; only setTones and the
// four transformations change one, the latter in place on its tone objects,
// which is why the analyses transform copies (initWithMelodieCopy). The
// analyses expect ascending onsets: parsed melodies are sorted, melodies made
// from a tone list keep its order.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Figurel/EHTon.h"
#include "Figurel/FormatTable.h"
#include "Figurel/LispConvenience.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Set.h"

class Melodie : public ns::Object, public figurel::TableDescribing, public figurel::LispDescribing {
  NS_CLASS(Melodie)
 public:
  Melodie() = default;
  static ns::Ref<Melodie> emptyMelodie();
  static ns::Ref<Melodie> melodieWithTones(ns::Array* tones);
  // A melody of a new list of these tones.
  static ns::Ref<Melodie> melodieWithTones(std::span<EHTon* const> tones);

  // Initialisers of a fresh melody. The tone list is kept, not copied; every
  // element must be a tone.
  Melodie* initWithTones(ns::Array* tones);
  Melodie* initWithMelodieCopy(const Melodie* other);
  // Pieces between tone separators (empty ones skipped) are tones; their
  // values between value separators give e and h (missing h is 0).
  Melodie* initWithStringToneSeparationValueSeparation(std::string_view text,
                                                       std::string_view toneSeparator,
                                                       std::string_view valueSeparator);

  ns::Array* tones() const { return tones_.get(); }
  void setTones(ns::Array* tones);
  ns::Ref<ns::Array> tonesCopy() const;
  std::int64_t count() const { return tones_ ? static_cast<std::int64_t>(tones_->count()) : 0; }
  // The tone at an index below count.
  EHTon* tonAt(std::int64_t i) const;

  std::uint64_t indexOfTon(const EHTon* tone) const;  // ns::NotFound when absent
  ns::Ref<ns::Set> setOfIndicesForTones(const ns::Array* tones) const;
  ns::Ref<ns::Array> arrayOfIndicesForTones(const ns::Array* tones) const;

  std::string parameterStringWithToneSeparationValueSeparation(
      std::string_view toneSeparator, std::string_view valueSeparator) const;

  void umkehr();
  void krebs();
  void krebsUmkehr();
  void applyOperation(std::int32_t operation);  // 0 to 3
  // (other's last e - other's first e) / (own last e - own first e); a melody
  // without tones spans 0.
  double eStreckungsFaktor(const Melodie* other) const;

  bool isEqual(const ns::Object* other) const override;
  std::size_t hash() const override;
  int eCompare(const Melodie& other) const;

  ns::Ref<ns::Object> copy() const override {
    return ns::Ref<ns::Object>(const_cast<Melodie*>(this));
  }
  std::string description() const override { return descriptionWithLocale(nullptr); }
  std::string descriptionWithLocale(const ns::Dictionary* table) const override;
  std::string lispDescriptionEvaluable(bool evaluable) const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  // The onset span of the tones, first to last, as a real.
  double span() const;

 private:
  std::string parameterText(std::string_view toneSeparator, std::string_view valueSeparator,
                            const std::function<std::string(std::string_view)>& value) const;
  ns::Ref<ns::Array> tones_;
};
