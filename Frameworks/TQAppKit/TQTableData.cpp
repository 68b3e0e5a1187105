/*
 * Keeps a table as a list of titles and one flat list of fields, row after row, so a cell's index
 * is its row times the number of columns plus its column. Adding, reading and removing come down
 * to index arithmetic on that list and count on whole rows. Rows also travel as records,
 * dictionaries keyed by title, which lets tables with different columns exchange them. The same
 * content is written and read as separated text, as an archive and as pasteboard types, and the
 * readers check shape and size before they build fields. A table view uses the object directly as
 * its data source.
 */
#include "Frameworks/TQAppKit/TQTableData.h"

#include <algorithm>
#include <string_view>

#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/DraggingInfo.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Array;
using ns::Dictionary;
using ns::Exception;
using ns::Number;
using ns::Object;
using ns::Ref;
using ns::String;

// Table views and pasteboards reach these methods by selector name, so the strings must keep their
// spelling even if a C++ method is renamed.
NS_REGISTER_CLASS_WITH(TQTableData, Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "numberOfRowsInTableView:", &TQTableData::numberOfRowsInTableView);
  NS_OPERATION(c, "tableView:objectValueForTableColumn:row:",
               &TQTableData::tableViewObjectValueForTableColumnRow);
  NS_OPERATION(c, "tableView:setObjectValue:forTableColumn:row:",
               &TQTableData::tableViewSetObjectValueForTableColumnRow);
  NS_OPERATION(c,
               "tableView:writeRows:toPasteboard:", &TQTableData::tableViewWriteRowsToPasteboard);
  NS_OPERATION(c, "tableView:validateDrop:proposedRow:proposedDropOperation:",
               &TQTableData::tableViewValidateDropProposedRowProposedDropOperation);
  NS_OPERATION(c, "tableView:acceptDrop:row:dropOperation:",
               &TQTableData::tableViewAcceptDropRowDropOperation);
  NS_OPERATION(c, "pasteboard:provideDataForType:", &TQTableData::pasteboardProvideDataForType);
  // Registered for the class as well, because tableViewWriteRowsToPasteboard names the class, not
  // a table, as the pasteboard's owner.
  NS_CLASS_OPERATION(
      c, "pasteboard:provideDataForType:", &TQTableData::classPasteboardProvideDataForType);
})

namespace {

// The bound is exclusive: row 5 of a table with 5 rows reads "row 5 beyond bounds [0 .. 5)".
// Callers that also accept the place after the last row pass rowCount() + 1.
[[noreturn]] void raiseRange(const std::string& what, std::int64_t value, std::int64_t bound) {
  Exception::raise(ns::RangeException, what + " " + std::to_string(value) +
                                           " beyond bounds [0 .. " + std::to_string(bound) + ")");
}

// For text and dictionaries that come from outside. A damaged archive raises
// ArchiverArchiveInconsistency instead, and a caller's broken precondition goes through check().
[[noreturn]] void refuse(const std::string& reason) {
  Exception::raise(ns::InvalidArgumentException, "table data refused: " + reason);
}

// Refuses columns by records that pass the bound, before they are made.
void requireReadable(std::int64_t columns, std::int64_t records) {
  // Divides instead of multiplying, so huge counts can't overflow the test. Were the bound 10,
  // then 3 columns would allow 10 / 3 = 3 records and refuse 4. No columns at all pass, which also
  // keeps the divisor from being zero.
  if (columns > 0 && records > TQTableData::MaxReadFields / columns)
    refuse(std::to_string(columns) + " columns of " + std::to_string(records) +
           " records pass the bound of " + std::to_string(TQTableData::MaxReadFields) + " fields");
}

// Whether every element is a text.
bool holdsTexts(const Object* o) {
  // An empty list passes, so a table without titles or without rows is accepted.
  auto* a = ns::as<Array>(o);
  return a && std::all_of(a->begin(), a->end(),
                          [](const Ref<Object>& e) { return ns::as<String>(e.get()); });
}

Ref<Array> mutableTexts(const std::vector<std::string_view>& parts) {
  auto a = Array::mutableArray(parts.size());
  for (auto p : parts) a->addObject(String::with(p));
  return a;
}

// The pieces between separators; an empty separator never splits. Before a
// "\n" separator a "\r" belongs to it.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  // Splitting "a,b," at "," gives "a", "b" and an empty piece, and an empty text gives one empty
  // piece. The result is therefore never empty, and callers may use its back() and front unasked.
  // The pieces are views into the given text, which must outlive them.
  std::vector<std::string_view> pieces;
  if (sep.empty()) return {text};
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(sep, from);
    if (at == std::string_view::npos) break;
    std::string_view piece = text.substr(from, at - from);
    if (sep == "\n" && piece.ends_with('\r')) piece.remove_suffix(1);
    pieces.push_back(piece);
    from = at + sep.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

// A broken precondition, named by the condition it states.
void check(bool ok, const char* condition) {
  if (!ok) ns::failParameterAssertion(condition);
}

Ref<Object> textObject(std::string_view s) { return String::with(s); }

const ns::Class& tableClass() { return TQTableData::staticClass(); }

Ref<TQTableData> unarchiveTable(const ns::Data& data) {
  // Only plain value classes and the table class may be created from the data. The root is checked
  // again below, since an archive of a mere string would also decode under this list.
  auto allowed = ns::Unarchiver::valueClasses();
  allowed.push_back(&tableClass());
  Ref<Object> o = ns::Unarchiver::unarchiveObjectWithData(data, std::move(allowed));
  auto* table = ns::as<TQTableData>(o.get());
  if (!table) Exception::raise(ns::ArchiverArchiveInconsistency, "the archive holds no table data");
  return Ref<TQTableData>(table);
}

// A column dictionary from outside: titles under "titles", else its keys in
// order; every column a list of texts, all of one length.
Ref<TQTableData> tableFromColumnDictionary(const Object* plist) {
  auto* dict = ns::as<Dictionary>(plist);
  if (!dict) refuse("a column dictionary is not a dictionary");
  Ref<Array> titles;
  // An explicit title list fixes the column order. Without one, the dictionary's own keys become
  // the titles.
  if (Object* given = dict->objectForKey(TQTableDataTitlesKey)) {
    if (!holdsTexts(given)) refuse("the titles of a column dictionary are not texts");
    titles = Ref<Array>(ns::as<Array>(given));
  } else {
    titles = dict->allKeys();
    if (!holdsTexts(titles.get())) refuse("a column dictionary has a key that is not a text");
  }
  // -1 means that no column has been seen yet, so the first one sets the length for the rest. With
  // no column at all it stays -1, which requireReadable lets through.
  std::int64_t length = -1;
  for (const auto& t : *titles) {
    Object* column = dict->objectForKey(t.get());
    if (!column) continue;  // the assertion of addDictionaryOfColumns names it
    if (!holdsTexts(column)) refuse("a column of a column dictionary is not a list of texts");
    const auto n = static_cast<std::int64_t>(ns::as<Array>(column)->count());
    if (length >= 0 && n != length) refuse("the columns of a column dictionary differ in length");
    length = n;
  }
  requireReadable(static_cast<std::int64_t>(titles->count()), length);
  auto table = ns::make<TQTableData>(*titles);
  // Columns are looked up by title, so the entry that holds the title list is not itself taken for
  // a column.
  table->addDictionaryOfColumns(*dict);
  return table;
}

}  // namespace

