// Pasting outside bytes into a table. The first byte picks what the bytes
// are: an archived table, a column dictionary (XML or old-style), or text,
// whose bits choose the receiver's title line, underline and separators. The
// second byte is the row pasted at. Whatever is accepted leaves the
// three-column table whole, and its text form and records read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Exception.h"
#include "fuzz/NoLeakDetection.h"

namespace {

const char* const recordSeparators[] = {"\n", ";", "", "\r\n"};
const char* const fieldSeparators[] = {"\t", ",", "", "::"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Padding makes up to columns times records fields: keep inputs small
  // enough that the bound is not the only limit met.
  if (size < 2 || size > 1026) return 0;
  const std::uint8_t form = bytes[0];
  const auto row = static_cast<std::int8_t>(bytes[1]);
  const std::string payload(reinterpret_cast<const char*>(bytes + 2), size - 2);

  auto table = ns::make<TQTableData>(
      *ns::Array::with({ns::String::with("A"), ns::String::with("B"), ns::String::with("C")}));
  for (const char* f : {"a0", "b0", "c0", "a1", "b1", "c1"})
    table->fields()->addObject(ns::String::with(f));

  std::string type;
  switch (form % 3) {
    case 0:
      type = TQTableDataPasteboardType;
      break;
    case 1:
      type = TQColumnDictionaryPasteboardType;
      break;
    default:
      type = (form & 0x02) ? ns::StringPboardType : ns::TabularTextPboardType;
      table->setTextWithTitles(form & 0x04);
      if (form & 0x08) table->setTextWithUnderline(ns::String::with("-"));
      table->setRecordSeparator(ns::String::with(recordSeparators[(form >> 4) & 3]));
      table->setFieldSeparator(ns::String::with(fieldSeparators[(form >> 6) & 3]));
  }
  auto pb = ns::Pasteboard::withUniqueName();
  pb->declareTypesOwner({type}, nullptr);
  pb->setDataForType(*ns::Data::with(payload), type);
  try {
    table->pasteboardPasteToRow(*pb, row);
  } catch (const ns::Exception&) {
    if (table->fields()->count() != 6) std::abort();  // refused, so unchanged
    return 0;
  }
  if (table->fields()->count() % 3 != 0) std::abort();
  (void)table->tableText();
  (void)table->getAllRecords();
  return 0;
}
