#pragma once
// The "melodie" entry of a parsed tone's provenance: a reference to the
// melody being parsed that does not keep it alive (the melody owns the tone,
// so an owning entry would be a cycle) and reads as null once it is gone.
// Archived conditionally: it names the melody only when the archive holds it.

#include "Platform/Foundation/Class.h"

class Melodie;

class MelodieReference : public ns::Object {
  NS_CLASS(MelodieReference)
 public:
  MelodieReference() = default;
  explicit MelodieReference(Melodie* melodie);

  Melodie* melodie() const;

  std::string description() const override;
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  ns::Weak<Melodie> melodie_;
};
