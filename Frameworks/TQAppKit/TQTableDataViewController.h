#pragma once
// Ties a table view to a TQTableData: one column per title, the table as the
// view's data source, copy, cut and paste of the selected columns and rows
// as text, removal of the selection and the panel that shows how the table
// is written as text. As the delegate of a row-dragging view it lets rows be
// dragged while Shift is held and leaves the table as it is on a drop.
//
// Its own layout "TQTableDataView" (a window with a table view) is loaded
// when it is made without a view.

#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/TableView.h"

namespace ns {
class Window;
}
class TQTableViewTextController;

class TQTableDataViewController : public ns::Object {
  NS_CLASS(TQTableDataViewController)
 public:
  TQTableDataViewController();
  ~TQTableDataViewController() override;

  static ns::Ref<ns::Array> selectedColumnNamesForTableViewAllIfEmpty(ns::TableView& view,
                                                                      bool allIfEmpty);
  static ns::Ref<ns::Array> selectedRowNumbersForTableViewAllIfEmpty(ns::TableView& view,
                                                                     bool allIfEmpty);
  static void tableViewSetHeadersWithTitles(ns::TableView& view, const ns::Array& titles);
  static void tableViewSetHeadersWithTableData(ns::TableView& view, const TQTableData& table);
  static ns::Ref<TQTableDataViewController>
  controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(ns::TableView* view,
                                                                      TQTableData* table,
                                                                      bool setHeaders,
                                                                      bool newTableData,
                                                                      bool setDataSource);
  static ns::Ref<TQTableDataViewController> controllerWithTableView(ns::TableView* view);
  static ns::Ref<TQTableDataViewController> controllerWithTableData(TQTableData* table);

  TQTableDataViewController* initWithTableViewTableDataSetHeadersNewTableDataSetDataSource(
      ns::TableView* view, TQTableData* table, bool setHeaders, bool newTableData,
      bool setDataSource);
  void awakeFromNib();

  ns::TableView* tableView() const { return tableView_.get(); }
  void setTableView(ns::TableView* view) { tableView_ = view; }  // the layout's outlet
  TQTableData* tableData() const { return tableData_.get(); }
  // The window of its own layout, when it loaded one.
  ns::Window* window() const { return window_.get(); }

  void removeColumnsWithTitles(const ns::Array& titles);
  void removeSelectedColumnsAndRows();
  ns::Ref<TQTableData> selectedSubTable() const;
  void pasteboardCopyWithTitlesUnderline(ns::Pasteboard& pb, bool withTitles,
                                         const ns::String* underline) const;
  void pasteboardCopyWithNames(ns::Pasteboard* pb, ns::Object* ignored) const;

  using ns::Object::copy;
  void copy(ns::Object* sender);
  void cut(ns::Object* sender);
  void paste(ns::Object* sender);
  void showTableViewTextController(ns::Object* sender);
  TQTableViewTextController* tableViewTextController() const { return textController_.get(); }

  // The row-moving delegate.
  std::uint32_t dragReorderingMask(std::int32_t column) const;
  bool tableViewDidDepositRowAt(ns::TableView* view, std::int32_t from, std::int32_t to);
  bool tableViewDraggingRowOverRow(ns::TableView* view, std::int32_t dragged, std::int32_t over);

 private:
  ns::Ref<ns::TableView> tableView_;
  ns::Ref<TQTableData> tableData_;
  ns::Ref<TQTableViewTextController> textController_;
  ns::Ref<ns::Window> window_;
};
