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
#include "Platform/Foundation/AddressTable.h"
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

// Whether a predicate is one of the targets or holds one at any depth; what
// it learns of each predicate serves the next question. Most found
// predicates are notes, lists of values: those are answered from their
// children alone, without a record.
class ReachTest {
 public:
  explicit ReachTest(std::initializer_list<const GenericPredicate*> targets) : targets_(targets) {}

  bool reaches(const GenericPredicate* start) {
    if (isTarget(start)) return true;
    if (!childMayHold(*start)) return false;
    if (const std::int64_t known = known_.numberOf(start); known != Unknown) return known == Holds;
    // Depth first without recursion; a predicate is entered once.
    stack_.assign(1, {start, 0});
    known_.setNumber(start, HoldsNot);
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.predicate->count()) {
        stack_.pop_back();
        continue;
      }
      const auto* child = ns::as<GenericPredicate>(
          top.predicate->getValueAt(static_cast<std::uint32_t>(top.next++)));
      if (!child || (!isTarget(child) && !mayHold(*child))) continue;
      const std::int64_t known = known_.numberOf(child);
      if (isTarget(child) || known == Holds) {
        // Everything on the way down holds the child.
        for (const Frame& f : stack_) known_.setNumber(f.predicate, Holds);
        return true;
      }
      if (known == Unknown) {
        known_.setNumber(child, HoldsNot);
        stack_.push_back({child, 0});
      }
    }
    return false;
  }

 private:
  static constexpr std::int64_t Unknown = ns::AddressTable::NoNumber;
  static constexpr std::int64_t HoldsNot = 0;
  static constexpr std::int64_t Holds = 1;
  struct Frame {
    const GenericPredicate* predicate;
    std::uint64_t next;
  };

  bool isTarget(const GenericPredicate* p) const {
    return std::find(targets_.begin(), targets_.end(), p) != targets_.end();
  }
  // Values (a single value that is no predicate) hold nothing: they are
  // most of a score, so they are passed over without being remembered.
  static bool mayHold(const GenericPredicate& p) {
    const std::uint64_t n = p.count();
    return n > 1 || (n == 1 && ns::as<GenericPredicate>(p.getValueAt(0)));
  }
  // Whether a child of p is a target or may hold one.
  bool childMayHold(const GenericPredicate& p) const {
    for (std::uint64_t i = 0; i < p.count(); ++i) {
      const auto* child = ns::as<GenericPredicate>(p.getValueAt(static_cast<std::uint32_t>(i)));
      if (child && (isTarget(child) || mayHold(*child))) return true;
    }
    return false;
  }

  std::vector<const GenericPredicate*> targets_;
  ns::AddressTable known_;  // numbered Holds or HoldsNot
  std::vector<Frame> stack_;
};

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
  ReachTest own({ombretteData(), lastFoundPredicates()});
  return findPredicatesBelow(*top, *specification,
                             [&own](const GenericPredicate& p) { return !own.reaches(&p); });
}
