#include "Frameworks/PredicateInspectors/ChildListInspector.h"

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/AppKit/Image.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(ChildListInspector, PredicateInspector, 0, [](ns::Class& c) {
  using Self = ChildListInspector;
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &Self::browserNumberOfRowsInColumn);
  NS_OPERATION(c,
               "browser:willDisplayCell:atRow:column:", &Self::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &Self::browserIsColumnValid);
})

void ChildListInspector::setChildBrowser(ns::Browser* browser) {
  childBrowser_ = browser;
  if (browser) browser->setDelegate(this);
}

void ChildListInspector::displayPatient(ns::Object* sender) {
  // The first display opens the column; later ones revalidate it.
  if (childBrowser_ && childBrowser_->lastColumn() < 0)
    childBrowser_->loadColumnZero();
  else if (childBrowser_)
    childBrowser_->validateVisibleColumns();
  PredicateInspector::displayPatient(sender);
}

int ChildListInspector::browserNumberOfRowsInColumn(ns::Browser*, int column) const {
  GenericPredicate* p = predicate();
  return column == 0 && p ? static_cast<int>(p->count()) : 0;
}

void ChildListInspector::browserWillDisplayCellAtRowColumn(ns::Browser*, ns::BrowserCell* cell,
                                                           int row, int column) {
  GenericPredicate* p = predicate();
  if (!cell || column != 0 || !p || row < 0) return;
  auto* child = ns::as<GenericPredicate>(p->getValueAt(static_cast<std::uint32_t>(row)));
  if (child) {
    cell->setRepresentedObject(child);
    showChild(*child, *cell);
  }
  cell->setLeaf(true);
  cell->setLoaded(true);
}

bool ChildListInspector::browserIsColumnValid(ns::Browser*, int) const { return false; }

void ChildListInspector::showChild(GenericPredicate& child, ns::BrowserCell& cell) const {
  cell.setStringValue(child.nameString() ? child.nameString() : "");
  showTypeImages(child, cell);
}

void ChildListInspector::showTypeImages(const GenericPredicate& child, ns::BrowserCell& cell) {
  const std::string type = child.typeString() ? child.typeString() : "";
  cell.setImage(ns::Image::imageNamed(type));
  cell.setAlternateImage(ns::Image::imageNamed(type + "H"));
}
