/*
 * Ties the plug-in's window to the framework's searches and weights. The constructor makes the
 * document and its window; both search methods run the base search first and then pass the import
 * table's data to the window through makePredList(). In the other direction,
 * exportWeightFromTableData() lets the plug-in object build a weight from the window's result
 * table and then brings the driver up to date. The driver owns the document but holds the window
 * controller weakly, so later uses of the controller check it for null.
 */
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbretteDriver.h"

#include <QLineEdit>

#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/Binding.h"

using Driver = ArcolPatchOmbretteDriver;

NS_REGISTER_CLASS_WITH(ArcolPatchOmbretteDriver, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<ArcolPatchOmbretteDriver>(c);
  NS_OPERATION(c, "makePredList", &Driver::makePredList);
  NS_OPERATION(c, "arcolPatchObject", &Driver::arcolPatchObject);
  NS_OPERATION(c, "exportWeightFromTableData:", &Driver::exportWeightFromTableData);
  NS_OPERATION(c, "closeOmbretteWindows", &Driver::closeOmbretteWindows);
  NS_OPERATION(c, "patchDocument", &Driver::patchDocument);
  NS_OPERATION(c, "windowController", &Driver::windowController);
})

ArcolPatchOmbretteDriver::ArcolPatchOmbretteDriver()
    : arcolPatchDocument(ns::make<ArcolPatchDocument>()) {
  // front() below needs at least one controller in the list, so they are made first.
  arcolPatchDocument->makeWindowControllers();
  auto* controller =
      ns::as<FigurelWindowController>(arcolPatchDocument->windowControllers().front().get());
  arcolWindowController = controller;
  // Loads the document's layout, which shows the window.
  setMyWindow(controller->window());
  // The name field is connected by the layout, so it can be read only after window().
  if (ns::Cell* field = controller->weightNameTextField())
    setWeightName(qobject_cast<QLineEdit*>(field->control()));
  // Until this call the controller's ombretteDriver() is null, also while its layout loads.
  controller->setOmbretteDriver(this);
}

ArcolPatchOmbretteDriver::~ArcolPatchOmbretteDriver() { arcolPatchDocument->close(); }

FigurelWindowController* ArcolPatchOmbretteDriver::windowController() const {
  return arcolWindowController.get();
}

void ArcolPatchOmbretteDriver::doSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  OmbretteDriver::doSearchWithFindPredicateSpecification(specification);
  makePredList();
}

void ArcolPatchOmbretteDriver::initSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  OmbretteDriver::initSearchWithFindPredicateSpecification(specification);
  makePredList();
}

void ArcolPatchOmbretteDriver::makePredList() {
  ns::TableView* imports = importTableView();
  FigurelWindowController* controller = windowController();
  // A data source of another class becomes null here, and importTableData() then just empties the
  // melody table.
  if (imports && controller)
    controller->importTableData(ns::as<TQTableData>(imports->dataSource()));
}

ArcolPatchOmbrette* ArcolPatchOmbretteDriver::arcolPatchObject() const {
  return ns::as<ArcolPatchOmbrette>(ombretteObject());
}

void ArcolPatchOmbretteDriver::exportWeightFromTableData(TQTableData* table) {
  ArcolPatchOmbrette* object = arcolPatchObject();
  if (!object) return;
  object->exportWeightFromTableData(table);
  afterCreatingNewWeight();
  // The document gets the new weight with the next write.
  setDataChanged(true);
}

void ArcolPatchOmbretteDriver::closeOmbretteWindows() {
  // The panels are reached through the weakly held controller, so they are closed before the
  // document.
  if (FigurelWindowController* controller = windowController())
    for (ns::Window* panel : {controller->controls().motifFilterPanel.get(),
                              controller->controls().textResultsPanel.get()})
      if (panel) panel->close();
  OmbretteDriver::closeOmbretteWindows();
  arcolPatchDocument->close();
}
