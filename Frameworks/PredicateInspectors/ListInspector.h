#pragma once
// The inspector of compound predicates: the name, the type and the list of
// children, a simple child shown with its value.

#include "Frameworks/PredicateInspectors/ChildListInspector.h"

class ListInspector : public ChildListInspector {
  NS_CLASS(ListInspector)
 protected:
  void showChild(GenericPredicate& child, ns::BrowserCell& cell) const override;
};
