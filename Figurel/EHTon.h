#pragma once
// A tone: the point (e, h) of the onset-pitch plane, with its provenance in
// otherInfo: the tone it was copied or derived from, a list whose first
// element is such a tone, or the dictionary of a tone parsed from text
// ("parameters", "melodie", "platz"). rootTone follows the provenance back to
// the parsed tone; it walks iteratively and stops where the chain meets
// itself, which an archive can describe.

#include <cstdint>
#include <string>

#include "Figurel/FormatTable.h"
#include "Platform/Foundation/Class.h"

class EHTon : public ns::Object, public figurel::TableDescribing {
  NS_CLASS(EHTon)
 public:
  EHTon() = default;
  EHTon(std::int64_t e, std::int64_t h, ns::Object* otherInfo = nullptr)
      : e_(e), h_(h), otherInfo_(otherInfo) {}
  static ns::Ref<EHTon> tonWithEHOtherInfo(std::int64_t e, std::int64_t h, ns::Object* info);
  static ns::Ref<EHTon> tonWithEH(std::int64_t e, std::int64_t h);

  std::int64_t e() const { return e_; }
  std::int64_t h() const { return h_; }
  ns::Object* otherInfo() const { return otherInfo_.get(); }
  void setOtherInfo(ns::Object* info) { otherInfo_ = info; }
  const EHTon* rootTone() const;

  // Derived tones; each keeps the tones it came from as its provenance.
  ns::Ref<ns::Object> copy() const override;
  ns::Ref<EHTon> copyTon() const;
  ns::Ref<EHTon> umkehrTon() const;
  ns::Ref<EHTon> krebsTon() const;
  static ns::Ref<EHTon> diff(EHTon* p, EHTon* q);  // q - p, or (0, 0) unless p is earlier
  ns::Ref<EHTon> addTon(EHTon* t);

  void umkehr();  // h := -h
  void krebs();   // e := -e

  // Equal by e and h; comparing with anything but a tone is a programming error.
  bool isEqual(const ns::Object* other) const override;
  std::size_t hash() const override { return static_cast<std::size_t>(e_); }
  int eCompare(const EHTon& other) const;

  std::string description() const override { return descriptionWithLocale(nullptr); }
  std::string descriptionWithLocale(const ns::Dictionary* table) const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  std::int64_t e_ = 0;
  std::int64_t h_ = 0;
  ns::Ref<ns::Object> otherInfo_;
};