TQTableData::TQTableData() : TQTableData(*Array::with({})) {}

// The titles are copied, so a list the caller changes later does not alter the table. Text is
// split and written with newlines and tabs until other separators are set.
TQTableData::TQTableData(const Array& titles)
    : titles_(ns::as<Array>(titles.copy().get())),
      fields_(Array::mutableArray()),
      recordSeparator_(String::with("\n")),
      fieldSeparator_(String::with("\t")) {}

Ref<TQTableData> TQTableData::newWithTitlesFromHeadersOfTableView(ns::TableView& view) {
  auto titles = Array::mutableArray();
  for (const auto& column : view.tableColumns()) {
    // Titles are the columns' identifiers, not their visible headers. The data source methods look
    // cells up by the same identifiers, so a column without one could never be found.
    Object* identifier = column->identifier();
    check(identifier != nullptr, "identifier!=nil");
    titles->addObject(identifier);
  }
  return ns::make<TQTableData>(*titles);
}

Ref<TQTableData> TQTableData::tableDataFromTextRecordSeparatorFieldSeparatorSkipUnderline(
    const std::string& text, String* recordSeparator, String* fieldSeparator, bool skipUnderline,
    const ns::Class& cls) {
  // Makes an instance of the class asked for, and falls back to a plain table when that class is
  // no table data.
  Ref<TQTableData> table(ns::as<TQTableData>(cls.instantiate().get()));
  if (!table) table = ns::make<TQTableData>();
  // A provisional single title. The first line of the text replaces it below; a text without any
  // line leaves it standing.
  table->setTitles(*Array::with({String::with("C")}));
  table->setRecordSeparator(recordSeparator);
  table->setFieldSeparator(fieldSeparator);
  table->addFieldsFromTextGetTitlesSkipUnderline(text, true, skipUnderline);
  return table;
}

// Keeps the class, titles and separators. Whether text has titles or an underline is not carried
// over, so tableDataFromPasteBoard passes its own settings when it fills the copy.
Ref<TQTableData> TQTableData::copyWithoutFields() const {
  Ref<TQTableData> table(ns::as<TQTableData>(classObject().instantiate().get()));
  if (!table) table = ns::make<TQTableData>();
  table->setTitles(*titles_);
  table->setRecordSeparator(ns::as<String>(recordSeparator_->copy().get()));
  table->setFieldSeparator(ns::as<String>(fieldSeparator_->copy().get()));
  return table;
}

// The order and types written here are the archive's format. initWithCoder reads the same six
// values in the same order, so a change to one needs the same change in the other.
void TQTableData::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(titles_.get());
  coder.encodeObject(fields_.get());
  coder.encodeObject(recordSeparator_.get());
  coder.encodeObject(fieldSeparator_.get());
  const std::int8_t withTitles = textWithTitles_ ? 1 : 0;
  coder.encodeValue("c", withTitles);
  coder.encodeObject(textWithUnderline_.get());
}

