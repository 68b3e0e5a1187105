/*
 * Connects a document to its place in the tree by handing most of the work to a node made in the
 * constructor. The node points back to the document, and the actions pass straight to it. On
 * closing, the document leaves the tree before the base class closes it.
 */
#include "Frameworks/TQAppKit/TQSubDocument.h"

#include "Platform/AppKit/DocumentController.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using Self = TQSubDocument;

NS_REGISTER_CLASS_WITH(TQSubDocument, ns::Document, 0, [](ns::Class& c) {
  // TQSubDocumentNode::docNodeForDocument finds the node through this name, so it must stay
  // registered.
  NS_OPERATION(c, "subDocumentNode", &Self::subDocumentNode);
  NS_OPERATION(c, "closeSelfAndSubDocuments:", &Self::closeSelfAndSubDocuments);
  NS_OPERATION(c, "closeSubDocuments:", &Self::closeSubDocuments);
  NS_OPERATION(c, "addSubDocumentsBrowser:", &Self::addSubDocumentsBrowser);
  NS_OPERATION(c, "addDocument:", static_cast<void (Self::*)(Object*)>(&Self::addDocument));
})

TQSubDocument::TQSubDocument() : TQSubDocument(subDocumentNodeClass()) {}

TQSubDocument::TQSubDocument(ns::Class& nodeClass) {
  node_ = ns::as<TQSubDocumentNode>(nodeClass.instantiate());
  // A class that yields no TQSubDocumentNode falls back to the plain node, so the other methods
  // can use node_ without a check.
  if (!node_) node_ = ns::make<TQSubDocumentNode>();
  node_->setDocument(this);
}

ns::Class& TQSubDocument::subDocumentNodeClass() { return TQSubDocumentNode::staticClass(); }

void TQSubDocument::closeSelfAndSubDocuments(Object*) {
  // Closing can drop the last outside reference; this one lasts until the node returns.
  ns::Ref<Self> keep(this);
  node_->closeSelfAndSubDocuments();
}

void TQSubDocument::closeSubDocuments(Object*) { node_->closeSubDocuments(); }

void TQSubDocument::addSubDocumentsBrowser(Object*) { node_->addSubDocumentsBrowser(); }

void TQSubDocument::addDocument(Object*) { addDocument(); }

void TQSubDocument::addDocument() {
  ns::Document* child =
      ns::DocumentController::shared().openUntitledDocumentOfType("DocumentType", true);
  if (child) node_->registerNewChild(child);
}

void TQSubDocument::close() {
  // A refusal leaves the tree untouched.
  if (!mayClose()) return;
  ns::Ref<Self> keep(this);
  node_->unregister();
  ns::Document::close();
}

void TQSubDocument::makeWindowControllers() {
  node_->addSubDocumentsBrowser();
  showWindows();
}

ns::Ref<ns::Data> TQSubDocument::dataRepresentationOfType(const std::string&) { return nullptr; }

// Reports success without reading the data.
bool TQSubDocument::loadDataRepresentationOfType(const ns::Data&, const std::string&) {
  return true;
}
