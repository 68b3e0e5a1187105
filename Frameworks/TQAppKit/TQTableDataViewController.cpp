/*
 * Joins a table view to a TQTableData and moves the view's selection to and from the pasteboard as
 * text. The initialiser first secures a view, given or loaded from the layout registered here,
 * then deals with headers, table and data source in that order. Copying turns the selection into a
 * sub-table and writes that as text, while removal uses the static helpers that list column
 * identifiers and row numbers. View columns and table columns are matched by identifier, so an
 * identifier must stay equal to its table title. Copy, cut and paste change nothing while the view
 * or the table is missing.
 */
#include "Frameworks/TQAppKit/TQTableDataViewController.h"

#include <QLayout>
#include <QTableView>

#include "Frameworks/TQAppKit/SDMovingRowsProtocol.h"
#include "Frameworks/TQAppKit/TQTableViewTextController.h"
#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

using ns::Array;
using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(TQTableDataViewController, Object, 0, [](ns::Class& c) {
  c.addProtocol(SDMovingRowsProtocol);
  NS_OPERATION(c, "setTableView:", &TQTableDataViewController::setTableView);
  // The header also brings in copy from ns::Object, so the cast picks the overload that takes a
  // sender.
  NS_OPERATION(
      c, "copy:",
      static_cast<void (TQTableDataViewController::*)(Object*)>(&TQTableDataViewController::copy));
  NS_OPERATION(c, "cut:", &TQTableDataViewController::cut);
  NS_OPERATION(c, "paste:", &TQTableDataViewController::paste);
  NS_OPERATION(
      c, "showTableViewTextController:", &TQTableDataViewController::showTableViewTextController);
  NS_OPERATION(c, "pasteboard:copyWithNames:", &TQTableDataViewController::pasteboardCopyWithNames);
  NS_OPERATION(c, "dragReorderingMask:", &TQTableDataViewController::dragReorderingMask);
  NS_OPERATION(c,
               "tableView:didDepositRow:at:", &TQTableDataViewController::tableViewDidDepositRowAt);
  NS_OPERATION(
      c, "tableView:draggingRow:overRow:", &TQTableDataViewController::tableViewDraggingRowOverRow);
})

// A window holding one table view, connected to the owner's "tableView".
NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQTableDataView",
                [](ns::NibLoading& nib) {
                  auto window = ns::make<ns::Window>(false);
                  auto view = ns::make<ns::TableView>();
                  window->widget()->layout()->addWidget(view->widget());
                  // The initialiser finds the window later by searching these top-level objects;
                  // only the view is connected to an outlet.
                  nib.addTopLevelObject(window.get());
                  nib.addTopLevelObject(view.get());
                  return nib.connect(nib.owner(), "tableView", view.get());
                })

TQTableDataViewController::TQTableDataViewController() = default;
TQTableDataViewController::~TQTableDataViewController() = default;

// Lists identifiers, not header texts. With no column selected the list is empty, or holds every
// column if allIfEmpty is set. A column without an identifier fails the assertion, since it could
// not be matched to a table title.
Ref<Array> TQTableDataViewController::selectedColumnNamesForTableViewAllIfEmpty(ns::TableView& view,
                                                                                bool allIfEmpty) {
  auto names = Array::mutableArray();
  const auto add = [&](const ns::TableColumn& column) {
    Object* s = column.identifier();
    if (!s) ns::failParameterAssertion("s!=nil");
    names->addObject(s);
  };
  const auto selected = view.selectedColumns();
  if (!selected.empty()) {
    for (auto c : selected) add(*view.tableColumns()[static_cast<std::size_t>(c)]);
  } else if (allIfEmpty) {
    for (const auto& column : view.tableColumns()) add(*column);
  }
  return names;
}

// Rows count from 0: with nothing selected and allIfEmpty set, a view of three rows gives 0, 1, 2.
// Otherwise an empty selection gives an empty list.
Ref<Array> TQTableDataViewController::selectedRowNumbersForTableViewAllIfEmpty(ns::TableView& view,
                                                                               bool allIfEmpty) {
  auto numbers = Array::mutableArray();
  auto rows = view.selectedRows();
  if (rows.empty() && allIfEmpty)
    for (std::int64_t r = 0; r < view.numberOfRows(); ++r) rows.push_back(r);
  for (auto r : rows) numbers->addObject(ns::Number::withInt(static_cast<std::int32_t>(r)));
  return numbers;
}

