#pragma once
// SimplePredicate: a predicate with one value (a text, a number or a
// TqFract), initially named "EMPTY" with the empty text. Its type is its
// form's type name; typeName names the kind of its value ("STRING",
// "FLOATING" for every number, "FRACTION"). Values are set through the typed
// setters (setValue has no effect) and only while the form permits value
// changes.

#include <memory>

#include "Frameworks/Predicates/SingleValue.h"

class SimplePredicate final : public SingleValue<GenericPredicate> {
  NS_CLASS(SimplePredicate)
 public:
  SimplePredicate();
  // Its instances' end tag (see ns::Object::endTag).
  static constexpr std::uint8_t endTagValue = 1;
  // A new predicate named, formed and tagged like the model (shared with it,
  // see GenericPredicate::Alike) holding a share of the value, which is
  // immutable (a text, a number, a fraction) and not null. Like setName0,
  // it asks no permission of the form (builders of trees).
  static ns::Ref<SimplePredicate> like(const SimplePredicate& model, ns::Object* value) {
    return likeTaking(model, ns::Ref<ns::Object>(value));
  }
  // The same, taking over the caller's reference to the value.
  static ns::Ref<SimplePredicate> likeTaking(const SimplePredicate& model,
                                             ns::Ref<ns::Object> value) {
    return ns::Ref<SimplePredicate>::adopt(new SimplePredicate(Alike{}, model, std::move(value)));
  }
  // Ends a predicate that nothing else holds and that has its end tag, as
  // delete does, without its chain of destructors (see endReleased).
  static void endUnshared(SimplePredicate* predicate) noexcept {
    std::destroy_at(&predicate->myValue_);
    endReleased(predicate);
  }

  ns::String* typeName() const override;
  // By the kind of the value: "INTEGER", "FLOATING", "BOOLEAN" and "STRING"
  // convert the value through the ordinary setters.
  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  ns::Array* attributeKeys() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  SimplePredicate(Alike alike, const SimplePredicate& model, ns::Ref<ns::Object> value)
      : SingleValue(alike, model, std::move(value)) {
    setEndTag(endTagValue);
  }
};

// A member added to this class or a base needs releasing in endUnshared too.
static_assert(sizeof(SimplePredicate) == 32);
