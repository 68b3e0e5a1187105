#pragma once
// A document's place in the document tree: its parent's node, its children
// in order, a creation number unique for the process and a creation stemma
// ("3", "3:1", "3:1:2") fixed when the node is registered. The node holds
// its document weakly and its parent weakly; a parent retains its children.
// Closing a node hands its children to its parent (or makes them roots).

#include <string>

#include "Platform/AppKit/Document.h"
#include "Platform/Foundation/Array.h"

class TQSubDocumentNode : public ns::Object {
  NS_CLASS(TQSubDocumentNode)
 public:
  TQSubDocumentNode();
  ~TQSubDocumentNode() override;

  // The document's node, or null for a document that keeps none.
  static TQSubDocumentNode* docNodeForDocument(ns::Object* document);
  // The platform's display name, whatever the document's class makes of it.
  static std::string nsDocumentClassDisplayNameForDocument(ns::Document& document);
  // How many nodes are alive.
  static int liveNodes();

  ns::Document* document() const { return document_.get(); }
  void setDocument(ns::Document* document) { document_ = document; }
  TQSubDocumentNode* parentDocumentNode() const { return parent_.get(); }
  void setParentDocumentNode(TQSubDocumentNode* node) { parent_ = node; }
  ns::Array* childDocuments() const { return children_.get(); }

  void addChildDocument(ns::Document* document);
  void addChildDocuments(ns::Array* documents);
  virtual void removeChildDocument(ns::Document* document);

  const std::string& documentCreationStemma() const { return stemma_; }
  void setDocumentCreationStemma(const std::string& stemma) { stemma_ = stemma; }
  int globalDocumentNr() const { return globalNr_; }
  int lastChildDocumentNr() const { return lastChildNr_; }

  std::string rootPosition() const;
  std::string documentPosition() const;
  std::string subDocumentPathName() const;
  std::string displayName() const;

  // Takes the child from a former parent first; refuses the own document
  // and any ancestor's, which would make the tree a cycle.
  void registerNewChild(ns::Document* child);
  void unregister();
  void moveChildrenToParent(TQSubDocumentNode* parent);

  void changedChildDocumentNodeInDepth(int depth);
  void updateTitle();
  void changedParentDocument();

  bool canCloseSubDocuments() const;
  // Both ask before discarding an edited descendant and stop (answering
  // false) at a cancel or a failed save.
  bool closeSubDocuments();
  bool closeSelfAndSubDocuments();

  void addSubDocumentsBrowser();

 private:
  // The position of a child (index plus one), 0 when it is none of ours.
  int positionOfChild(const TQSubDocumentNode& child) const;
  bool isAncestorOrSelf(const TQSubDocumentNode* node) const;

  ns::Weak<ns::Document> document_;
  ns::Weak<TQSubDocumentNode> parent_;
  ns::Ref<ns::Array> children_ = ns::Array::mutableArray();
  std::string stemma_;
  int globalNr_ = 0;
  int lastChildNr_ = 0;
  bool moveChildren_ = true;
};
