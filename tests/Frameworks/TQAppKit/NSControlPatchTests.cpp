// Control cells read their numeric value from their text.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "Frameworks/TQAppKit/NSControlTQAppKitPatchesNSControl.h"

namespace {

TEST(NSControlPatch, NumericValuesComeFromTheText) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5}, {"letters", 0}, {"", 0}, {"-3e2 left over", -300}, {" 7", 7}};
  QLineEdit edit;
  ns::Cell cell(&edit);
  for (const auto& c : cases) {
    cell.setStringValue(c.text);
    EXPECT_DOUBLE_EQ(doubleValue(cell), c.value) << c.text;
    EXPECT_FLOAT_EQ(floatValue(cell), static_cast<float>(c.value)) << c.text;
  }
}

}  // namespace
