#pragma once
// CompoundPredicate: a predicate with an ordered list of child predicates
// (a score, a part, a note event, a plug-in's document data), initially
// named "EMPTY". Made from the shared "ListForm" its type is "LIST". The
// children are owned; a copy shares them.

#include "Frameworks/Predicates/ListValues.h"

class CompoundPredicate final : public ListValues<GenericPredicate> {
  NS_CLASS(CompoundPredicate)
 public:
  CompoundPredicate();
  // Its instances' end tag (see ns::Object::endTag).
  static constexpr std::uint8_t endTagValue = 2;
  // A new list without children, named, formed and tagged like the model
  // (shared with it, see GenericPredicate::Alike).
  static ns::Ref<CompoundPredicate> like(const CompoundPredicate& model) {
    return ns::Ref<CompoundPredicate>::adopt(new CompoundPredicate(Alike{}, model));
  }
  // Ends a list that nothing else holds and that has its end tag, as delete
  // does, without its chain of destructors (see GenericPredicate::endReleased).
  static void endUnshared(CompoundPredicate* predicate) noexcept {
    predicate->releaseChildren();
    endReleased(predicate);
  }

  // The type belongs to the form: changeTypeString never changes anything
  // and answers self for the accepted names, nothing for the others.
  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  const char* inspectorNibFile() const override;
  ns::Array* toManyRelationshipKeys() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  CompoundPredicate(Alike alike, const CompoundPredicate& model) : ListValues(alike, model) {
    setEndTag(endTagValue);
  }
};

// A member added to this class or a base needs releasing in endUnshared too.
static_assert(sizeof(CompoundPredicate) == 48);
