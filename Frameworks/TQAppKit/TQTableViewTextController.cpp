/*
 * Runs the panel that shows how a table is written as text under chosen separators, titles and
 * underline. The layout builder creates the widgets and hands them over through connectLayout;
 * until then the methods that read or fill the form return at once. Settings pass from form to
 * table in setValuesToTableData and back in setFieldsFromTableData, and the result is shown by
 * letting the table write itself. Test works on a built-in sample table, while OK and Revert work
 * on the sub-table selected in the connected controller.
 */
#include "Frameworks/TQAppKit/TQTableViewTextController.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;
using ns::String;

NS_REGISTER_CLASS_WITH(TQTableViewTextController, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "okPressed:", &TQTableViewTextController::okPressed);
  NS_OPERATION(c, "revertPressed:", &TQTableViewTextController::revertPressed);
  NS_OPERATION(c, "testPressed:", &TQTableViewTextController::testPressed);
})

namespace {

// A text view for a separator: Tab and Return are typed into it.
QPlainTextEdit* separatorView() {
  auto* v = new QPlainTextEdit;
  v->setTabChangesFocus(false);
  v->setMaximumHeight(48);
  return v;
}

// The weak reference keeps the connection from holding the controller alive. The action is
// resolved once, while connecting, and a click sends it with the controller as both target and
// sender. Using the button as context ends the connection when the button is destroyed.
void connectButton(QPushButton* button, TQTableViewTextController* owner, const char* action) {
  ns::Weak<TQTableViewTextController> target(owner);
  QObject::connect(button, &QPushButton::clicked, button,
                   [target, action = ns::checkedAction(owner, action)] {
                     ns::sendAction(target.get(), action, target.get());
                   });
}

}  // namespace

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQTableViewTextController",
                [](ns::NibLoading& nib) {
                  auto* owner = ns::as<TQTableViewTextController>(nib.owner());
                  // Another kind of owner is refused before any widget is created.
                  if (!owner) return false;
                  auto window = ns::make<ns::Window>(true);
                  window->setTitle("Table Text");
                  TQTableViewTextController::Outlets o;
                  o.recordSeparatorTextView = separatorView();
                  o.fieldSeparatorTextView = separatorView();
                  o.textWithUnderlineTextField = new QLineEdit;
                  o.textWithTitlesSwitch = new QCheckBox("Titles");
                  o.textWithUnderlineSwitch = new QCheckBox("Underline");
                  o.sampleTextView = new QPlainTextEdit;
                  o.sampleTextView->setReadOnly(true);
                  o.sampleTextViewInfoTextField = new QLabel;
                  auto* form = new QFormLayout;
                  form->addRow("Record separator", o.recordSeparatorTextView);
                  form->addRow("Field separator", o.fieldSeparatorTextView);
                  form->addRow(o.textWithTitlesSwitch);
                  form->addRow(o.textWithUnderlineSwitch, o.textWithUnderlineTextField);
                  // Nested layouts need QBoxLayout's addLayout, which plain QLayout lacks. The
                  // cast is unchecked, so the window's layout must be a box layout.
                  auto* layout = static_cast<QBoxLayout*>(window->widget()->layout());
                  layout->addLayout(form);
                  layout->addWidget(o.sampleTextViewInfoTextField);
                  layout->addWidget(o.sampleTextView);
                  auto* buttons = new QHBoxLayout;
                  for (auto [title, action] :
                       {std::pair{"Revert", "revertPressed:"}, std::pair{"Test", "testPressed:"},
                        std::pair{"OK", "okPressed:"}}) {
                    auto* b = new QPushButton(title);
                    connectButton(b, owner, action);
                    buttons->addWidget(b);
                  }
                  layout->addLayout(buttons);
                  // The window is not added to the nib's top-level objects; the owner receives it
                  // here, together with the finished outlets.
                  owner->connectLayout(window.get(), o);
                  return true;
                })

