/*
 * A departing child is struck off the activation list before the base class removes it; owners of
 * another class are skipped.
 */
#include "Frameworks/TQAppKit/TQActivationSubDocumentNode.h"

#include "Frameworks/TQAppKit/TQActivationSubDocument.h"

NS_REGISTER_CLASS(TQActivationSubDocumentNode, TQSubDocumentNode, 0)

void TQActivationSubDocumentNode::removeChildDocument(ns::Document* document) {
  if (auto* owner = ns::as<TQActivationSubDocument>(this->document()))
    owner->removeDocumentFromActivationList(document);
  TQSubDocumentNode::removeChildDocument(document);
}
