/*
 * Maintains a tree of documents: each node lists its child documents and points to its parent
 * node, and both sides must change together. registerNewChild attaches a document, unregister
 * detaches one and hands its children to the parent, and the close methods work from the leaves
 * up. Changes to a child list travel up the parents to refresh open browsers, while changes of
 * parent travel down to refresh window titles. Names are computed on demand from the current
 * positions, so titles must be refreshed after a move.
 */
#include "Frameworks/TQAppKit/TQSubDocumentNode.h"

#include "Frameworks/TQAppKit/TQSubDocumentsBrowser.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

using ns::Document;
using ns::Ref;

NS_REGISTER_CLASS_WITH(TQSubDocumentNode, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "updateTitle", &TQSubDocumentNode::updateTitle);
  NS_OPERATION(c, "changedParentDocument", &TQSubDocumentNode::changedParentDocument);
  NS_OPERATION(c, "addSubDocumentsBrowser", &TQSubDocumentNode::addSubDocumentsBrowser);
})

namespace {
// Only ever grows, so a node's number is unique; the counter below falls again and tells how many
// nodes are alive.
int globalDocumentCreationCounter = 0;
int tqSubDocumentCounter = 0;

// Children as they are now: closing one changes the live list.
std::vector<Ref<Document>> snapshot(const ns::Array& children) {
  std::vector<Ref<Document>> docs;
  for (const auto& o : children)
    if (auto* d = ns::as<Document>(o.get())) docs.emplace_back(d);
  return docs;
}
}  // namespace

TQSubDocumentNode::TQSubDocumentNode() {
  ++tqSubDocumentCounter;
  globalNr_ = ++globalDocumentCreationCounter;
  // Until it is registered under a parent, a node's stemma is just its own number.
  stemma_ = ns::format("%d", globalNr_);
}

TQSubDocumentNode::~TQSubDocumentNode() {
  --tqSubDocumentCounter;
  Document* doc = document_.get();
  ns::log::debug("release of " + stemma_);
  ns::log::debug(ns::format("remaining docs:%d", tqSubDocumentCounter));
  ns::log::debug(ns::format("remaining windowControllers:%lu",
                            static_cast<unsigned long>(doc ? doc->windowControllers().size() : 0)));
  // Covers a node that goes without its document having been closed. After an earlier unregister
  // it finds no parent and no children and changes nothing.
  unregister();
}

// Asks by operation name, so a document of any class that answers "subDocumentNode" can take part;
// others give null.
TQSubDocumentNode* TQSubDocumentNode::docNodeForDocument(ns::Object* document) {
  if (!document || !document->respondsTo("subDocumentNode")) return nullptr;
  return ns::as<TQSubDocumentNode>(document->perform("subDocumentNode").get());
}

std::string TQSubDocumentNode::nsDocumentClassDisplayNameForDocument(Document& document) {
  // The qualified call bypasses overrides; one that asked the node for its name would otherwise
  // recurse.
  return document.Document::displayName();
}

int TQSubDocumentNode::liveNodes() { return tqSubDocumentCounter; }

// Changes the list only and leaves the child's parent pointer alone; registerNewChild does both.
void TQSubDocumentNode::addChildDocument(Document* document) {
  if (!document) return;
  children_->addObject(document);
  changedChildDocumentNodeInDepth(0);
}

void TQSubDocumentNode::addChildDocuments(ns::Array* documents) {
  if (!documents) return;
  children_->addObjectsFromArray(*documents);
  changedChildDocumentNodeInDepth(0);
}

void TQSubDocumentNode::removeChildDocument(Document* document) {
  const auto i = children_->indexOfObjectIdenticalTo(document);
  if (i != ns::NotFound) {
    Ref<Document> keep(document);  // the caller may hold the last count elsewhere
    children_->removeObjectAtIndex(i);
  }
  changedChildDocumentNodeInDepth(0);
}

std::string TQSubDocumentNode::rootPosition() const { return ns::format("%d", globalNr_); }

// Counts from 1; 0 means the child is not in the list.
int TQSubDocumentNode::positionOfChild(const TQSubDocumentNode& child) const {
  Document* doc = child.document();
  const auto i = doc ? children_->indexOfObjectIdenticalTo(doc) : ns::NotFound;
  return i == ns::NotFound ? 0 : static_cast<int>(i + 1);
}

// Joins the positions from the root down: the second child of the first child of root 4 is
// "4:1:2".
std::string TQSubDocumentNode::documentPosition() const {
  TQSubDocumentNode* parent = parent_.get();
  if (!parent) return rootPosition();
  return parent->documentPosition() + ns::format(":%d", parent->positionOfChild(*this));
}

// Climbs until a document with a file name supplies its display name, or else to the root's
// number. The first child of an unsaved root 1 gives "1/1".
std::string TQSubDocumentNode::subDocumentPathName() const {
  Document* doc = document_.get();
  if (doc && !doc->fileName().empty()) return nsDocumentClassDisplayNameForDocument(*doc);
  if (TQSubDocumentNode* parent = parent_.get())
    return parent->subDocumentPathName() + ns::format("/%d", parent->positionOfChild(*this));
  return rootPosition();
}

// Adds the position and the stemma only where they tell something new. Root 1 without a file is "1
// (1)". Node 3, registered as its second child, has stemma "1:2"; once the first child is gone its
// position is "1:1" and the name "1/1 (3 1:1 1:2)".
std::string TQSubDocumentNode::displayName() const {
  std::string name = subDocumentPathName() + ns::format(" (%d", globalNr_);
  const std::string position = documentPosition();
  if (position != rootPosition()) {
    name += " " + position;
    if (position != stemma_) name += " " + stemma_;
  }
  return name + ")";
}

