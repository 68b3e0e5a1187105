/*
 * Binds the document's operations by name and builds its window: makeWindowControllers creates the
 * controller with the nib name, and windowControllerDidLoadNib then shows the windows.
 */
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchDocument.h"

#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(ArcolPatchDocument, ns::Document, 0, [](ns::Class& c) {
  NS_OPERATION(c, "gesamtAnalyse", &ArcolPatchDocument::gesamtAnalyse);
  NS_OPERATION(c, "newGesamtAnalyse", &ArcolPatchDocument::newGesamtAnalyse);
  NS_OPERATION(c, "tonSep", &ArcolPatchDocument::tonSep);
  NS_OPERATION(c, "valSep", &ArcolPatchDocument::valSep);
  NS_OPERATION(c, "makeWindowControllers", &ArcolPatchDocument::makeWindowControllers);
  NS_OPERATION(c, "windowControllerDidLoadNib:", &ArcolPatchDocument::windowControllerDidLoadNib);
})

void ArcolPatchDocument::newGesamtAnalyse() { gesamtAnalyse_ = ns::make<GesamtAnalyse>(); }

// Gives no data for any type, so there is nothing to write.
ns::Ref<ns::Data> ArcolPatchDocument::dataRepresentationOfType(const std::string&) {
  return nullptr;
}

// Reports success without looking at the data; the analysis and separators stay as they were.
bool ArcolPatchDocument::loadDataRepresentationOfType(const ns::Data&, const std::string&) {
  return true;
}

// The local reference ends with this method, so the document has to hold the controller from
// addWindowController on.
void ArcolPatchDocument::makeWindowControllers() {
  auto controller = ns::make<FigurelWindowController>();
  controller->initWithWindowNibName(windowNibName);
  addWindowController(controller.get());
}

void ArcolPatchDocument::windowControllerDidLoadNib(ns::WindowController*) { showWindows(); }
