// The layout "TQChordProbabilityController": the "Viterbi Settings" window,
// its titled value matrix, the display modes, the onset boxes and buttons,
// wired to the owning controller.
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "Frameworks/OmbrinoAnalysis/TQChordProbabilityController.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

namespace {

using Controller = TQChordProbabilityController;

// The matrix of functions x tonalities with its row and column titles.
QWidget* valueArea(Controller::Outlets& o, ns::NibLoading& nib) {
  // Builds 6 rows by 12 columns, so there are 72 cells; cell (2, 5) shows value 2 * 12 + 5 = 29.
  // The matrix goes straight into the caller's outlets, the same ones later handed to the
  // controller.
  auto* area = new QWidget;
  o.probabilityMatrix =
      addTitledMatrix(*area, nib, 6, 12, ns::Matrix::CellKind::TextField, {.rowTitleWidth = 80});
  return area;
}

// The button starts without a parent. Adding it to a grid that is installed on a widget makes that
// widget its parent, so Qt deletes it together with the window.
QPushButton* button(const char* title, QGridLayout* grid, int row, int column) {
  auto* b = new QPushButton(title);
  grid->addWidget(b, row, column);
  return b;
}

}  // namespace

NS_REGISTER_NIB(
    "OmbrinoAnalysis", ns::NibRegistry::BundleKind::Framework, "TQChordProbabilityController",
    [](ns::NibLoading& nib) {
      // An owner of another class ends the load before any widget is created.
      auto* owner = ns::as<Controller>(nib.owner());
      if (!owner) return false;
      // The empty braces set the raw button and text field pointers to null until each is
      // assigned.
      Controller::Outlets o{};
      o.window = ns::make<ns::Window>(true);
      o.window->setTitle("Viterbi Settings");
      QWidget* w = o.window->widget();
      w->layout()->addWidget(valueArea(o, nib));

      auto* controls = new QWidget;
      auto* grid = new QGridLayout(controls);
      o.definitionsResultsRadioMatrix = ns::make<ns::Matrix>(1, 4, ns::Matrix::CellKind::CheckBox);
      // The group is a child of the matrix widget and so lives exactly as long as the check boxes
      // it governs.
      auto* modes = new QButtonGroup(o.definitionsResultsRadioMatrix->widget());
      // The order must match DisplayMode, because index k becomes both the cell's column and the
      // button's id: "Factors" at 2 is CustomFactors.
      const char* titles[] = {"Levels", "Riemann Values", "Factors", "Delta"};
      for (int k = 0; k < 4; ++k) {
        ns::Cell* cell = o.definitionsResultsRadioMatrix->cellAtRowColumn(0, k);
        cell->setStringValue(titles[k]);
        modes->addButton(static_cast<QAbstractButton*>(cell->control()), k);
      }
      // Check boxes are independent by default; exclusivity makes them behave like radio buttons.
      modes->setExclusive(true);
      // Matches the controller's initial displayMode_, LevelMatrix.
      o.definitionsResultsRadioMatrix->cellAtRowColumn(0, 0)->setState(1);
      grid->addWidget(o.definitionsResultsRadioMatrix->widget(), 0, 0, 1, 4);
      o.allOnsetsComboBox = ns::make<ns::ComboBox>();
      o.restrictedOnsetsComboBox = ns::make<ns::ComboBox>();
      grid->addWidget(new QLabel("Onset"), 1, 0);
      grid->addWidget(o.allOnsetsComboBox->widget(), 1, 1);
      grid->addWidget(new QLabel("Restricted Onset"), 1, 2);
      grid->addWidget(o.restrictedOnsetsComboBox->widget(), 1, 3);
      o.restrictOnsetButton = button("Restrict", grid, 2, 0);
      o.unrestrictOnsetButton = button("Unrestrict", grid, 2, 1);
      o.setAllEntriesToDefaultButton = button("Set All To", grid, 2, 2);
      o.defaultValueTextField = new QLineEdit("1.0");
      grid->addWidget(o.defaultValueTextField, 2, 3);
      o.recalculateButton = button("Recalculate", grid, 3, 3);
      w->layout()->addWidget(controls);

      for (ns::ComboBox* box : {o.allOnsetsComboBox.get(), o.restrictedOnsetsComboBox.get()})
        ns::bindAction(*box, owner, "selectionChanged:");
      // The controller owns the window and the window's connections own these lambdas, so a strong
      // reference here would form a cycle that keeps both alive.
      ns::Weak<Controller> weak(owner);
      ns::Weak<ns::Matrix> radio(o.definitionsResultsRadioMatrix.get());
      // With w as context, the connection ends when the window's widget is destroyed. The signal
      // comes from clicks and not from states set in code.
      QObject::connect(modes, &QButtonGroup::idClicked, w, [weak, radio](int) {
        if (ns::Ref<Controller> c = weak.get())
          ns::runAction([&] { c->selectionChanged(radio.get()); });
      });
      // The inner lambda outlives this function, so it copies weak and action instead of referring
      // to them. The strong reference c keeps the controller alive until the action has returned.
      auto wire = [&](QPushButton* b, void (Controller::*action)(ns::Object*)) {
        QObject::connect(b, &QPushButton::clicked, w, [weak, action] {
          if (ns::Ref<Controller> c = weak.get())
            ns::runAction([&] { (c.get()->*action)(nullptr); });
        });
      };
      wire(o.restrictOnsetButton, &Controller::restrictOnsetPressed);
      wire(o.unrestrictOnsetButton, &Controller::unrestrictOnsetPressed);
      wire(o.setAllEntriesToDefaultButton, &Controller::setAllEntriesToDefaultPressed);
      wire(o.recalculateButton, &Controller::recalculatePressed);
      // Comes last, because the wiring above still reads o, which is moved from here.
      owner->takeOutlets(std::move(o));
      return true;
    })
