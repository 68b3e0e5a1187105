#pragma once
// A tree document that remembers in which order its children last became
// active (most recent last, each once); a document becoming key tells its
// parent so.

#include "Frameworks/TQAppKit/TQSubDocument.h"

class TQActivationSubDocument : public TQSubDocument {
  NS_CLASS(TQActivationSubDocument)
 public:
  TQActivationSubDocument();

  static ns::Class& subDocumentNodeClass();

  void setActiveSubDocument(ns::Document* document);
  ns::Document* lastActiveSubDocument() const;
  // n places before the most recent; none for n < 0 or n >= the count.
  ns::Document* lastActiveSubDocumentBut(int n) const;
  // The newest entry of that class name, the most recent itself excepted.
  ns::Document* lastActiveSubDocumentOfClassName(const std::string& name) const;
  void removeDocumentFromActivationList(ns::Document* document);
  ns::Array* subDocActivationList() const { return activationList_.get(); }

  // As its window's delegate.
  void windowDidBecomeKey(ns::Object* notification);

  std::string name() const { return className(); }

 private:
  ns::Ref<ns::Array> activationList_ = ns::Array::mutableArray();
};
