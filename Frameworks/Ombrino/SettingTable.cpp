/*
 * Makes the controls for a list of setting rows and moves their values to and from a preferences
 * object, a model and the flat number lists of settings-set files. Rows and controls run in
 * parallel, so one index serves both, and a row has no control until its panel is laid out. Single
 * values travel as doubles and are narrowed by the row's kind of control. The three settings-set
 * methods depend on walking the rows in the same order.
 */
#include "Frameworks/Ombrino/SettingTable.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"

namespace {

using Control = SettingControl;

bool isMatrix(Control c) { return c == Control::FieldMatrix || c == Control::SwitchMatrix; }
bool isSwitch(Control c) { return c == Control::Switch || c == Control::SwitchMatrix; }

double numberIn(const ns::Cell& cell) { return ns::strtodC(cell.stringValue().c_str(), nullptr); }

// Fifteen significant digits show 0.1 as "0.1" and not as 0.10000000000000001. A value that needs
// more digits comes back rounded when the cell is read.
void showNumber(ns::Cell& cell, double v) { cell.setStringValue(ns::format("%.15g", v)); }

// A cell's value as the row's control holds it.
double cellValue(Control control, const ns::Cell& cell) {
  if (isSwitch(control)) return cell.state() != 0 ? 1 : 0;
  // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
  if (control == Control::IntegerField) return static_cast<int>(numberIn(cell));
  return numberIn(cell);
}

// The counterpart of cellValue, with the same narrowing: 2.9 in an integer field is shown as 2,
// and any nonzero value turns a switch on.
void showCellValue(Control control, ns::Cell& cell, double v) {
  if (isSwitch(control))
    cell.setState(v != 0 ? 1 : 0);
  else
    showNumber(cell, control == Control::IntegerField ? static_cast<int>(v) : v);
}

// Every cell (i, j) with i below rows and j below columns that the matrix
// has: a count the matrix lacks is never reached.
template <class Visit>
void forEachCell(ns::Matrix& matrix, std::int64_t rows, std::int64_t columns, Visit visit) {
  // If the model answers 12 rows and the matrix has 10, ten are visited. In the opposite case the
  // surplus cells keep what they show.
  const auto r = std::min(rows, matrix.numberOfRows());
  const auto c = std::min(columns, matrix.numberOfColumns());
  // Row by row, left to right. setValues and showSetValues both rely on this order to match
  // numbers with cells.
  for (std::int64_t i = 0; i < r; ++i)
    for (std::int64_t j = 0; j < c; ++j)
      if (ns::Cell* cell = matrix.cellAtRowColumn(i, j))
        visit(*cell, static_cast<int>(i), static_cast<int>(j));
}

template <class Visit>
void forEachCell(ns::Matrix& matrix, Visit visit) {
  forEachCell(matrix, matrix.numberOfRows(), matrix.numberOfColumns(), visit);
}

void selectTag(ns::PopUpButton& popUp, std::int64_t tag) {
  const ns::Menu& menu = *popUp.menu();
  const std::uint64_t i = menu.indexOfItem(menu.itemWithTag(tag));
  // A tag that no item carries leaves both the selection and the title as they are.
  if (i == ns::NotFound) return;
  popUp.selectItemAtIndex(i);
  popUp.setTitle(popUp.itemAtIndex(i)->title());
}

// numbered(3) gives "0", "1", "2"; zero gives an empty array.
ns::Ref<ns::Array> numbered(int n) {
  auto titles = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) titles->addObject(ns::String::with(std::to_string(i)));
  return titles;
}

ns::Ref<ns::Array> titleTexts(const SettingTitles& titles) {
  if (titles.names.empty()) return numbered(titles.count);
  auto a = ns::Array::mutableArray();
  for (const char* name : titles.names) a->addObject(ns::String::with(name));
  return a;
}

// Null for a matrix that does not sit in a titled scroll view; sizeMatrices passes over such a
// matrix.
TQTitledScrollView* titledView(ns::Matrix& matrix) {
  return ns::as<TQTitledScrollView>(ns::ScrollView::enclosingScrollView(matrix));
}

// A titled matrix laid out in the form under its label.
ns::Ref<ns::Matrix> titledMatrix(const SettingRow& row, QFormLayout& form, ns::NibLoading& nib) {
  return addTitledMatrixRow(
      form, row.label, nib, *titleTexts(row.rowTitles), *titleTexts(row.columnTitles),
      isSwitch(row.control) ? ns::Matrix::CellKind::CheckBox : ns::Matrix::CellKind::TextField);
}

