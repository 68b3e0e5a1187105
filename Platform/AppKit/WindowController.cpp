#include "Platform/AppKit/WindowController.h"

#include "Platform/AppKit/Document.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {

NS_REGISTER_CLASS_WITH(WindowController, Object, 0, [](Class& c) {
  NS_OPERATION(c, "initWithWindowNibName:", &WindowController::initWithWindowNibName);
  NS_OPERATION(c, "document", &WindowController::document);
  NS_OPERATION(c, "window", &WindowController::window);
  NS_OPERATION(c, "setWindow:", &WindowController::setWindow);
  NS_OPERATION(c, "showWindow:", &WindowController::showWindow);
  NS_OPERATION(c, "close", &WindowController::close);
  NS_OPERATION(c, "synchronizeWindowTitleWithDocumentName",
               &WindowController::synchronizeWindowTitleWithDocumentName);
})

WindowController* WindowController::initWithWindowNibName(const std::string& name) {
  nibName_ = name;
  return this;
}

WindowController::~WindowController() {
  if (window_) window_->close();
}

void WindowController::setDocument(Document* document) {
  document_ = document;
  synchronizeWindowTitleWithDocumentName();
}

Window* WindowController::window() {
  if (window_ || loading_ || nibName_.empty()) return window_.get();
  loading_ = true;
  const auto done = scopeExit([this] { loading_ = false; });
  auto table = Dictionary::mutableDictionary();
  table->setObjectForKey(this, "NSOwner");
  bool loaded = false;
  for (auto kind : {NibRegistry::BundleKind::Application, NibRegistry::BundleKind::Framework,
                    NibRegistry::BundleKind::PlugIn})
    for (const std::string& bundle : NibRegistry::bundlesOfKind(kind))
      if (!loaded && NibRegistry::bundleHoldsNib(bundle, nibName_))
        loaded = NibRegistry::loadNibFromBundle(bundle, nibName_, *table);
  if (!loaded) log::error("Window layout " + nibName_ + " could not be loaded");
  if (window_) {
    // The document hears of its window becoming key unless the layout chose.
    if (!window_->delegate()) window_->setDelegate(document());
    windowDidLoad();
    synchronizeWindowTitleWithDocumentName();
  }
  return window_.get();
}

void WindowController::setWindow(Window* window) { window_ = window; }

void WindowController::showWindow(Object*) {
  if (Window* w = window()) w->makeKeyAndOrderFront(this);
}

void WindowController::close() {
  if (Ref<Window> w = std::move(window_)) w->close();
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
  if (!window_) return;
  Document* d = document();
  const std::string title = windowTitleForDocumentDisplayName(d ? d->displayName() : "");
  window_->setTitle(title);
  // Qt shows the edited mark where the title holds its placeholder.
  window_->widget()->setWindowTitle(window_->widget()->windowTitle() + "[*]");
  window_->widget()->setWindowModified(d && d->isDocumentEdited());
}

}  // namespace ns