TQTableViewTextController::TQTableViewTextController()
    : sample_(ns::make<TQTableData>(
          *ns::Array::with({String::with("A"), String::with("B"), String::with("C")}))) {
  // Fills five rows of three columns in row order, each text naming its own row and column from 1.
  // "4,2" lands at index (4 - 1) * 3 + (2 - 1) = 10.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 3; ++c)
      sample_->fields()->addObject(String::with(std::to_string(r) + "," + std::to_string(c)));
}

TQTableViewTextController::~TQTableViewTextController() = default;

void TQTableViewTextController::setTableDataViewController(TQTableDataViewController* c) {
  controller_ = c;
}

void TQTableViewTextController::connectLayout(ns::Window* window, const Outlets& outlets) {
  window_ = window;
  outlets_ = outlets;
}

// An empty separator view leaves the table's separator as it was, whereas titles and underline are
// always overwritten. Separators are taken exactly as typed, so a Tab becomes "\t". With the
// underline switch off the table gets null, whatever the text field holds.
void TQTableViewTextController::setValuesToTableData(TQTableData& table) const {
  // connectLayout sets all outlets together, so testing one stands for the rest.
  if (!outlets_.recordSeparatorTextView) return;
  const auto rs = outlets_.recordSeparatorTextView->toPlainText().toStdString();
  const auto fs = outlets_.fieldSeparatorTextView->toPlainText().toStdString();
  if (!rs.empty()) table.setRecordSeparator(String::with(rs));
  if (!fs.empty()) table.setFieldSeparator(String::with(fs));
  table.setTextWithUnderline(
      outlets_.textWithUnderlineSwitch->isChecked()
          ? String::with(outlets_.textWithUnderlineTextField->text().toStdString()).get()
          : nullptr);
  table.setTextWithTitles(outlets_.textWithTitlesSwitch->isChecked());
}

// The reverse of setValuesToTableData: a null underline clears both the text field and its switch.
void TQTableViewTextController::setFieldsFromTableData(const TQTableData& table) {
  if (!outlets_.recordSeparatorTextView) return;
  outlets_.recordSeparatorTextView->setPlainText(
      QString::fromStdString(table.recordSeparator()->str()));
  outlets_.fieldSeparatorTextView->setPlainText(
      QString::fromStdString(table.fieldSeparator()->str()));
  outlets_.textWithTitlesSwitch->setChecked(table.textWithTitles());
  const String* underline = table.textWithUnderline();
  outlets_.textWithUnderlineTextField->setText(underline ? QString::fromStdString(underline->str())
                                                         : QString());
  outlets_.textWithUnderlineSwitch->setChecked(underline != nullptr);
}

void TQTableViewTextController::updateSampleTextViewFromTableData(const TQTableData& table) {
  if (!outlets_.sampleTextView) return;
  // The sample is recognised by identity, not by content, so any other table gets the second
  // caption.
  outlets_.sampleTextViewInfoTextField->setText(&table == sample_.get()
                                                    ? "Pasting to Text will look like this:"
                                                    : "Text representation of the table:");
  outlets_.sampleTextView->setPlainText(QString::fromStdString(table.tableText()));
  outlets_.sampleTextView->repaint();
}

// Applies the form's settings to the selected sub-table and shows its text. Without a controller
// or sub-table the panel stays unchanged.
void TQTableViewTextController::okPressed(ns::Object*) {
  Ref<TQTableData> sub = controller_ ? controller_->selectedSubTable() : nullptr;
  if (!sub) return;
  setValuesToTableData(*sub);
  updateSampleTextViewFromTableData(*sub);
}

void TQTableViewTextController::revertPressed(ns::Object*) {
  Ref<TQTableData> sub = controller_ ? controller_->selectedSubTable() : nullptr;
  if (!sub) return;
  // The form is refilled from the sub-table before its text is shown, so settings typed but not
  // applied are dropped.
  setFieldsFromTableData(*sub);
  updateSampleTextViewFromTableData(*sub);
}

// Needs no controller or selection, which lets the panel show a result as soon as it opens.
void TQTableViewTextController::testPressed(ns::Object*) {
  setValuesToTableData(*sample_);
  updateSampleTextViewFromTableData(*sample_);
}