// The target matters only to pop-ups. The enabled flag is applied to fields and single switches,
// not to matrices or pop-ups.
ns::Ref<ns::Object> makeControl(const SettingRow& row, QFormLayout& form, ns::NibLoading& nib,
                                ns::Object* target) {
  switch (row.control) {
    case Control::Field:
    case Control::IntegerField: {
      auto cell = ns::make<ns::Cell>(new QLineEdit);
      form.addRow(row.label, cell->control());
      cell->control()->setEnabled(row.enabled);
      return cell;
    }
    case Control::Switch: {
      auto cell = ns::make<ns::Cell>(new QCheckBox(row.label));
      // The check box carries its own label, so the form row gets none.
      form.addRow(cell->control());
      cell->control()->setEnabled(row.enabled);
      return cell;
    }
    case Control::FieldMatrix:
    case Control::SwitchMatrix:
      return titledMatrix(row, form, nib);
    case Control::PopUp: {
      auto button = ns::make<ns::PopUpButton>();
      for (const SettingChoice& c : row.choices) button->addItem(c.title, "", c.tag);
      // Starts with a selection, because valueOf treats a pop-up without a selected item as a
      // failed assertion.
      button->selectItemAtIndex(0);
      button->setTarget(target);
      if (row.action) ns::bindAction(*button, target, row.action);
      form.addRow(row.label, button->widget());
      return button;
    }
  }
  return nullptr;
}

}  // namespace

SettingTable::SettingTable(std::span<const SettingRow> rows)
    : rows_(rows), controls_(rows.size()) {}

// Controls appear in the form in row order. Laying out the same panel again replaces the stored
// controls, and the loops below then work on the new ones.
void SettingTable::layOut(int panel, QFormLayout& form, ns::NibLoading& nib, ns::Object* target) {
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (rows_[k].panel == panel) controls_[k] = makeControl(rows_[k], form, nib, target);
}

// Such a control can be found by name and is listed in outlets, but it belongs to no row, so
// collecting, displaying and the model loops never touch it.
void SettingTable::addOutlet(const char* name, ns::Object* control) {
  extras_.push_back({name, ns::Ref<ns::Object>(control)});
}

// The names are compared as text, and the first row wins if two share an outlet.
std::optional<std::size_t> SettingTable::rowOf(std::string_view outlet) const {
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (rows_[k].outlet == outlet) return k;
  return std::nullopt;
}

ns::Object* SettingTable::control(std::string_view outlet) const {
  // A row's name is settled here even when its control is not laid out: the answer is then null
  // and the extras are not searched.
  if (const auto k = rowOf(outlet)) return controls_[*k].get();
  for (const Outlet& o : extras_)
    if (o.name == outlet) return o.control.get();
  return nullptr;
}

// An unknown outlet, or one not yet laid out, is a failed assertion here, whereas showValue
// ignores it.
double SettingTable::value(std::string_view outlet) const {
  const auto k = rowOf(outlet);
  if (!k || !controls_[*k]) ns::failParameterAssertion((std::string(outlet) + " != nil").c_str());
  return valueOf(rows_[*k], *controls_[*k]);
}

void SettingTable::showValue(std::string_view outlet, double value) const {
  if (const auto k = rowOf(outlet); k && controls_[*k]) show(rows_[*k], *controls_[*k], value);
}

ns::Ref<ns::Dictionary> SettingTable::outlets() const {
  auto table = ns::Dictionary::mutableDictionary();
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (controls_[k]) table->setObjectForKey(controls_[k].get(), rows_[k].outlet);
  for (const Outlet& o : extras_)
    if (o.control) table->setObjectForKey(o.control.get(), o.name);
  return table;
}

double SettingTable::valueOf(const SettingRow& row, ns::Object& control) const {
  if (auto* popUp = ns::as<ns::PopUpButton>(&control)) {
    if (!popUp->selectedItem())
      ns::failParameterAssertion((std::string(row.outlet) + " != nil").c_str());
    // The value is the item's tag and not its position, so items can be reordered without changing
    // what is stored.
    return static_cast<double>(popUp->selectedItem()->tag());
  }
  // This cast is unchecked, so a matrix must not get here. The loops below handle matrices in a
  // branch of their own first.
  return cellValue(row.control, static_cast<ns::Cell&>(control));
}

void SettingTable::show(const SettingRow& row, ns::Object& control, double value) const {
  if (auto* popUp = ns::as<ns::PopUpButton>(&control))
    selectTag(*popUp, static_cast<std::int64_t>(value));
  else
    showCellValue(row.control, static_cast<ns::Cell&>(control), value);
}

// Rows without a key or a control are skipped, and their parameters stay as they were. A whole
// matrix becomes one text under its key.
void SettingTable::collect(Preferences& prefs) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    ns::Object* control = controls_[k].get();
    if (!row.key || !control) continue;
    if (isMatrix(row.control))
      prefs.setParameterToMatrix(row.key, control);
    else if (row.control == Control::Field)
      prefs.setParameterToDoubleValue(row.key, valueOf(row, *control));
    else if (row.control == Control::Switch)
      prefs.setParameterToBoolValue(row.key, valueOf(row, *control) != 0);
    else
      prefs.setParameterToIntValue(row.key, static_cast<int>(valueOf(row, *control)));
  }
}

