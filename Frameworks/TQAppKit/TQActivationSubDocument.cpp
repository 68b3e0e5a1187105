/*
 * Keeps the activation order as an array whose last entry is the newest. When a window becomes
 * key, its document looks up the parent through the node tree and has itself moved to the end of
 * the parent's list. The lookups then count backwards from that end.
 */
#include "Frameworks/TQAppKit/TQActivationSubDocument.h"

#include "Frameworks/TQAppKit/TQActivationSubDocumentNode.h"
#include "Platform/Foundation/Binding.h"

using Self = TQActivationSubDocument;

NS_REGISTER_CLASS_WITH(TQActivationSubDocument, TQSubDocument, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setActiveSubDocument:", &Self::setActiveSubDocument);
  NS_OPERATION(c, "lastActiveSubDocument", &Self::lastActiveSubDocument);
  NS_OPERATION(c, "lastActiveSubDocumentBut:", &Self::lastActiveSubDocumentBut);
  NS_OPERATION(c, "lastActiveSubDocumentOfClassName:", &Self::lastActiveSubDocumentOfClassName);
  NS_OPERATION(c, "removeDocumentFromActivationList:", &Self::removeDocumentFromActivationList);
  NS_OPERATION(c, "windowDidBecomeKey:", &Self::windowDidBecomeKey);
  NS_OPERATION(c, "name", &Self::name);
})

TQActivationSubDocument::TQActivationSubDocument() : TQSubDocument(subDocumentNodeClass()) {}

ns::Class& TQActivationSubDocument::subDocumentNodeClass() {
  return TQActivationSubDocumentNode::staticClass();
}

void TQActivationSubDocument::setActiveSubDocument(ns::Document* document) {
  if (!document) return;
  // Removal may drop the last reference to the document, so it is held until it has been added
  // again.
  ns::Ref<ns::Document> keep(document);
  removeDocumentFromActivationList(document);
  activationList_->addObject(document);
}

ns::Document* TQActivationSubDocument::lastActiveSubDocument() const {
  return lastActiveSubDocumentBut(0);
}

ns::Document* TQActivationSubDocument::lastActiveSubDocumentBut(int n) const {
  const auto count = static_cast<long long>(activationList_->count());
  if (n < 0 || n >= count) return nullptr;
  // The index counts back from the end: with 3 entries, n = 0 gives index 2 and n = 2 gives index
  // 0.
  return ns::as<ns::Document>(
      activationList_->objectAtIndex(static_cast<std::size_t>(count - 1 - n)));
}

ns::Document* TQActivationSubDocument::lastActiveSubDocumentOfClassName(
    const std::string& name) const {
  // The loop starts one below the newest entry: with 3 entries it tests indexes 1 and 0, with one
  // or none it tests nothing.
  for (std::size_t i = activationList_->count(); i-- > 1;) {
    Object* candidate = activationList_->objectAtIndex(i - 1);
    if (candidate->className() == name) return ns::as<ns::Document>(candidate);
  }
  return nullptr;
}

void TQActivationSubDocument::removeDocumentFromActivationList(ns::Document* document) {
  const auto i = activationList_->indexOfObjectIdenticalTo(document);
  if (i != ns::NotFound) activationList_->removeObjectAtIndex(i);
}

void TQActivationSubDocument::windowDidBecomeKey(ns::Object*) {
  TQSubDocumentNode* parent = subDocumentNode()->parentDocumentNode();
  if (auto* owner = parent ? ns::as<TQActivationSubDocument>(parent->document()) : nullptr)
    owner->setActiveSubDocument(this);
}
