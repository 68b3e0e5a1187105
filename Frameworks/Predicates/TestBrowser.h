#pragma once
// The test document's window, titled "TB " and the document's name.

#include "Platform/AppKit/Document.h"
#include "Platform/AppKit/WindowController.h"

class TestBrowser : public ns::WindowController {
  NS_CLASS(TestBrowser)
 public:
  std::string windowTitleForDocumentDisplayName(const std::string& name) override {
    return "TB " + name;
  }

 private:
  ns::Weak<ns::Object> aWi_;
};
