#include "Frameworks/Predicates/TestDocument.h"

#include "Frameworks/Predicates/TestBrowser.h"
#include "Platform/Foundation/Binding.h"

using Self = TestDocument;

NS_REGISTER_CLASS_WITH(TestDocument, TQActivationSubDocument, 0, [](ns::Class& c) {
  NS_OPERATION(c,
               "addTestBrowser:", static_cast<void (Self::*)(ns::Object*)>(&Self::addTestBrowser));
})

void TestDocument::addTestBrowser() {
  auto browser = ns::make<TestBrowser>();
  browser->initWithWindowNibName("TestBrowser");
  addWindowController(browser.get());
}

void TestDocument::addTestBrowser(ns::Object*) {
  addTestBrowser();
  showWindows();
}

void TestDocument::makeWindowControllers() {
  subDocumentNode()->addSubDocumentsBrowser();
  addTestBrowser();
  showWindows();
}