// Replaces all existing columns. The title object itself becomes the identifier that later lookups
// compare, while its description only supplies the header text.
void TQTableDataViewController::tableViewSetHeadersWithTitles(ns::TableView& view,
                                                              const Array& titles) {
  while (!view.tableColumns().empty()) view.removeTableColumn(view.tableColumns().back().get());
  for (const auto& t : titles) {
    auto column = ns::make<ns::TableColumn>(t.get());
    column->setHeaderTitle(t->description());
    column->setEditable(true);
    view.addTableColumn(column.get());
  }
}

void TQTableDataViewController::tableViewSetHeadersWithTableData(ns::TableView& view,
                                                                 const TQTableData& table) {
  tableViewSetHeadersWithTitles(view, *table.titles());
}

Ref<TQTableDataViewController>
TQTableDataViewController::controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(
    ns::TableView* view, TQTableData* table, bool setHeaders, bool newTableData,
    bool setDataSource) {
  auto controller = ns::make<TQTableDataViewController>();
  controller->initWithTableViewTableDataSetHeadersNewTableDataSetDataSource(
      view, table, setHeaders, newTableData, setDataSource);
  return controller;
}

Ref<TQTableDataViewController> TQTableDataViewController::controllerWithTableView(
    ns::TableView* view) {
  return controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(view, nullptr, false,
                                                                             true, true);
}

Ref<TQTableDataViewController> TQTableDataViewController::controllerWithTableData(
    TQTableData* table) {
  return controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(nullptr, table, true,
                                                                             false, true);
}

// The order of the steps matters. With a table titled A and B and both setHeaders and newTableData
// on, the view first gets columns A and B, then a new table made from those headers replaces the
// one passed in, and that new table becomes the data source.
TQTableDataViewController*
TQTableDataViewController::initWithTableViewTableDataSetHeadersNewTableDataSetDataSource(
    ns::TableView* view, TQTableData* table, bool setHeaders, bool newTableData,
    bool setDataSource) {
  tableView_ = view;
  tableData_ = table;
  if (!tableView_) {
    // Loading with this object as owner fills tableView_ through the outlet. awakeFromNib then
    // makes a table only if none was passed in.
    auto names = ns::Dictionary::mutableDictionary();
    auto topLevel = Array::mutableArray();
    names->setObjectForKey(this, "NSOwner");
    names->setObjectForKey(topLevel.get(), "NSTopLevelObjects");
    if (ns::NibRegistry::loadNibFromBundle("Ombrino", "TQTableDataView", *names)) awakeFromNib();
    for (const auto& o : *topLevel)
      if (auto* w = ns::as<ns::Window>(o.get())) window_ = w;
    // A delegate the window already has is kept.
    if (window_ && !window_->delegate()) window_->setDelegate(this);
  }
  if (!tableView_) ns::failParameterAssertion("tableView!=nil");
  if (setHeaders && tableData_) tableViewSetHeadersWithTableData(*tableView_, *tableData_);
  if (newTableData) tableData_ = TQTableData::newWithTitlesFromHeadersOfTableView(*tableView_);
  if (setDataSource && tableData_) tableView_->setDataSource(tableData_.get());
  return this;
}

// A table set earlier wins, so calling this after a load does not replace the caller's data.
void TQTableDataViewController::awakeFromNib() {
  if (tableData_ || !tableView_) return;
  tableData_ = TQTableData::newWithTitlesFromHeadersOfTableView(*tableView_);
  tableView_->setDataSource(tableData_.get());
}

void TQTableDataViewController::removeColumnsWithTitles(const Array& titles) {
  if (tableView_) {
    // Columns are collected first because removing one inside the loop would change the list being
    // walked. Columns without an identifier stay.
    std::vector<ns::TableColumn*> doomed;
    for (const auto& column : tableView_->tableColumns())
      if (column->identifier() && titles.containsObject(column->identifier()))
        doomed.push_back(column.get());
    for (auto* column : doomed) tableView_->removeTableColumn(column);
  }
  if (tableData_) tableData_->removeColumnsWithTitles(titles);
}

