/*
 * Keeps a dictionary from menu title to class name and turns a chosen title into a new document
 * under the current one. updateToolsMenu builds a menu from the keys; a picked item comes back to
 * addSubDocument, which looks its title up and passes the class name to addSubDocumentOfClassName.
 * Loading a bundle adds a key, after which the menu has to be rebuilt. The first controller
 * constructed serves as the shared one.
 */
#include "Frameworks/TQAppKit/TQSubDocumentController.h"

#include <filesystem>

#include "Frameworks/TQAppKit/TQActivationSubDocument.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Paths.h"

using ns::Object;
using ns::Ref;
using Self = TQSubDocumentController;

NS_REGISTER_CLASS_WITH(TQSubDocumentController, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "addSubDocument:", &Self::addSubDocument);
  NS_OPERATION(c, "addSubDocumentOfClassName:", &Self::addSubDocumentOfClassName);
  NS_OPERATION(
      c, "loadDocumentBundle:", static_cast<void (Self::*)(Object*)>(&Self::loadDocumentBundle));
  NS_OPERATION(c, "applicationDidFinishLaunching:", &Self::applicationDidFinishLaunching);
  NS_OPERATION(c, "updateToolsMenu", &Self::updateToolsMenu);
})

extern "C" void NSDocumentControllerPatchFor2571388InstallIfNecessary(void) {}

namespace {
TQSubDocumentController* globalSubDocumentController = nullptr;
}

TQSubDocumentController::TQSubDocumentController() {
  // For the built-in types the menu title and the class name are the same string.
  for (const char* type : {"TQActivationSubDocument", "PrediBase", "TestDocument"})
    docClassDictionary_->setObjectForKey(ns::String::with(type).get(), type);
  if (!globalSubDocumentController) {
    // The shared controller lives for the whole process.
    retain();
    globalSubDocumentController = this;
  }
}

TQSubDocumentController::~TQSubDocumentController() {
  if (globalSubDocumentController == this) globalSubDocumentController = nullptr;
}

TQSubDocumentController& TQSubDocumentController::sharedDocumentController() {
  // The returned reference is dropped at once; the retain in the constructor keeps the object
  // alive.
  if (!globalSubDocumentController) ns::make<TQSubDocumentController>();
  return *globalSubDocumentController;
}

void TQSubDocumentController::updateToolsMenu() {
  // Built anew each time, so new types appear and none is listed twice. An item's title is also
  // the lookup key in addSubDocument. Without a menu item to hold it, the menu is discarded.
  auto menu = ns::Menu::withTitle("Add Tool to Doc");
  const Ref<ns::Array> keys = docClassDictionary_->allKeys();
  for (const auto& key : *keys)
    menu->addItemWithTitle(key->description(), "addSubDocument:", "", this);
  if (addSubToolsMenuCell_) addSubToolsMenuCell_->setSubmenu(menu.get());
}

void TQSubDocumentController::addSubDocument(Object* sender) {
  auto* item = ns::as<ns::MenuItem>(sender);
  const std::string title = item ? item->title() : "";
  // A sender that is not a menu item, or has no title, gets the default type.
  if (title.empty()) return addSubDocumentOfClassName("TQActivationSubDocument");
  if (auto* type = ns::as<ns::String>(docClassDictionary_->objectForKey(title)))
    return addSubDocumentOfClassName(type->str());
  ns::log::error("SubDocumentController: addSubDocument failed (!className)");
}

void TQSubDocumentController::addSubDocumentOfClassName(const std::string& type) {
  ns::DocumentController& controller = ns::DocumentController::shared();
  // Read before the open call, which may make the new document current; the parent must be the
  // earlier one.
  Ref<ns::Document> current(controller.currentDocument());
  Ref<ns::Document> made(controller.openUntitledDocumentOfType(type, true));
  if (!ns::as<TQActivationSubDocument>(made.get())) {
    ns::log::error("error at addSubDocumentOfClassName: tried to instanciate " + type + ".");
    return;
  }
  // If the current document has no node, the new one gets no parent and stays a root.
  if (TQSubDocumentNode* node = TQSubDocumentNode::docNodeForDocument(current.get()))
    node->registerNewChild(made.get());
  made->showWindows();
}

void TQSubDocumentController::loadBundlesOfTypes(ns::Array* extensions) {
  ns::OpenPanelRequest request;
  request.title = "Load Bundle " + (extensions ? extensions->description() : std::string("()"));
  request.directory = ns::expandingTilde("~");
  if (extensions)
    for (const auto& e : *extensions) request.fileTypes.push_back(e->description());
  const std::optional<std::string> path = ns::PanelService::current().runOpenPanel(request);
  // No path means nothing was chosen, which is not logged as a failure.
  if (!path) return;
  if (!loadBundleFromFile(*path)) ns::log::error("failed to load bundle:" + *path);
}

bool TQSubDocumentController::loadBundleFromFile(const std::string& path) {
  // The file name alone is the key: "/a/Foo.dtxdoc" gives "Foo.dtxdoc". A bundle of the same name
  // in another folder counts as loaded and is not opened.
  const std::string key = std::filesystem::path(path).filename().string();
  if (docClassDictionary_->objectForKey(key)) return true;
  Ref<ns::Bundle> bundle = ns::Bundle::bundleWithPath(path);
  ns::Class* principal = bundle ? bundle->principalClass() : nullptr;
  // Nothing has been stored yet, so a failed load leaves the table unchanged.
  if (!principal) return false;
  docClassDictionary_->setObjectForKey(ns::String::with(principal->name()).get(), key);
  return true;
}

void TQSubDocumentController::loadDocumentBundle() {
  auto types = ns::Array::mutableArray();
  types->addObject(ns::String::with("dtxdoc"));
  loadBundlesOfTypes(types.get());
  updateToolsMenu();
}

// Forwards to the shared controller whichever instance received the action, so the shared table
// and menu are the ones that change.
void TQSubDocumentController::loadDocumentBundle(Object*) {
  sharedDocumentController().loadDocumentBundle();
}

Ref<ns::Array> TQSubDocumentController::rootSubDocuments() {
  auto roots = ns::Array::mutableArray();
  for (const auto& doc : ns::DocumentController::shared().documents()) {
    TQSubDocumentNode* node = TQSubDocumentNode::docNodeForDocument(doc.get());
    // Documents without a node take no part in the tree and are left out, as are those with a
    // parent.
    if (node && !node->parentDocumentNode()) roots->addObject(doc.get());
  }
  return roots;
}

// The item that bears the menu must be set by now, or this first menu is lost.
void TQSubDocumentController::applicationDidFinishLaunching(Object*) { updateToolsMenu(); }
