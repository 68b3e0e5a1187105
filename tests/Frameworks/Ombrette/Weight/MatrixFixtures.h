#pragma once
// Small matrices for the matrix, operator and event tests.

#include <initializer_list>
#include <vector>

#include "Frameworks/Ombrette/Matrix/MathMatrix.h"

// A numeric matrix from its rows.
inline ns::Ref<MathMatrix> numeric(std::initializer_list<std::initializer_list<double>> rows) {
  auto m = ns::make<MathMatrix>();
  const auto r = static_cast<std::int32_t>(rows.size());
  const auto c = static_cast<std::int32_t>(rows.begin()->size());
  m->initRowsColsAndValueWithCoefficients(r, c, 0.0, true);
  std::int32_t i = 1;
  for (const auto& row : rows) {
    std::int32_t j = 1;
    for (double v : row) m->setDoubleValueAt(v, i, j++);
    ++i;
  }
  return m;
}

inline ns::Ref<MathMatrix> scalar(double v) {
  auto m = ns::make<MathMatrix>();
  m->setDoubleValue(v);
  return m;
}

// The values of a matrix as seen, row by row.
inline std::vector<std::vector<double>> values(const MathMatrix& m) {
  std::vector<std::vector<double>> out(m.rows());
  for (std::uint32_t i = 1; i <= m.rows(); ++i)
    for (std::uint32_t j = 1; j <= m.columns(); ++j)
      out[i - 1].push_back(
          m.doubleValueAt(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)));
  return out;
}

using Rows = std::vector<std::vector<double>>;
