/*
 * Titles the window in two steps: updateTitle fetches the document's name, and the overridable
 * windowTitleForDocumentDisplayName words it, so a subclass changes the wording alone.
 */
#include "Frameworks/TQAppKit/TQSubDocumentWindowController.h"

#include "Frameworks/TQAppKit/TQSubDocumentNode.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TQSubDocumentWindowController, ns::WindowController, 0, [](ns::Class& c) {
  NS_OPERATION(c, "updateTitle", &TQSubDocumentWindowController::updateTitle);
})

void TQSubDocumentWindowController::updateTitle() {
  ns::Document* doc = document();
  // Without a document the name stays empty, which the wording step reads as "no document".
  const std::string name =
      doc ? TQSubDocumentNode::nsDocumentClassDisplayNameForDocument(*doc) : "";
  if (ns::Window* w = window()) w->setTitle(windowTitleForDocumentDisplayName(name));
}

std::string TQSubDocumentWindowController::windowTitleForDocumentDisplayName(
    const std::string& name) {
  if (name.empty()) return className() + " (no document)";
  return className() + " " + name;
}
