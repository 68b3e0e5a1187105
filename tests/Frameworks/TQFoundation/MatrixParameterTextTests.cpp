#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/MatrixParameterText.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/String.h"

TEST(MatrixParameterText, CellMatricesAsTexts) {
  auto boxes = ns::make<ns::Matrix>(1, 2, ns::Matrix::CellKind::CheckBox);
  boxes->cellAtRowColumn(0, 1)->setState(1);
  EXPECT_EQ(matrixParameterText(boxes.get()), "{FALSE, TRUE, }");
  setMatrixFromParameterText(boxes.get(), "{TRUE, FALSE, }");
  EXPECT_EQ(boxes->cellAtRowColumn(0, 0)->state(), 1);
  EXPECT_EQ(boxes->cellAtRowColumn(0, 1)->state(), 0);

  auto texts = ns::make<ns::Matrix>(2, 1, ns::Matrix::CellKind::TextField);
  texts->cellAtRowColumn(0, 0)->setStringValue("a");
  texts->cellAtRowColumn(1, 0)->setStringValue("1.5");
  EXPECT_EQ(matrixParameterText(texts.get()), "{a, 1.5, }");
  // A missing entry reads as the empty text.
  setMatrixFromParameterText(texts.get(), "{x, }");
  EXPECT_EQ(texts->cellAtRowColumn(0, 0)->stringValue(), "x");
  EXPECT_EQ(texts->cellAtRowColumn(1, 0)->stringValue(), "");

  EXPECT_EQ(matrixParameterText(ns::String::with("no matrix").get()), std::nullopt);
}
