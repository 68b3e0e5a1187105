#pragma once
// What the performance scores' dialogs and inspectors share: matrices over
// the six dimensions (titled E H L D G C, tags counted row by row), buttons
// whose actions are checked when they are bound, and number texts: the
// shortest text that reads back as the number, and numbers read in the C
// locale that are refused (none) when they are no whole number text or not
// finite.

#include <QPushButton>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Matrix.h"

class QFormLayout;

namespace ns {
class NibLoading;
}

namespace gestura_layout {

// A titled matrix (Frameworks/TQAppKit) shown by the form under the label:
// rows x 6 cells titled E H L D G C, tag firstTag + 6 r + c at row r and
// column c.
ns::Ref<ns::Matrix> dimensionMatrix(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                    const QStringList& rowTitles, ns::Matrix::CellKind kind,
                                    std::int64_t firstTag = 0);
// rows x columns cells, tags counted row by row.
ns::Ref<ns::Matrix> titledMatrix(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                 const QStringList& rowTitles, const QStringList& columnTitles,
                                 ns::Matrix::CellKind kind);
// Every edit of a cell sends the action to the target; false (nothing
// bound) when the target does not answer it.
bool sendEdits(ns::Matrix& m, ns::Object* target, const char* action);
// A button sending the action, with the button's cell as sender; null when
// the target does not answer it.
QPushButton* actionButton(const char* title, ns::Object* target, const char* action);

std::string numberText(double x);
std::optional<double> numberFrom(const std::string& text);
// A text cell's number; none for a button or a text that is no number.
std::optional<double> numberIn(const ns::Cell* cell);
// A switch's state, or a text cell's integer value, as a flag.
bool isOn(const ns::Cell* cell);

}  // namespace gestura_layout
