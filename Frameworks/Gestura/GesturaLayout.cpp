/*
 * Builds the titled cell matrices and push buttons that dialogs and inspectors put into Qt forms,
 * and turns cell texts into numbers and back. dimensionMatrix builds on titledMatrix, which sizes
 * the cells and numbers them, and then writes its own tags over them. sendEdits and actionButton
 * ask ns::checkAction first and bind nothing when it refuses the target. The functions keep no
 * state between calls.
 */
#include "Frameworks/Gestura/GesturaLayout.h"

#include <QLineEdit>
#include <QStyle>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/String.h"

namespace gestura_layout {

namespace {

// Cells as wide as the longest text a number takes that reads back the same
// (17 digits, a sign and a point, as "-2.0000020000000003"), row titles as
// long as "Translation".
TitledMatrixShape shape() {
  // The line edit is never shown; it lends its font and frame width, so the cells follow the
  // current style. As a widget it needs the QApplication to exist already.
  QLineEdit probe;
  const int frame = 2 * probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &probe);
  const int text = probe.fontMetrics().horizontalAdvance("-2.0000000000000000");
  return {{text + frame + 6, 24}, 96, {1100, 360}};
}

ns::Ref<ns::Array> texts(const QStringList& list) {
  auto a = ns::Array::mutableArray();
  for (const QString& t : list) a->addObject(ns::String::with(t.toStdString()));
  return a;
}

}  // namespace

ns::Ref<ns::Matrix> titledMatrix(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                 const QStringList& rowTitles, const QStringList& columnTitles,
                                 ns::Matrix::CellKind kind) {
  ns::Ref<ns::Matrix> m =
      addTitledMatrixRow(form, label, nib, *texts(rowTitles), *texts(columnTitles), kind, shape());
  const std::int64_t columns = m->numberOfColumns();
  for (std::int64_t r = 0; r < m->numberOfRows(); ++r)
    for (std::int64_t c = 0; c < columns; ++c) m->cellAtRowColumn(r, c)->setTag(r * columns + c);
  return m;
}

ns::Ref<ns::Matrix> dimensionMatrix(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                    const QStringList& rowTitles, ns::Matrix::CellKind kind,
                                    std::int64_t firstTag) {
  ns::Ref<ns::Matrix> m =
      titledMatrix(form, label, nib, rowTitles, {"E", "H", "L", "D", "G", "C"}, kind);
  // Replaces the tags titledMatrix has just set. With firstTag 6, row 1 and column 2 get 6 + 6 + 2
  // = 14.
  for (std::int64_t r = 0; r < m->numberOfRows(); ++r)
    for (std::int64_t c = 0; c < 6; ++c) m->cellAtRowColumn(r, c)->setTag(firstTag + 6 * r + c);
  return m;
}

bool sendEdits(ns::Matrix& m, ns::Object* target, const char* action) {
  if (!target || !ns::checkAction(target, action)) return false;
  m.setTarget(target);
  m.setAction(action);
  return true;
}

QPushButton* actionButton(const char* title, ns::Object* target, const char* action) {
  if (!target || !ns::checkAction(target, action)) return nullptr;
  auto* button = new QPushButton(title);
  // The connection owns the sender cell but refers to the target weakly, so a click after the
  // target has gone does nothing. The action pointer is kept as it is: its text must outlive the
  // button.
  auto sender = ns::make<ns::Cell>(button);
  QObject::connect(button, &QPushButton::clicked, button,
                   [target = ns::Weak<ns::Object>(target), sender, action] {
                     if (target) ns::sendAction(target.get(), action, sender.get());
                   });
  return button;
}

std::string numberText(double x) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back the same, at most 24
  // characters for a double, so the buffer cannot overflow. No terminator is written; r.ptr marks
  // the end.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, r.ptr);
}

std::optional<double> numberFrom(const std::string& text) {
  char* end = nullptr;
  const double x = ns::strtodC(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ') ++end;
  // Trailing spaces have been skipped, so "1.5 " gives 1.5 while "1.5x" gives none.
  if (*end != '\0' || !std::isfinite(x)) return std::nullopt;
  return x;
}

std::optional<double> numberIn(const ns::Cell* cell) {
  if (!cell || cell->isButton()) return std::nullopt;
  return numberFrom(cell->stringValue());
}

bool isOn(const ns::Cell* cell) {
  if (!cell) return false;
  if (cell->isButton()) return cell->state() != 0;
  // Text without a leading integer reads as 0 and counts as off, and so does "0.5". Only the low
  // byte decides, so "256" is off too.
  return static_cast<std::int8_t>(std::strtol(cell->stringValue().c_str(), nullptr, 10)) != 0;
}

}  // namespace gestura_layout
