#pragma once
// The node of an activation document: a child leaving it also leaves the
// document's activation list.

#include "Frameworks/TQAppKit/TQSubDocumentNode.h"

class TQActivationSubDocumentNode : public TQSubDocumentNode {
  NS_CLASS(TQActivationSubDocumentNode)
 public:
  void removeChildDocument(ns::Document* document) override;
};