// True if the argument is this node or lies above it, not the other way round.
bool TQSubDocumentNode::isAncestorOrSelf(const TQSubDocumentNode* node) const {
  for (const TQSubDocumentNode* n = this; n; n = n->parentDocumentNode())
    if (n == node) return true;
  return false;
}

void TQSubDocumentNode::registerNewChild(Document* child) {
  if (!child) return;
  TQSubDocumentNode* n = docNodeForDocument(child);
  // Taking in itself or an ancestor would close a loop, and the walks along the parents would not
  // end.
  if (n && isAncestorOrSelf(n)) return;
  if (!n && child == document()) return;
  Ref<Document> keep(child);
  if (n) {
    if (TQSubDocumentNode* former = n->parentDocumentNode()) former->removeChildDocument(child);
    n->setParentDocumentNode(this);
    // Counts registrations, not present children, so a stemma number is not given twice by the
    // same parent even after removals.
    ++lastChildNr_;
    n->setDocumentCreationStemma(stemma_ + ns::format(":%d", lastChildNr_));
  }
  addChildDocument(child);
  // Must follow addChildDocument: before that positionOfChild would give 0 and the titles would
  // show it.
  if (n) n->changedParentDocument();
}

void TQSubDocumentNode::unregister() {
  if (!moveChildren_) return;
  Ref<TQSubDocumentNode> parent(parent_.get());
  if (parent) {
    if (Document* doc = document_.get()) parent->removeChildDocument(doc);
  }
  // With A holding [B, X] and B holding [C, D], unregistering B leaves A with [X, C, D]. Without a
  // parent the children become roots.
  moveChildrenToParent(parent.get());
  parent_ = nullptr;
}

void TQSubDocumentNode::moveChildrenToParent(TQSubDocumentNode* parent) {
  Ref<ns::Array> moved = children_;
  // A fresh list replaces the old one first, so this node no longer claims the children while they
  // move.
  children_ = ns::Array::mutableArray();
  if (parent) parent->addChildDocuments(moved.get());
  for (const Ref<Document>& child : snapshot(*moved)) {
    if (TQSubDocumentNode* n = docNodeForDocument(child.get())) {
      n->setParentDocumentNode(parent);
      n->changedParentDocument();
    }
  }
}

// depth is the distance from the changed list: a child added to C in the chain A, B, C refreshes
// column 0 in C's browsers, 1 in B's and 2 in A's.
void TQSubDocumentNode::changedChildDocumentNodeInDepth(int depth) {
  if (Document* doc = document_.get()) {
    for (const auto& controller : std::vector(doc->windowControllers()))
      if (auto* browser = ns::as<TQSubDocumentsBrowser>(controller.get()))
        browser->validateColumn(depth);
  }
  if (TQSubDocumentNode* parent = parent_.get()) parent->changedChildDocumentNodeInDepth(depth + 1);
}

void TQSubDocumentNode::updateTitle() {
  Document* doc = document_.get();
  if (!doc) return;
  // Iterates over a copy, so a callback may change the document's controllers.
  for (const auto& controller : std::vector(doc->windowControllers()))
    if (controller->respondsTo("updateTitle")) controller->perform("updateTitle");
}

void TQSubDocumentNode::changedParentDocument() {
  updateTitle();
  // Titles of descendants contain the positions of their ancestors, so the whole subtree is
  // refreshed.
  for (const Ref<Document>& child : snapshot(*children_))
    if (TQSubDocumentNode* n = docNodeForDocument(child.get())) n->changedParentDocument();
}

// Only asks and closes nothing; it checks the whole subtree but not this node's own document.
bool TQSubDocumentNode::canCloseSubDocuments() const {
  for (const Ref<Document>& child : snapshot(*children_)) {
    if (child->isDocumentEdited()) return false;
    if (TQSubDocumentNode* n = docNodeForDocument(child.get()); n && !n->canCloseSubDocuments())
      return false;
  }
  return true;
}

bool TQSubDocumentNode::closeSubDocuments() {
  Ref<TQSubDocumentNode> self(this);
  ns::log::debug(stemma_ + " closes subdocs " + children_->description());
  const std::vector<Ref<Document>> children = snapshot(*children_);
  // Goes from last to first and stops at the first refusal. With [A, B, C], if B refuses, C is
  // already closed while A and B stay.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (TQSubDocumentNode* n = docNodeForDocument(it->get())) {
      if (!n->closeSelfAndSubDocuments()) return false;
    } else {
      if (!(*it)->canCloseDocument()) return false;
      (*it)->close();
      // A child without a node is taken off the list here, since it has no node to unregister.
      removeChildDocument(it->get());
    }
  }
  return true;
}

bool TQSubDocumentNode::closeSelfAndSubDocuments() {
  Ref<TQSubDocumentNode> self(this);
  // Children go first; otherwise closing this document could move them up to the parent instead of
  // closing them.
  if (!closeSubDocuments()) return false;
  Ref<Document> doc(document_.get());
  if (doc) {
    if (!doc->canCloseDocument()) return false;
    doc->close();
  }
  // Finds no parent if closing already unregistered the node; it matters for documents whose close
  // does not.
  if (Ref<TQSubDocumentNode> parent{parent_.get()}) {
    if (doc) parent->removeChildDocument(doc.get());
  }
  parent_ = nullptr;
  return true;
}

// Each call adds another browser; an existing one is not reused. The title is updated only once
// the browser belongs to the document.
void TQSubDocumentNode::addSubDocumentsBrowser() {
  Document* doc = document_.get();
  if (!doc) return;
  auto browser = ns::make<TQSubDocumentsBrowser>();
  browser->initWithWindowNibName("TQSubDocumentsBrowser");
  doc->addWindowController(browser.get());
  browser->updateTitle();
  browser->showWindow(nullptr);
}
