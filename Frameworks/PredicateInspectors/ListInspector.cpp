#include "Frameworks/PredicateInspectors/ListInspector.h"

#include "Frameworks/Predicates/SimplePredicate.h"

NS_REGISTER_CLASS(ListInspector, ChildListInspector, 0)

void ListInspector::showChild(GenericPredicate& child, ns::BrowserCell& cell) const {
  auto* simple = ns::as<SimplePredicate>(&child);
  if (!simple) return ChildListInspector::showChild(child, cell);
  ns::Ref<ns::String> text = simple->stringValue();
  cell.setStringValue(std::string(simple->nameString() ? simple->nameString() : "") + ": " +
                      (text ? text->str() : ""));
}