// Everything is decoded into locals and checked before the first member is set, so a refused
// archive leaves the table's members as they were.
Ref<Object> TQTableData::initWithCoder(ns::Coder& coder) {
  Ref<Object> titles = coder.decodeObject();
  Ref<Object> fields = coder.decodeObject();
  Ref<String> rs = coder.decodeObjectOf<String>();
  Ref<String> fs = coder.decodeObjectOf<String>();
  const auto withTitles = coder.decodeValue<std::int8_t>("c");
  Ref<String> underline = coder.decodeObjectOf<String>();
  const auto fail = [](const char* why) {
    Exception::raise(ns::ArchiverArchiveInconsistency, std::string("table data archive: ") + why);
  };
  if (!holdsTexts(titles.get())) fail("titles are not a list of texts");
  if (!holdsTexts(fields.get())) fail("fields are not a list of texts");
  if (!rs || !fs) fail("a separator is missing");
  const auto tcount = ns::as<Array>(titles.get())->count();
  const auto fcount = ns::as<Array>(fields.get())->count();
  // Without titles there may be no fields, and testing that first avoids a remainder by zero.
  // Otherwise 6 fields under 3 titles pass and 7 do not.
  if (tcount == 0 ? fcount != 0 : fcount % tcount != 0) fail("its columns differ in length");
  titles_ = Ref<Array>(ns::as<Array>(titles.get()));
  fields_ = Ref<Array>(ns::as<Array>(fields.get()));
  // Rows are later inserted and removed in place, so a fixed list from the archive is replaced by
  // a mutable copy.
  if (!fields_->isMutable()) fields_ = Ref<Array>(ns::as<Array>(fields_->mutableCopy().get()));
  recordSeparator_ = rs;
  fieldSeparator_ = fs;
  textWithTitles_ = withTitles != 0;
  textWithUnderline_ = underline;
  return Ref<Object>(this);
}

// The fields stay untouched, so a different number of titles cuts the same list into other rows: 6
// fields are two rows under 3 titles and three rows under 2.
void TQTableData::setTitles(const Array& titles) {
  titles_ = Ref<Array>(ns::as<Array>(titles.copy().get()));
}

void TQTableData::setFields(Array* fields) {
  // The list is shared, not copied: the table edits the caller's list in place, hence the demand
  // that it be mutable.
  check(fields != nullptr && fields->isMutable(), "fields!=nil && [fields isMutable]");
  fields_ = fields;
}

// Counts whole rows only: 7 fields under 3 titles are 2 rows. Without titles there are no rows,
// whatever the list holds.
std::int32_t TQTableData::rowCount() const {
  return tc() == 0 ? 0
                   : static_cast<std::int32_t>(static_cast<std::int64_t>(fields_->count()) / tc());
}

// Turns both a null identifier and an unknown one into -1, so callers have a single case to test.
std::int64_t TQTableData::titleIndex(const Object* identifier) const {
  const auto i = identifier ? titles_->indexOfObject(identifier) : ns::NotFound;
  return i == ns::NotFound ? -1 : static_cast<std::int64_t>(i);
}

// Adding rows.

void TQTableData::addFields(const Array& objects) {
  // Each object is stored as its description and a null as an empty text. The texts are gathered
  // first, so the table's own field list may be passed without being walked while it grows.
  std::vector<Ref<Object>> texts;
  texts.reserve(objects.count());
  for (const auto& o : objects) texts.push_back(textObject(o ? o->description() : std::string()));
  fields_->insertObjectsAtIndex(texts, fields_->count());
}

// Takes several rows laid end to end: under 3 titles 0, 3 or 6 fields are fine and 4 fail. A table
// without titles ignores the call, which also avoids a remainder by zero.
void TQTableData::addRecordsFields(const Array& f) {
  if (tc() == 0) return;
  check(static_cast<std::int64_t>(f.count()) % tc() == 0, "([f count]%[titles count]==0)");
  addFields(f);
}

void TQTableData::addRecordFields(const Array& f) {
  if (tc() == 0) return;
  check(static_cast<std::int64_t>(f.count()) == tc(), "[f count]==[titles count]");
  addFields(f);
}

void TQTableData::addRow(const Array& row) {
  if (tc() == 0) return;
  check(static_cast<std::int64_t>(row.count()) == tc(), "[row count]==[titles count]");
  // Unlike addRecordFields, this stores the objects themselves and does not turn them into texts.
  fields_->insertObjectsAtIndex(row.items(), fields_->count());
}

void TQTableData::addRows(const Array& rows) {
  // Rows go in one by one, so those before a row that fails its check are already in the table.
  for (const auto& r : rows) {
    auto* row = ns::as<Array>(r.get());
    check(row != nullptr, "[row isKindOfClass:[NSArray class]]");
    addRow(*row);
  }
}

// Lays a record out in title order. Under the titles A and B, a record with B = 2 and Z = 9
// becomes an empty text and 2: a missing key is filled in and an unknown key is dropped.
std::vector<Ref<Object>> TQTableData::recordFields(const Dictionary& record) const {
  std::vector<Ref<Object>> row;
  row.reserve(titles_->count());
  for (const auto& t : *titles_) {
    Object* v = record.objectForKey(t.get());
    row.push_back(v ? Ref<Object>(v) : textObject(""));
  }
  return row;
}

