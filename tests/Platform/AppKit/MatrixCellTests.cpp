// Cells' real values: texts read whole in the C locale, slider positions
// within their range, and tags that find a cell.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <cmath>

#include "Platform/AppKit/Matrix.h"

namespace {

TEST(MatrixCells, RealValuesAreWholeNumbersInTheCLocale) {
  ns::Matrix m(2, 1, ns::Matrix::CellKind::TextField);
  ns::Cell& cell = *m.cellAtRowColumn(0, 0);
  cell.setDoubleValue(49.9999);
  EXPECT_EQ(cell.stringValue(), "49.9999");  // a point whatever the locale
  EXPECT_EQ(cell.realValue(), 49.9999);
  for (const char* text : {"1,5", "", "abc", "2x", "--1"}) {
    cell.setStringValue(text);
    EXPECT_FALSE(cell.realValue()) << text;
  }
  cell.setStringValue(" -2.5e1 ");
  EXPECT_EQ(cell.realValue(), -25);
  cell.setStringValue("nan");
  ASSERT_TRUE(cell.realValue());
  EXPECT_TRUE(std::isnan(*cell.realValue()));  // a number; callers hold it to their rules
}

TEST(MatrixCells, SliderCellsTakeTheNearestPositionInTheirRange) {
  ns::Matrix m(1, 3, ns::Matrix::CellKind::Slider);
  for (std::int64_t i = 0; i < 3; ++i) m.cellAtRowColumn(0, i)->setTag(10 + i);
  ns::Cell* cell = m.cellWithTag(11);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell, m.cellAtRowColumn(0, 1));
  auto* slider = qobject_cast<QSlider*>(cell->control());
  ASSERT_NE(slider, nullptr);
  slider->setRange(0, 127);
  cell->setDoubleValue(33.5);
  EXPECT_EQ(cell->realValue(), 34);
  cell->setDoubleValue(500);
  EXPECT_EQ(cell->realValue(), 127);
  cell->setDoubleValue(NAN);  // no position
  EXPECT_EQ(cell->realValue(), 127);
  EXPECT_EQ(m.cellWithTag(3), nullptr);
}

}  // namespace
