#pragma once
// A table of text fields under column titles, kept as one flat list in row
// order (row r, column c at r * colCount + c). It writes and reads itself as
// text with its separators, an optional title line and underline line, and
// goes over pasteboards as its archive, a dictionary of columns, tabular
// text and plain text. It is the data source of the table views that show it;
// a column is known by its title.
//
// A table without titles counts no rows and its row operations do nothing.
// Text, archives and dictionaries from outside are checked whole before the
// table changes: fields that are not texts, columns of unequal length and
// more than MaxReadFields fields are refused. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

namespace ns {
class Pasteboard;
class TableColumn;
class TableView;
class DraggingInfo;
}  // namespace ns

inline constexpr const char* TQTableDataTitlesKey = "titles";
inline constexpr const char* TQTableDataFieldsKey = "fields";
inline constexpr const char* TQTableDataPasteboardType = "TQTableDataPasteboardType";
inline constexpr const char* TQColumnDictionaryPasteboardType = "TQColumnDictionaryPasteboardType";

class TQTableData : public ns::Object {
  NS_CLASS(TQTableData)
 public:
  // The most fields one reading of outside text, archive or dictionary makes.
  static constexpr std::int64_t MaxReadFields = std::int64_t{1} << 22;

  TQTableData();
  explicit TQTableData(const ns::Array& titles);  // initWithTitles:

  static ns::Ref<TQTableData> newWithTitlesFromHeadersOfTableView(ns::TableView& view);
  // A table of the class with the single title "C" whose first record gives the titles.
  static ns::Ref<TQTableData> tableDataFromTextRecordSeparatorFieldSeparatorSkipUnderline(
      const std::string& text, ns::String* recordSeparator, ns::String* fieldSeparator,
      bool skipUnderline, const ns::Class& cls = staticClass());
  ns::Ref<TQTableData> copyWithoutFields() const;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  ns::Array* titles() const { return titles_.get(); }
  void setTitles(const ns::Array& titles);
  // The table's own list, changed in place by its users.
  ns::Array* fields() const { return fields_.get(); }
  void setFields(ns::Array* fields);
  ns::String* recordSeparator() const { return recordSeparator_.get(); }
  void setRecordSeparator(ns::String* s) { recordSeparator_ = s; }
  ns::String* fieldSeparator() const { return fieldSeparator_.get(); }
  void setFieldSeparator(ns::String* s) { fieldSeparator_ = s; }
  bool textWithTitles() const { return textWithTitles_; }
  void setTextWithTitles(bool on) { textWithTitles_ = on; }
  ns::String* textWithUnderline() const { return textWithUnderline_.get(); }
  void setTextWithUnderline(ns::String* s) { textWithUnderline_ = s; }

  std::int32_t colCount() const { return static_cast<std::int32_t>(titles_->count()); }
  std::int32_t rowCount() const;

  // Adding rows.
  void addFields(const ns::Array& objects);
  void addRecordsFields(const ns::Array& f);
  void addRecordFields(const ns::Array& f);
  void addRow(const ns::Array& row);
  void addRows(const ns::Array& rows);
  void addRecord(const ns::Dictionary& record);
  void addRecords(const ns::Array& records);
  void addRecordsFromTableData(const TQTableData& other);
  void insertRecordsAtRow(const ns::Array& records, std::int32_t row);
  void insertRecordsFromTableDataAtRow(const TQTableData& other, std::int32_t row);
  void addColumns(const ns::Array& cols);
  void addDictionaryOfColumns(const ns::Dictionary& columns);

  // Reading rows, columns and cells.
  ns::Ref<ns::Array> getRow(std::int32_t row) const;
  ns::Ref<ns::Array> getAllRows() const;
  ns::Ref<ns::Dictionary> getRecord(std::int32_t row) const;
  ns::Ref<ns::Array> getAllRecords() const;
  ns::Ref<ns::Array> getColumn(std::int32_t column) const;
  ns::Ref<ns::Dictionary> getColumnsDictionary() const;
  ns::Ref<ns::Dictionary> dictionaryWithTitlesAndFields() const;
  ns::Ref<ns::Array> arrayWithDictionaries() const;
  std::int64_t fieldsIndexForColumnIdentifierRow(const ns::Object* identifier,
                                                 std::int32_t row) const;
  ns::Ref<ns::Object> objectValueForColumnIdentifierRow(const ns::Object* identifier,
                                                        std::int32_t row) const;
  void setObjectValueForColumnIdentifierRow(ns::Object* value, const ns::Object* identifier,
                                            std::int32_t row);
  ns::Ref<ns::Array> objectValuesForColumnIdentifierRange(const ns::Object* identifier,
                                                          std::int64_t location,
                                                          std::int64_t length) const;
  void setObjectValuesForColumnIdentifier(const ns::Array& values, const ns::Object* identifier);