void TQTableData::addRecord(const Dictionary& record) {
  if (tc() == 0) return;
  fields_->insertObjectsAtIndex(recordFields(record), fields_->count());
}

void TQTableData::addRecords(const Array& records) { insertRecordsAtRow(records, rowCount()); }

// Passing through records matches columns by title, so the other table may order them differently.
// The records are built before the insertion, so a table can also be added to itself.
void TQTableData::addRecordsFromTableData(const TQTableData& other) {
  addRecords(*other.getAllRecords());
}

void TQTableData::insertRecordsAtRow(const Array& records, std::int32_t row) {
  if (tc() == 0) return;
  // The row equal to rowCount() is allowed and means appending, so the reported bound is one
  // higher than for reading.
  if (row < 0 || row > rowCount()) raiseRange("row", row, rowCount() + 1);
  std::vector<Ref<Object>> added;
  added.reserve(records.count() * titles_->count());
  for (const auto& r : records) {
    auto* record = ns::as<Dictionary>(r.get());
    check(record != nullptr, "[record isKindOfClass:[NSDictionary class]]");
    auto fields = recordFields(*record);
    added.insert(added.end(), fields.begin(), fields.end());
  }
  // All records were checked and laid out beforehand, so a wrong element inserts nothing. Going in
  // before row 2 of a table with 3 columns means index 6.
  fields_->insertObjectsAtIndex(added, static_cast<std::size_t>(row * tc()));
}

void TQTableData::insertRecordsFromTableDataAtRow(const TQTableData& other, std::int32_t row) {
  insertRecordsAtRow(*other.getAllRecords(), row);
}

// Turns columns into rows. The columns [1, 2] and [3, 4] are appended as 1, 3, 2, 4, which makes
// the rows 1, 3 and 2, 4.
void TQTableData::addColumns(const Array& cols) {
  if (tc() == 0) return;
  check(static_cast<std::int64_t>(cols.count()) == tc(), "[cols count]==[titles count]");
  std::vector<const Array*> columns;
  std::size_t newRows = 0;
  for (const auto& c : cols) {
    auto* col = ns::as<Array>(c.get());
    check(col != nullptr, "[col isKindOfClass:[NSArray class]]");
    // The first column sets the number of new rows and the others must match it, since the loop
    // below reads every column up to that length.
    if (columns.empty()) newRows = col->count();
    check(col->count() == newRows, "[col count]==newRows");
    columns.push_back(col);
  }
  std::vector<Ref<Object>> added;
  added.reserve(newRows * columns.size());
  for (std::size_t i = 0; i < newRows; ++i)
    for (const Array* col : columns) added.push_back(col->items()[i]);
  fields_->insertObjectsAtIndex(added, fields_->count());
}

// Puts the columns into title order, which addColumns expects. Each title needs its column, while
// keys that are no title are ignored.
void TQTableData::addDictionaryOfColumns(const Dictionary& columns) {
  auto cols = Array::mutableArray(titles_->count());
  for (const auto& t : *titles_) {
    Object* a = columns.objectForKey(t.get());
    check(a != nullptr, "a!=nil");
    cols->addObject(a);
  }
  addColumns(*cols);
}

// Reading rows, columns and cells.

Ref<Array> TQTableData::getRow(std::int32_t row) const {
  if (tc() == 0) return Array::mutableArray();
  // A negative row is refused here, because the check that follows only covers the upper end.
  if (row < 0) raiseRange("row", row, rowCount());
  check((row + 1) * tc() <= static_cast<std::int64_t>(fields_->count()),
        "(row+1)*tc<=[fields count]");
  // Row 1 of a table with 3 columns is made of the fields 3 to 5. They go into a new array, so
  // adding to it or removing from it does not change the table.
  const auto first = fields_->begin() + row * tc();
  return ns::make<Array>(std::vector<Ref<Object>>(first, first + tc()), true);
}

Ref<Array> TQTableData::getAllRows() const {
  auto rows = Array::mutableArray(static_cast<std::size_t>(rowCount()));
  for (std::int32_t r = 0; r < rowCount(); ++r) rows->addObject(getRow(r));
  return rows;
}

// Without titles any row gives an empty record. Where two columns have equal titles they share one
// key, and the later column's value remains.
Ref<Dictionary> TQTableData::getRecord(std::int32_t row) const {
  auto record = Dictionary::mutableDictionary();
  if (tc() == 0) return record;
  if (row < 0 || row >= rowCount()) raiseRange("row", row, rowCount());
  for (std::int64_t c = 0; c < tc(); ++c)
    record->setObjectForKey(fields_->items()[static_cast<std::size_t>(row * tc() + c)].get(),
                            titles_->items()[static_cast<std::size_t>(c)].get());
  return record;
}

Ref<Array> TQTableData::getAllRecords() const {
  auto records = Array::mutableArray(static_cast<std::size_t>(rowCount()));
  for (std::int32_t r = 0; r < rowCount(); ++r) records->addObject(getRecord(r));
  return records;
}

// Starts at the column's index and steps by the row width: column 1 of 3 reads the fields 1, 4, 7
// and so on.
Ref<Array> TQTableData::getColumn(std::int32_t column) const {
  if (column < 0 || column >= tc()) raiseRange("column", column, tc());
  auto out = Array::mutableArray();
  for (auto i = static_cast<std::size_t>(column); i < fields_->count();
       i += static_cast<std::size_t>(tc()))
    out->addObject(fields_->items()[i].get());
  return out;
}

