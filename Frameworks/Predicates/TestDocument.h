#pragma once
// A small tree document for trying the document tree: a sub-documents
// browser and a test window.

#include "Frameworks/TQAppKit/TQActivationSubDocument.h"

class TestDocument : public TQActivationSubDocument {
  NS_CLASS(TestDocument)
 public:
  void addTestBrowser();
  void addTestBrowser(ns::Object* sender);
  void makeWindowControllers() override;

 private:
  ns::Ref<ns::Object> myData_;
};