void SettingTable::display(const Preferences& prefs) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    ns::Object* control = controls_[k].get();
    // A key the table lacks leaves its control as it is.
    if (!row.key || !control || !prefs.stringValueOfParameter(row.key)) continue;
    if (isMatrix(row.control))
      prefs.getParameterForMatrix(row.key, control);
    else if (row.control == Control::Field)
      show(row, *control, prefs.doubleValueOfParameter(row.key));
    else if (row.control == Control::Switch)
      show(row, *control, prefs.boolValueOfParameter(row.key) ? 1 : 0);
    else
      show(row, *control, prefs.intValueOfParameter(row.key));
  }
}

// Copies the model into the controls. Rows the model does not hold keep what they show.
void SettingTable::take(const ns::Object& model) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    ns::Object* control = controls_[k].get();
    if (!row.model.get || !control) continue;
    // A matrix row needs a model made by setting::cells: setting::value leaves the row and column
    // functions null, and they are called here without a test.
    if (auto* m = ns::as<ns::Matrix>(control))
      forEachCell(*m, row.model.rows(model), row.model.columns(model),
                  [&](ns::Cell& cell, int i, int j) {
                    showCellValue(row.control, cell, row.model.get(model, i, j));
                  });
    else
      show(row, *control, row.model.get(model, 0, 0));
  }
}

// Writes the controls into the model, the opposite of take. With part 2 only the rows of part 2
// are written; without a part, all rows that have a setter and a control.
void SettingTable::reset(ns::Object& model, std::optional<int> part) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    ns::Object* control = controls_[k].get();
    if (!row.model.set || !control || (part && row.part != *part)) continue;
    // The model is asked for the extents when the matrix has its turn, so a count set by an
    // earlier row already applies.
    if (auto* m = ns::as<ns::Matrix>(control))
      forEachCell(*m, row.model.rows(model), row.model.columns(model),
                  [&](ns::Cell& cell, int i, int j) {
                    row.model.set(model, cellValue(row.control, cell), i, j);
                  });
    else
      row.model.set(model, valueOf(row, *control), 0, 0);
  }
}

// Compares each matrix with the model's extents. It belongs before take when the model has grown,
// since take fills only cells the matrix already has.
void SettingTable::sizeMatrices(const ns::Object& model) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    auto* m = ns::as<ns::Matrix>(controls_[k].get());
    TQTitledScrollView* view = m ? titledView(*m) : nullptr;
    // Only the row function is tested; setting::cells always supplies it together with the column
    // function.
    if (!view || !row.model.rows) continue;
    const int rows = row.model.rows(model), columns = row.model.columns(model);
    // Titles are replaced only when the count differs. If the model has 4 rows and the matrix 3,
    // the new titles are "0" to "3", even where the row gave names.
    if (m->numberOfRows() != rows) view->setVerticalTitles(numbered(rows).get());
    if (m->numberOfColumns() != columns) view->setHorizontalTitles(numbered(columns).get());
  }
}

// One letter per value, in row order. A real field, a switch and a 2 by 3 matrix of reals give
// "didddddd".
std::string SettingTable::setTypes(std::string_view file) const {
  std::string types;
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    if (!row.setFile || row.setFile != file) continue;
    const char type =
        row.control == Control::Field || row.control == Control::FieldMatrix ? 'd' : 'i';
    if (auto* m = ns::as<ns::Matrix>(controls_[k].get()))
      types.append(static_cast<std::size_t>(m->numberOfRows() * m->numberOfColumns()), type);
    else if (!isMatrix(row.control))
      types += type;
  }
  return types;
}

std::vector<double> SettingTable::setValues(std::string_view file) const {
  std::vector<double> values;
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    // The file type is compared as text, not by pointer. The same test in setTypes and
    // showSetValues keeps the three in step.
    if (!row.setFile || row.setFile != file) continue;
    ns::Object* control = controls_[k].get();
    if (auto* m = ns::as<ns::Matrix>(control))
      forEachCell(
          *m, [&](ns::Cell& cell, int, int) { values.push_back(cellValue(row.control, cell)); });
    else if (!isMatrix(row.control))
      // A control the layout left out still takes its place in the file.
      values.push_back(control ? valueOf(row, *control) : 0);
  }
  return values;
}

// Reads the list back in the order setValues wrote it. When the list is too short, the remaining
// controls keep their values.
void SettingTable::showSetValues(std::string_view file, std::span<const double> values) const {
  std::size_t next = 0;
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const SettingRow& row = rows_[k];
    if (!row.setFile || row.setFile != file) continue;
    ns::Object* control = controls_[k].get();
    if (auto* m = ns::as<ns::Matrix>(control)) {
      forEachCell(*m, [&](ns::Cell& cell, int, int) {
        if (next < values.size()) showCellValue(row.control, cell, values[next++]);
      });
    } else if (!isMatrix(row.control)) {
      if (control && next < values.size()) show(row, *control, values[next]);
      // Advances even without a control, matching the 0 that setValues writes there. With {0, 2.5}
      // and the first of two fields not laid out, the second still gets 2.5.
      ++next;
    }
  }
}