// The counterpart of addDictionaryOfColumns, and the form offered under the column dictionary
// pasteboard type.
Ref<Dictionary> TQTableData::getColumnsDictionary() const {
  auto dict = Dictionary::mutableDictionary();
  for (std::int32_t c = 0; c < colCount(); ++c)
    dict->setObjectForKey(getColumn(c).get(), titles_->items()[static_cast<std::size_t>(c)].get());
  return dict;
}

Ref<Dictionary> TQTableData::dictionaryWithTitlesAndFields() const {
  return Dictionary::with(
      {{textObject(TQTableDataTitlesKey), titles_}, {textObject(TQTableDataFieldsKey), fields_}});
}

Ref<Array> TQTableData::arrayWithDictionaries() const {
  const auto fc = static_cast<std::int64_t>(fields_->count());
  if (tc() == 0) return Array::mutableArray();
  // getAllRecords would quietly pass over an incomplete last row; this check reports it instead.
  // The test for no titles has to come first, as it guards the remainder.
  check(fc % tc() == 0, "fc%tc==0");
  return getAllRecords();
}

// Column 2 of row 4 in a table with 3 columns is 2 + 4 * 3 = 14. Only the identifier is checked,
// and the caller must compare the result with the number of fields. A negative row always gives a
// negative index, since the column is smaller than the row width.
std::int64_t TQTableData::fieldsIndexForColumnIdentifierRow(const Object* identifier,
                                                            std::int32_t row) const {
  const auto c = titleIndex(identifier);
  if (c < 0)
    Exception::raise(ns::InternalInconsistencyException,
                     "Table column identifier " +
                         (identifier ? identifier->description() : std::string("(null)")) +
                         " not known in table data titles " + titles_->description());
  return c + static_cast<std::int64_t>(row) * tc();
}

Ref<Object> TQTableData::objectValueForColumnIdentifierRow(const Object* identifier,
                                                           std::int32_t row) const {
  const auto i = fieldsIndexForColumnIdentifierRow(identifier, row);
  if (i < 0 || i >= static_cast<std::int64_t>(fields_->count()))
    raiseRange("field index", i, static_cast<std::int64_t>(fields_->count()));
  return Ref<Object>(fields_->items()[static_cast<std::size_t>(i)].get());
}

void TQTableData::setObjectValueForColumnIdentifierRow(Object* value, const Object* identifier,
                                                       std::int32_t row) {
  const auto i = fieldsIndexForColumnIdentifierRow(identifier, row);
  const auto n = static_cast<std::int64_t>(fields_->count());
  // A null value or a cell outside the table is ignored without an error, unlike the reading
  // method, which raises. An unknown identifier still raises in the line before.
  if (!value || i < 0 || i > n) return;
  // The index just past the end appends, so a new row can be filled from left to right. Until its
  // last field is there, rowCount() does not count it.
  if (i == n)
    fields_->addObject(value);
  else
    fields_->replaceObjectAtIndexWithObject(static_cast<std::size_t>(i), value);
}

Ref<Array> TQTableData::objectValuesForColumnIdentifierRange(const Object* identifier,
                                                             std::int64_t location,
                                                             std::int64_t length) const {
  const auto c = fieldsIndexForColumnIdentifierRow(identifier, 0);
  auto out = Array::mutableArray();
  if (location < 0 || length <= 0) return out;
  // The range is cut to the table: from row 3 of 5 with length 10 the end is min(5, 3 + 5) = 5,
  // which yields rows 3 and 4. The length is limited before the addition, so a huge length meaning
  // "to the end" does not overflow from a row within the table.
  const std::int64_t end =
      std::min<std::int64_t>(rowCount(), location + std::min<std::int64_t>(length, rowCount()));
  for (std::int64_t r = location; r < end; ++r)
    out->addObject(fields_->items()[static_cast<std::size_t>(r * tc() + c)].get());
  return out;
}

void TQTableData::setObjectValuesForColumnIdentifier(const Array& values,
                                                     const Object* identifier) {
  const auto c = fieldsIndexForColumnIdentifierRow(identifier, 0);
  // The shorter side decides: surplus values are ignored, and rows without a value keep theirs. No
  // rows are added.
  const auto n = std::min<std::int64_t>(rowCount(), static_cast<std::int64_t>(values.count()));
  for (std::int64_t r = 0; r < n; ++r)
    fields_->replaceObjectAtIndexWithObject(static_cast<std::size_t>(r * tc() + c),
                                            values.items()[static_cast<std::size_t>(r)].get());
}

// Sub-tables and removal.

