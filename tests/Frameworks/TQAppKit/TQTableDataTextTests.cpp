/*
 * Checks both directions of the table's text form: writing titles, underline and rows, and
 * splitting text into records and fields. Tables of cases carry the settings and the expected
 * result. The last test covers the size limit on reading, where refused text must leave titles and
 * fields untouched.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using namespace tabletest;
using Strings = std::vector<std::string>;

TEST(TQTableDataText, WritesTitlesUnderlineAndRows) {
  // An empty table with one title still writes a lone separator, while one with three titles
  // writes nothing. An underline without titles is ignored.
  struct Case {
    Strings titles, fields;
    bool withTitles;
    const char* underline;
    std::string text;
  } cases[] = {
      {{"A", "B"}, {"1", "2", "3", "4"}, true, "-----", "A\tB\n-----\t-----\n1\t2\n3\t4\n"},
      {{"A", "B"}, {"1", "2", "3", "4"}, true, nullptr, "A\tB\n1\t2\n3\t4\n"},
      {{"A", "B"}, {"1", "2", "3", "4"}, false, "-----", "1\t2\n3\t4\n"},
      {{"A"}, {}, false, nullptr, "\n"},
      {{"A", "B", "C"}, {}, false, nullptr, ""},
      {{"A"}, {"x", "y"}, true, "=", "A\n=\nx\ny\n"},
      // A last row short of columns closes without a record separator.
      {{"A", "B"}, {"1", "2", "3"}, false, nullptr, "1\t2\n3"},
  };
  for (const auto& c : cases) {
    auto t = table(c.titles, c.fields);
    t->setTextWithTitles(c.withTitles);
    if (c.underline) t->setTextWithUnderline(ns::String::with(c.underline));
    EXPECT_EQ(t->tableText(), c.text) << c.text;
  }
  auto t = table({"A", "B"}, {"1", "2"});
  // These arguments replace the settings for one call; the null underline leaves its line out.
  EXPECT_EQ(t->tableTextWithTitlesUnderlineRecordSeparatorFieldSeparator(
                true, nullptr, ns::String::with(";").get(), ns::String::with(",").get()),
            "A,B;1,2;");
  EXPECT_EQ(t->tableText(), "1\t2\n");  // its own separators stay

  // Without useRS every item joins the next; a single text stands everywhere.
  auto s = ns::String::mutableWith(">");
  // With two titles, the first call joins all three texts by tabs without a break; the second
  // spreads z over positions 0 to 3 as two rows of two; the last has an empty span and appends
  // nothing.
  t->stringAppendFieldsStartEndUseRS(*s, texts({"a", "b", "c"}).get(), 0, 3, false);
  t->stringAppendFieldsStartEndUseRS(*s, ns::String::with("z").get(), 0, 4, true);
  t->stringAppendFieldsStartEndUseRS(*s, texts({}).get(), 0, 0, true);
  EXPECT_EQ(s->str(), ">a\tb\tcz\tz\nz\tz\n");
}

TEST(TQTableDataText, ReadsRecordsIntoColumns) {
  // Each record is fitted to the titles: with A and B, the record 1 gains an empty field and the
  // record 2, 3, 4 loses the 4. A closing separator ends its record and opens no new one, so x and
  // two newlines give x and one empty row. When no titles are read, asking to skip the underline
  // drops no record.
  struct Case {
    Strings titles;
    std::string text, rs, fs;
    bool getTitles, skip;
    Strings wantTitles, wantFields;
  } cases[] = {
      {{"A"}, "\n", "\n", "\t", false, false, {"A"}, {""}},
      {{"A"}, "x\n\n", "\n", "\t", false, false, {"A"}, {"x", ""}},
      {{"A", "B"}, "1\n2\t3\t4\n", "\n", "\t", false, false, {"A", "B"}, {"1", "", "2", "3"}},
      {{"A"}, "P\tQ\n--\n1\t2", "\n", "\t", true, true, {"P", "Q"}, {"1", "2"}},
      {{"A"}, "P\tQ\n1\t2\n", "\n", "\t", true, false, {"P", "Q"}, {"1", "2"}},
      {{"A"}, "x\ny", "\n", "\t", false, true, {"A"}, {"x", "y"}},
      // A "\r" before "\n" belongs to the separator; before any other it stays.
      {{"A", "B"}, "1\t2\r\n3\t4\r\n", "\n", "\t", false, false, {"A", "B"}, {"1", "2", "3", "4"}},
      {{"A"}, "1\r;2", ";", "\t", false, false, {"A"}, {"1\r", "2"}},
      // Empty separators never split.
      {{"A", "B"}, "1\t2\n3", "", "\t", false, false, {"A", "B"}, {"1", "2\n3"}},
      {{"A", "B"}, "1\t2\n3", "\n", "", false, false, {"A", "B"}, {"1\t2", "", "3", ""}},
      {{"A"}, "a;b|c;", "|", ";", false, false, {"A"}, {"a", "c"}},
  };
  for (const auto& c : cases) {
    auto t = table(c.titles);
    t->setRecordSeparator(ns::String::with(c.rs));
    t->setFieldSeparator(ns::String::with(c.fs));
    t->addFieldsFromTextGetTitlesSkipUnderline(c.text, c.getTitles, c.skip);
    EXPECT_EQ(titlesOf(*t), c.wantTitles) << c.text;
    EXPECT_EQ(fieldsOf(*t), c.wantFields) << c.text;
  }
  // Empty text still gives a table with one title, C, and no rows.
  auto empty = TQTableData::tableDataFromTextRecordSeparatorFieldSeparatorSkipUnderline(
      "", ns::String::with("\n"), ns::String::with("\t"), false);
  EXPECT_EQ(titlesOf(*empty), Strings{"C"});
  EXPECT_EQ(empty->rowCount(), 0);
  auto read = TQTableData::tableDataFromTextRecordSeparatorFieldSeparatorSkipUnderline(
      "E,H\n-\n1,2\n", ns::String::with("\n"), ns::String::with(","), true);
  EXPECT_EQ(titlesOf(*read), (Strings{"E", "H"}));
  EXPECT_EQ(fieldsOf(*read), (Strings{"1", "2"}));
}

TEST(TQTableDataText, TextThatWouldPassTheBoundIsRefusedWhole) {
  // A title line of a million tabs would pad every short record to a million fields.
  std::string text(1'000'000, '\t');
  // A million tabs make 1,000,001 titles, and ten short records would fill to 10,000,010 fields.
  for (int i = 0; i < 10; ++i) text += "\nx";
  auto t = table({"A"}, {"kept"});
  EXPECT_THROW(t->addFieldsFromTextGetTitlesSkipUnderline(text, true, false), ns::Exception);
  EXPECT_EQ(titlesOf(*t), Strings{"A"});
  EXPECT_EQ(fieldsOf(*t), Strings{"kept"});
  // A wide table of few records stays within it.
  auto wide = table({"A"});
  // Here 100,001 titles and one record need 100,001 fields, which the limit allows.
  wide->addFieldsFromTextGetTitlesSkipUnderline(std::string(100'000, '\t') + "\nx", true, false);
  EXPECT_EQ(wide->colCount(), 100'001);
  EXPECT_EQ(wide->rowCount(), 1);
}