// Both selections are read before anything is removed, since dropping columns changes the view
// they come from. With column B and row 1 selected, B goes entirely, then row 1 goes from the
// columns that are left. The view is not reloaded here; cut does that afterwards.
void TQTableDataViewController::removeSelectedColumnsAndRows() {
  if (!tableView_ || !tableData_) return;
  auto columns = selectedColumnNamesForTableViewAllIfEmpty(*tableView_, false);
  auto rows = selectedRowNumbersForTableViewAllIfEmpty(*tableView_, false);
  if (columns->count() > 0) removeColumnsWithTitles(*columns);
  tableData_->removeRowsSortedAscending(*rows, false);
}

Ref<TQTableData> TQTableDataViewController::selectedSubTable() const {
  if (!tableView_ || !tableData_) return nullptr;
  return tableData_->subTableWithSelectionFromTableView(*tableView_);
}

// Without a sub-table the pasteboard keeps its contents. The types are declared before their
// strings are set, with no owner because the text is supplied at once, and both types carry the
// same text.
void TQTableDataViewController::pasteboardCopyWithTitlesUnderline(
    ns::Pasteboard& pb, bool withTitles, const ns::String* underline) const {
  Ref<TQTableData> sub = selectedSubTable();
  if (!sub) return;
  const std::string text = sub->tableTextWithTitlesUnderline(withTitles, underline);
  pb.declareTypesOwner({ns::TabularTextPboardType, ns::StringPboardType}, nullptr);
  pb.setStringForType(text, ns::TabularTextPboardType);
  pb.setStringForType(text, ns::StringPboardType);
}

// Writes titles and a dashed underline whatever the table's own text settings say, unlike copy.
void TQTableDataViewController::pasteboardCopyWithNames(ns::Pasteboard* pb, Object*) const {
  if (pb) pasteboardCopyWithTitlesUnderline(*pb, true, ns::String::with("-----").get());
}

void TQTableDataViewController::copy(Object*) {
  if (!tableData_) return;
  pasteboardCopyWithTitlesUnderline(ns::Pasteboard::general(), tableData_->textWithTitles(),
                                    tableData_->textWithUnderline());
}

// Copying must come first, because the removal takes away the selection it reads.
void TQTableDataViewController::cut(Object* sender) {
  copy(sender);
  removeSelectedColumnsAndRows();
  if (tableView_) tableView_->reloadData();
}

void TQTableDataViewController::paste(Object*) {
  if (!tableView_ || !tableData_) return;
  const auto row = tableView_->selectedRow();
  // A negative row means that no row is selected, and the table then chooses where the pasted rows
  // go.
  if (row < 0)
    tableData_->pasteRowsFromPasteboard(ns::Pasteboard::general());
  else
    tableData_->pasteboardPasteToRow(ns::Pasteboard::general(), static_cast<std::int32_t>(row));
  tableView_->reloadData();
}

void TQTableDataViewController::showTableViewTextController(Object*) {
  // The panel is built once and reused, so later calls keep what was typed into it. The layout
  // must be loaded before the settings are filled in, because setFieldsFromTableData does nothing
  // without its outlets.
  if (!textController_) {
    textController_ = ns::make<TQTableViewTextController>();
    textController_->setTableDataViewController(this);
    auto names = ns::Dictionary::mutableDictionary();
    names->setObjectForKey(textController_.get(), "NSOwner");
    ns::NibRegistry::loadNibFromBundle("Ombrino", "TQTableViewTextController", *names);
    if (tableData_) textController_->setFieldsFromTableData(*tableData_);
  }
  // Runs on every call, so the sample matches the form before the window comes forward.
  textController_->testPressed(this);
  if (auto* w = textController_->window()) w->makeKeyAndOrderFront(this);
}

// The answer is the same for every column.
std::uint32_t TQTableDataViewController::dragReorderingMask(std::int32_t) const {
  return ns::ShiftKeyMask;
}

bool TQTableDataViewController::tableViewDidDepositRowAt(ns::TableView*, std::int32_t,
                                                         std::int32_t) {
  return true;
}

bool TQTableDataViewController::tableViewDraggingRowOverRow(ns::TableView*, std::int32_t,
                                                            std::int32_t) {
  return true;
}