Ref<TQTableData> TQTableData::subTableWithColumnsRows(const Array& columnTitles,
                                                      const Array* rows) const {
  // Each wanted column is turned into its place in this table, so the sub-table may reorder or
  // repeat columns.
  std::vector<std::int64_t> offset;
  for (const auto& t : columnTitles) {
    offset.push_back(titleIndex(t.get()));
    check(offset.back() >= 0, "offset[i]!=NSNotFound");
  }
  std::vector<std::int64_t> picked;
  // A null list means all rows, an empty one means none. Rows are taken in the order given, and an
  // element that is no number becomes -1 and is refused like a bad row.
  if (rows) {
    for (const auto& r : *rows) {
      auto* n = ns::as<Number>(r.get());
      const std::int64_t row = n ? n->longLongValue() : -1;
      if (row < 0 || row >= rowCount()) raiseRange("row", row, rowCount());
      picked.push_back(row);
    }
  } else {
    for (std::int64_t r = 0; r < rowCount(); ++r) picked.push_back(r);
  }
  // The new table gets the constructor's separators, not those of this table.
  auto sub = ns::make<TQTableData>(columnTitles);
  std::vector<Ref<Object>> fields;
  fields.reserve(picked.size() * offset.size());
  // Under the titles A, B, C, asking for C and A of row 1 copies the fields 3 + 2 = 5 and 3 + 0 =
  // 3.
  for (auto r : picked)
    for (auto c : offset)
      fields.push_back(fields_->items()[static_cast<std::size_t>(r * tc() + c)]);
  sub->fields()->insertObjectsAtIndex(fields, 0);
  return sub;
}

Ref<TQTableData> TQTableData::subTableWithSelectionFromTableView(ns::TableView& view) const {
  // With nothing selected, both helpers are asked for everything, so an empty selection gives the
  // full table and not an empty one.
  auto columns = TQTableDataViewController::selectedColumnNamesForTableViewAllIfEmpty(view, true);
  auto rows = TQTableDataViewController::selectedRowNumbersForTableViewAllIfEmpty(view, true);
  return subTableWithColumnsRows(*columns, rows.get());
}

void TQTableData::removeColumnsWithTitles(const Array& titles) {
  auto kept = Array::mutableArray();
  for (const auto& t : *titles_)
    if (!titles.containsObject(t.get())) kept->addObject(t.get());
  // The remaining fields must be picked while titles_ still describes the old layout; the new
  // titles are set only afterwards. Titles that match no column have no effect.
  auto sub = subTableWithColumnsRows(*kept, nullptr);
  titles_ = Ref<Array>(ns::as<Array>(kept->copy().get()));
  fields_ = Ref<Array>(sub->fields());
}

void TQTableData::removeRowsInRange(std::int64_t location, std::int64_t length) {
  // An empty or negative range is ignored, while one that runs past the last row raises below.
  if (tc() == 0 || location < 0 || length <= 0) return;
  // Compared by subtraction so that a very large length can't overflow. With 5 rows, location 3
  // allows length 2 and refuses 3.
  if (location > rowCount() || length > rowCount() - location)
    raiseRange("row", location + length, rowCount() + 1);
  fields_->removeObjectsInRange(static_cast<std::size_t>(location * tc()),
                                static_cast<std::size_t>(length * tc()));
}

void TQTableData::removeRowsSortedAscending(const Array& rows, bool sortedAscending) {
  if (tc() == 0) return;
  std::vector<std::int64_t> numbers;
  for (const auto& r : rows) {
    auto* n = ns::as<Number>(r.get());
    if (!n) Exception::raise(ns::InvalidArgumentException, "a row number was expected");
    const std::int64_t row = n->longLongValue();
    // All row numbers are checked before anything is removed, so one bad number leaves the table
    // whole.
    if (row < 0 || row >= rowCount()) raiseRange("row", row, rowCount());
    numbers.push_back(row);
  }
  // Sorted whatever the flag says: a list that is not ascending must not
  // remove the wrong rows.
  std::sort(numbers.begin(), numbers.end());
  // A row named twice would otherwise list its fields twice.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<std::size_t> indexes;
  indexes.reserve(numbers.size() * static_cast<std::size_t>(tc()));
  // Rows 3, 1, 1 in a table with 2 columns become the indexes 2, 3, 6, 7. They all refer to the
  // list as it is now and go in one call, so no removal shifts the rows still to come.
  for (auto r : numbers)
    for (std::int64_t c = 0; c < tc(); ++c)
      indexes.push_back(static_cast<std::size_t>(r * tc() + c));
  fields_->removeObjectsAtIndexes(indexes);
}

// Text.

void TQTableData::appendFields(std::string& out, const Array* items, const std::string* single,
                               std::int64_t start, std::int64_t end, bool useRS,
                               const std::string& rs, const std::string& fs) const {
  // A table without titles writes as one column.
  const std::int64_t n = std::max<std::int64_t>(tc(), 1);
  const auto count = items ? static_cast<std::int64_t>(items->count()) : 0;
  // A single text is repeated for every field, which is how the underline fills its row. An index
  // outside the list writes nothing, though the separators around it still appear.
  const auto item = [&](std::int64_t i) {
    if (single)
      out += *single;
    else if (i >= 0 && i < count)
      out += items->items()[static_cast<std::size_t>(i)]->description();
  };
  item(start);
  // With one column the first field already completes a record, and the loop starts too late to
  // end it.
  if (useRS && n == 1) out += rs;
  // Fields a, b, c, d in two columns give a, fs, b, rs, c, fs, d, rs: no field separator at the
  // start of a record, and a record separator after each full one, the last included. Columns are
  // counted from start, so start should be the first field of a row.
  for (std::int64_t k = 1; start + k < end; ++k) {
    if (!useRS || k % n != 0) out += fs;
    item(start + k);
    if (useRS && (k + 1) % n == 0) out += rs;
  }
}

