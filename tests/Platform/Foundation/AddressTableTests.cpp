#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/AddressTable.h"

using ns::AddressTable;

namespace {

// Enough addresses to make the table grow several times.
constexpr std::size_t kAddresses = 5000;

}  // namespace

TEST(AddressTable, NotesAndNumbersAreKeptApartPerAddressThroughGrowth) {
  std::vector<char> cells(kAddresses);
  AddressTable table;
  // Every third address is noted, every other one numbered, so each of the
  // four states occurs all along the table as it grows.
  auto noted = [](std::size_t i) { return i % 3 == 0; };
  auto numbered = [](std::size_t i) { return i % 2 == 0; };
  for (std::size_t i = 0; i < kAddresses; ++i) {
    if (noted(i)) {
      EXPECT_TRUE(table.note(&cells[i]));
    }
    if (numbered(i)) table.setNumber(&cells[i], static_cast<std::int64_t>(i));
  }
  for (std::size_t i = 0; i < kAddresses; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.knows(&cells[i]), noted(i) || numbered(i));
    EXPECT_EQ(table.numberOf(&cells[i]),
              numbered(i) ? static_cast<std::int64_t>(i) : AddressTable::NoNumber);
    // Noting is answered true once per address, numbered or not.
    EXPECT_EQ(table.note(&cells[i]), !noted(i));
    EXPECT_FALSE(table.note(&cells[i]));
  }
}

TEST(AddressTable, AnEmptyTableKnowsNothing) {
  const AddressTable table;
  int cell = 0;
  EXPECT_FALSE(table.knows(&cell));
  EXPECT_EQ(table.numberOf(&cell), AddressTable::NoNumber);
}