  // Sub-tables and removal. Null rows: every row.
  ns::Ref<TQTableData> subTableWithColumnsRows(const ns::Array& columnTitles,
                                               const ns::Array* rows) const;
  ns::Ref<TQTableData> subTableWithSelectionFromTableView(ns::TableView& view) const;
  void removeColumnsWithTitles(const ns::Array& titles);
  void removeRowsInRange(std::int64_t location, std::int64_t length);
  // Every number is checked before any row goes; a row named twice goes once.
  void removeRowsSortedAscending(const ns::Array& rows, bool sortedAscending);

  // Text.
  std::string tableText() const;
  std::string tableTextWithTitlesUnderline(bool withTitles, const ns::String* underline) const;
  std::string tableTextWithTitlesUnderlineRecordSeparatorFieldSeparator(
      bool withTitles, const ns::String* underline, const ns::String* recordSeparator,
      const ns::String* fieldSeparator) const;
  // items: an array, or a single text standing in every position.
  void stringAppendFieldsStartEndUseRS(ns::String& s, const ns::Object* items, std::int64_t start,
                                       std::int64_t end, bool useRS) const;
  void addFieldsFromTextGetTitlesSkipUnderline(const std::string& text, bool getTitles,
                                               bool skipUnderline);

  // Pasteboards.
  static std::vector<std::string> pasteboardTypes();
  static void classPasteboardProvideDataForType(ns::Pasteboard* pb, std::string type);
  void pasteboardProvideDataForType(ns::Pasteboard* pb, const std::string& type) const;
  ns::Ref<TQTableData> tableDataFromPasteBoard(ns::Pasteboard& pb) const;
  bool pasteboardPasteToRow(ns::Pasteboard& pb, std::int32_t row);
  void pasteRowsFromPasteboard(ns::Pasteboard& pb);

  // The table view's data source.
  std::int32_t numberOfRowsInTableView(ns::TableView* view) const { return rowCount(); }
  ns::Ref<ns::Object> tableViewObjectValueForTableColumnRow(ns::TableView* view,
                                                            ns::TableColumn* column,
                                                            std::int32_t row) const;
  void tableViewSetObjectValueForTableColumnRow(ns::TableView* view, ns::Object* value,
                                                ns::TableColumn* column, std::int32_t row);
  bool tableViewWriteRowsToPasteboard(ns::TableView* view, ns::Array* rows,
                                      ns::Pasteboard* pb) const;
  std::uint32_t tableViewValidateDropProposedRowProposedDropOperation(ns::TableView* view,
                                                                      ns::DraggingInfo* info,
                                                                      std::int32_t row,
                                                                      std::int32_t operation) const;
  bool tableViewAcceptDropRowDropOperation(ns::TableView* view, ns::DraggingInfo* info,
                                           std::int32_t row, std::int32_t operation);

 private:
  std::int64_t tc() const { return static_cast<std::int64_t>(titles_->count()); }
  std::int64_t titleIndex(const ns::Object* identifier) const;
  void appendFields(std::string& out, const ns::Array* items, const std::string* single,
                    std::int64_t start, std::int64_t end, bool useRS, const std::string& rs,
                    const std::string& fs) const;
  std::vector<ns::Ref<ns::Object>> recordFields(const ns::Dictionary& record) const;

  ns::Ref<ns::Array> titles_;
  ns::Ref<ns::Array> fields_;
  ns::Ref<ns::String> recordSeparator_;
  ns::Ref<ns::String> fieldSeparator_;
  bool textWithTitles_ = false;
  ns::Ref<ns::String> textWithUnderline_;
};