void TQTableData::stringAppendFieldsStartEndUseRS(String& s, const Object* items,
                                                  std::int64_t start, std::int64_t end,
                                                  bool useRS) const {
  std::string out;
  // A text as items is written for every field, an array gives its elements, and anything else
  // leaves the fields empty.
  auto* single = ns::as<String>(items);
  const std::string singleText = single ? single->str() : std::string();
  appendFields(out, ns::as<Array>(items), single ? &singleText : nullptr, start, end, useRS,
               recordSeparator_->str(), fieldSeparator_->str());
  s.append(out);
}

std::string TQTableData::tableText() const {
  return tableTextWithTitlesUnderline(textWithTitles_, textWithUnderline_.get());
}

std::string TQTableData::tableTextWithTitlesUnderline(bool withTitles,
                                                      const String* underline) const {
  return tableTextWithTitlesUnderlineRecordSeparatorFieldSeparator(
      withTitles, underline, recordSeparator_.get(), fieldSeparator_.get());
}

std::string TQTableData::tableTextWithTitlesUnderlineRecordSeparatorFieldSeparator(
    bool withTitles, const String* underline, const String* recordSeparator,
    const String* fieldSeparator) const {
  // A null separator counts as an empty one, so the pieces run together.
  const std::string rs = recordSeparator ? recordSeparator->str() : std::string();
  const std::string fs = fieldSeparator ? fieldSeparator->str() : std::string();
  std::string out;
  // Titles and underline are written as ordinary records, one line each. The reader takes them off
  // again by skipping one or two lines.
  if (withTitles) {
    appendFields(out, titles_.get(), nullptr, 0, tc(), true, rs, fs);
    if (underline) appendFields(out, nullptr, &underline->str(), 0, tc(), true, rs, fs);
  }
  appendFields(out, fields_.get(), nullptr, 0, static_cast<std::int64_t>(fields_->count()), true,
               rs, fs);
  return out;
}

void TQTableData::addFieldsFromTextGetTitlesSkipUnderline(const std::string& text, bool getTitles,
                                                          bool skipUnderline) {
  // Without a title line the present titles set the width of a record, and a table without titles
  // reads one field per line.
  std::int64_t n = tc() == 0 ? 1 : tc();
  std::vector<std::string_view> pieces = split(text, recordSeparator_->str());
  // Written text ends with a record separator, which leaves an empty last piece that is no record.
  // An empty text ends up with no pieces at all and adds nothing.
  if (pieces.back().empty()) pieces.pop_back();
  std::size_t first = 0;
  std::vector<std::string_view> titleParts;
  if (getTitles && !pieces.empty()) {
    titleParts = split(pieces[0], fieldSeparator_->str());
    n = static_cast<std::int64_t>(titleParts.size());
    // The underline is skipped by position, right after the title line, whatever it contains.
    first = skipUnderline ? 2 : 1;
  }
  // A title line alone with skipUnderline is one piece with two to skip. The comparison keeps that
  // unsigned subtraction from wrapping around.
  const auto records = static_cast<std::int64_t>(pieces.size() > first ? pieces.size() - first : 0);
  // Checked before anything is made: padding could make far more fields than bytes.
  requireReadable(n, records);
  // Set only once the size has been accepted, so a refused text leaves titles and fields
  // unchanged.
  if (!titleParts.empty())
    titles_ = Ref<Array>(ns::as<Array>(mutableTexts(titleParts)->copy().get()));
  std::vector<Ref<Object>> added;
  added.reserve(static_cast<std::size_t>(n * records));
  for (std::size_t p = first; p < pieces.size(); ++p) {
    const auto parts = split(pieces[p], fieldSeparator_->str());
    // Every line gives exactly n fields, which keeps the rows whole. Under two titles the line "1"
    // becomes "1" and an empty text, and from a line with three fields the third is dropped.
    for (std::int64_t i = 0; i < n; ++i)
      added.push_back(textObject(i < static_cast<std::int64_t>(parts.size())
                                     ? parts[static_cast<std::size_t>(i)]
                                     : std::string_view()));
  }
  fields_->insertObjectsAtIndex(added, fields_->count());
}

// Pasteboards.

std::vector<std::string> TQTableData::pasteboardTypes() {
  // Ordered from the fullest form to plain text; tableDataFromPasteBoard asks in this order and so
  // prefers the archive.
  return {TQTableDataPasteboardType, TQColumnDictionaryPasteboardType, ns::TabularTextPboardType,
          ns::StringPboardType};
}

// Makes a promised type when somebody asks for it. The table is rebuilt from the archive already
// on the pasteboard, so the table that was dragged need not exist any more.
void TQTableData::classPasteboardProvideDataForType(ns::Pasteboard* pb, std::string type) {
  if (!pb) return;
  Ref<ns::Data> data = pb->dataForType(TQTableDataPasteboardType);
  if (data) unarchiveTable(*data)->pasteboardProvideDataForType(pb, type);
}

