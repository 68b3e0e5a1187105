#pragma once
// A document that takes part in the document tree through the node it owns.
// Closing unregisters the node first, so the document leaves its parent and
// its children move up; its window is a browser of the tree below it.

#include "Frameworks/TQAppKit/TQSubDocumentNode.h"

class TQSubDocument : public ns::Document {
  NS_CLASS(TQSubDocument)
 public:
  TQSubDocument();

  // The class of the node each document of this class makes.
  static ns::Class& subDocumentNodeClass();
  TQSubDocumentNode* subDocumentNode() const { return node_.get(); }

  // Actions (the sender is ignored).
  void closeSelfAndSubDocuments(ns::Object* sender);
  void closeSubDocuments(ns::Object* sender);
  void addSubDocumentsBrowser(ns::Object* sender);
  void addDocument(ns::Object* sender);
  // Opens an untitled "DocumentType" and makes it a child.
  void addDocument();

  void close() override;
  void makeWindowControllers() override;

  ns::Ref<ns::Data> dataRepresentationOfType(const std::string& type) override;
  bool loadDataRepresentationOfType(const ns::Data& data, const std::string& type) override;

 protected:
  // Subclasses name their node class through this hook (a constructor
  // cannot reach the subclass's static member).
  explicit TQSubDocument(ns::Class& nodeClass);

 private:
  ns::Ref<TQSubDocumentNode> node_;
};
