// The driver's searches: the root a request names (its own document, one
// generations up, an open sub-document by number, the last result), the
// search below it, and the found and last-found lists. A result never holds
// the driver's own data, their last-found list or a predicate containing
// either, so the data never contain themselves; a chain of drivers as roots
// that comes back to a driver already searching finds nothing there.
#include <algorithm>
#include <climits>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/TQAppKit/TQSubDocument.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;

namespace {

constexpr const char* DriverResultName = "- searchForPredicates: Found Predicates";

// The drivers whose search runs now, innermost last (main thread only).
std::vector<const OmbretteDriver*>& searchingDrivers() {
  static std::vector<const OmbretteDriver*> drivers;
  return drivers;
}

Object* documentGenerationsUp(Object* base, int generations) {
  auto* document = ns::as<TQSubDocument>(base);
  TQSubDocumentNode* node = document ? document->subDocumentNode() : nullptr;
  if (!node) return base;
  for (int i = 0; i < generations && node; ++i) node = node->parentDocumentNode();
  return node ? node->document() : nullptr;
}

Object* subDocumentNumbered(int number) {
  for (const auto& d : ns::DocumentController::shared().documents()) {
    auto* document = ns::as<TQSubDocument>(d.get());
    TQSubDocumentNode* node = document ? document->subDocumentNode() : nullptr;
    if (node && node->globalDocumentNr() == number) return document;
  }
  return nullptr;
}

// The group's operations, which the find panel and scripts send by name.
[[maybe_unused]] const bool registered = [] {
  ns::Class& c = OmbretteDriver::staticClass();
  NS_OPERATION(c, "findPredicatesWindowController",
               &OmbretteDriver::findPredicatesWindowController);
  NS_OPERATION(c, "doSearchWithFindPredicateSpecification:",
               &OmbretteDriver::doSearchWithFindPredicateSpecification);
  NS_OPERATION(c, "rootPredicateForSearchSpecification:",
               &OmbretteDriver::rootPredicateForSearchSpecification);
  NS_OPERATION(c, "searchForPredicatesWithFindPredicateSpecification:",
               &OmbretteDriver::searchForPredicatesWithFindPredicateSpecification);
  NS_OPERATION(c, "initSearchWithFindPredicateSpecification:",
               &OmbretteDriver::initSearchWithFindPredicateSpecification);
  return true;
}();

}  // namespace

FindPredicatesWindowController* OmbretteDriver::findPredicatesWindowController() const {
  return ns::as<FindPredicatesWindowController>(findPredicatesWindowController_.get());
}

void OmbretteDriver::initSearchWithFindPredicateSpecification(FindPredicateSpecification*) {
  if (Ref<CompoundPredicate> lastFound = lastFoundPredicates())
    for (std::uint64_t i = lastFound->count(); i > 0; --i)
      lastFound->deleteValue(lastFound->getValueAt(static_cast<std::uint32_t>(i - 1)));
  setFoundPredicates(nullptr);
  setDataChanged(true);
}

void OmbretteDriver::doSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  if (!specification || specification->findString().empty()) return;
  Ref<CompoundPredicate> found = searchForPredicatesWithFindPredicateSpecification(specification);
  if (ns::TableView* table = importTableView()) {
    if (auto* data = ns::as<TQTableData>(table->dataSource())) {
      data->removeRowsInRange(0, data->rowCount());
      if (found) tableDataAddRecordsForListPredicate(*data, found.get());
    }
    table->reloadData();
  }
  setFoundPredicates(found.get());
  if (found)
    if (CompoundPredicate* lastFound = lastFoundPredicates()) lastFound->setValue(found.get());
}

Ref<Object> OmbretteDriver::rootPredicateForSearchSpecification(
    FindPredicateSpecification* specification) {
  Object* root = prediBase();
  if (specification) {
    const int source = specification->findSource();
    if (source < 0)
      root = documentGenerationsUp(root, source == INT_MIN ? INT_MAX : -source);
    else if (source > 0)
      root = subDocumentNumbered(source);
    if (specification->cascadeSearch()) {
      CompoundPredicate* lastFound = lastFoundPredicates();
      const std::uint64_t n = lastFound ? lastFound->count() : 0;
      return n ? lastFound->getValueAt(static_cast<std::uint32_t>(n - 1)) : nullptr;
    }
  }
  if (auto* document = ns::as<PrediBaseDocument>(root)) {
    if (Object* selected = document->selected()) return selected;
    return document->predicateList();
  }
  if (auto* driver = ns::as<OmbretteDriver>(root)) {
    Ref<CompoundPredicate> list =
        ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
    list->setNameString(DriverResultName);
    if (Ref<CompoundPredicate> found =
            driver->searchForPredicatesWithFindPredicateSpecification(specification))
      list->setValue(found.get());
    return list;
  }
  return ns::as<GenericPredicate>(root);
}

Ref<CompoundPredicate> OmbretteDriver::searchForPredicatesWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  const auto changed = ns::scopeExit([this] { setDataChanged(true); });
  std::vector<const OmbretteDriver*>& searching = searchingDrivers();
  if (!specification || std::find(searching.begin(), searching.end(), this) != searching.end())
    return nullptr;
  searching.push_back(this);
  const auto done = ns::scopeExit([&searching] { searching.pop_back(); });
  Ref<Object> root = rootPredicateForSearchSpecification(specification);
  const auto* top = ns::as<GenericPredicate>(root.get());
  if (!top) return nullptr;
  // The result goes into the data's last-found list: nothing holding that
  // list may go into the result.
  return findPredicatesBelow(*top, *specification, {ombretteData(), lastFoundPredicates()});
}