// Other types are left unanswered. The archive needs no answer here, as
// tableViewWriteRowsToPasteboard stores it at once.
void TQTableData::pasteboardProvideDataForType(ns::Pasteboard* pb, const std::string& type) const {
  if (!pb) return;
  if (type == TQColumnDictionaryPasteboardType)
    pb->setPropertyListForType(*getColumnsDictionary(), type);
  else if (type == ns::TabularTextPboardType || type == ns::StringPboardType)
    pb->setStringForType(tableText(), type);
}

// Null means that nothing usable was there. Content that is there but malformed raises from the
// readers instead.
Ref<TQTableData> TQTableData::tableDataFromPasteBoard(ns::Pasteboard& pb) const {
  const auto type = pb.availableTypeFromArray(pasteboardTypes());
  if (!type) return nullptr;
  if (*type == TQTableDataPasteboardType) {
    Ref<ns::Data> data = pb.dataForType(*type);
    return data ? unarchiveTable(*data) : nullptr;
  }
  if (*type == TQColumnDictionaryPasteboardType) {
    Ref<Object> plist = pb.propertyListForType(*type);
    return plist ? tableFromColumnDictionary(plist.get()) : nullptr;
  }
  Ref<String> text = pb.stringForType(*type);
  if (!text) return nullptr;
  // Plain text says nothing about its layout, so it is read with this table's separators, titles
  // and text settings, the ones tableText writes with.
  auto table = copyWithoutFields();
  table->addFieldsFromTextGetTitlesSkipUnderline(text->str(), textWithTitles_,
                                                 textWithUnderline_ != nullptr);
  return table;
}

bool TQTableData::pasteboardPasteToRow(ns::Pasteboard& pb, std::int32_t row) {
  // A row before the first or past the last pastes at the end.
  if (row < 0 || row > rowCount()) row = rowCount();
  Ref<TQTableData> pasted = tableDataFromPasteBoard(pb);
  if (!pasted) return false;
  // Without titles the table has no columns to receive the rows, so the paste is reported as
  // failed.
  if (tc() == 0) return false;
  // Equal titles in equal order mean the same layout, so the fields can be inserted as they are.
  if (pasted->titles()->isEqual(titles_.get())) {
    // Pasted tables hold whole rows only: readers refuse anything else.
    fields_->insertObjectsAtIndex(pasted->fields()->items(), static_cast<std::size_t>(row * tc()));
  } else {
    // Otherwise rows go in by title: columns missing from the pasted table become empty texts, and
    // its unknown columns are dropped.
    insertRecordsFromTableDataAtRow(*pasted, row);
  }
  return true;
}

void TQTableData::pasteRowsFromPasteboard(ns::Pasteboard& pb) {
  Ref<TQTableData> pasted = tableDataFromPasteBoard(pb);
  // Nothing readable on the pasteboard only sounds a beep, and the table stays as it is.
  if (!pasted) return ns::beep();
  addRecordsFromTableData(*pasted);
}

// The table view's data source.

Ref<Object> TQTableData::tableViewObjectValueForTableColumnRow(ns::TableView*,
                                                               ns::TableColumn* column,
                                                               std::int32_t row) const {
  // A missing column is passed on as a null identifier, which the lookup reports as unknown by
  // raising.
  return objectValueForColumnIdentifierRow(column ? column->identifier() : nullptr, row);
}

void TQTableData::tableViewSetObjectValueForTableColumnRow(ns::TableView*, Object* value,
                                                           ns::TableColumn* column,
                                                           std::int32_t row) {
  setObjectValueForColumnIdentifierRow(value, column ? column->identifier() : nullptr, row);
}

bool TQTableData::tableViewWriteRowsToPasteboard(ns::TableView* view, Array* rows,
                                                 ns::Pasteboard* pb) const {
  if (!view || !pb) return false;
  auto columns = TQTableDataViewController::selectedColumnNamesForTableViewAllIfEmpty(*view, true);
  // Only the selected columns are taken, or all when none is selected. The rows are those the view
  // hands over.
  auto sub = subTableWithColumnsRows(*columns, rows);
  // The types are declared before any data is set, and the class is named as owner. The archive
  // alone is written now; the column dictionary and the texts are made on request by
  // classPasteboardProvideDataForType.
  pb->declareTypesOwnerClass(pasteboardTypes(), &classObject());
  return pb->setDataForType(*ns::Archiver::archivedDataWithRootObject(sub.get()),
                            TQTableDataPasteboardType);
}

std::uint32_t TQTableData::tableViewValidateDropProposedRowProposedDropOperation(
    ns::TableView*, ns::DraggingInfo* info, std::int32_t, std::int32_t) const {
  if (!info) return ns::DragOperationNone;
  // Only the text types are asked for. Rows dragged from a table of this class pass as well,
  // because pasteboardTypes declares the texts next to the archive.
  const auto type = info->draggingPasteboard().availableTypeFromArray(
      {ns::TabularTextPboardType, ns::StringPboardType});
  return type ? ns::DragOperationCopy : ns::DragOperationNone;
}

bool TQTableData::tableViewAcceptDropRowDropOperation(ns::TableView*, ns::DraggingInfo* info,
                                                      std::int32_t row, std::int32_t) {
  // The paste chooses its own type and may take the archive, although the drop was validated by
  // text. A negative row, as for a drop on no row, pastes at the end.
  return info && pasteboardPasteToRow(info->draggingPasteboard(), row);
}
