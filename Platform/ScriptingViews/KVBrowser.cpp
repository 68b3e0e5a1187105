/*
 * Builds a window, a column view and its model over the root object, then ties their lifetimes
 * together: the window owns the view, the view owns the model, and a holder among the window's
 * children keeps the browser referenced until the window is destroyed.
 */
#include "Platform/ScriptingViews/KVBrowser.h"

#include <QColumnView>
#include <QVBoxLayout>

#include "Platform/Foundation/Binding.h"
#include "Platform/ScriptingViews/KVBrowserModel.h"

namespace ns::script {

NS_REGISTER_CLASS_FULL(KVBrowser, "TQKVBrowser", Object, 0, NS_FACTORY(KVBrowser), [](Class& c) {
  NS_CLASS_OPERATION(
      c, "kvBrowserWithRootObject:interpreter:", &KVBrowser::kvBrowserWithRootObjectInterpreter);
})

// The window's hold on its browser.
class BrowserHolder : public QObject {
 public:
  BrowserHolder(Ref<KVBrowser> browser, QObject* window)
      : QObject(window), browser_(std::move(browser)) {}
  ~BrowserHolder() override { browser_->window_ = nullptr; }  // the window is going

 private:
  Ref<KVBrowser> browser_;
};

Ref<KVBrowser> KVBrowser::kvBrowserWithRootObjectInterpreter(Object* root, Object* interpreter) {
  auto browser = make<KVBrowser>();
  browser->interpreter_ = interpreter;
  browser->window_ = new QWidget(nullptr, Qt::Window);
  // Closing must destroy the window, not just hide it, since the holder lets the browser go only
  // then.
  browser->window_->setAttribute(Qt::WA_DeleteOnClose);
  browser->window_->setWindowTitle(
      QString::fromStdString("Key-Value Browser - " + (root ? root->className() : "nil")));
  browser->window_->resize(720, 360);
  browser->columns_ = new QColumnView(browser->window_);
  browser->model_ = new KVBrowserModel(root, browser->columns_);
  browser->columns_->setModel(browser->model_);
  (new QVBoxLayout(browser->window_))->addWidget(browser->columns_);
  // From here the browser outlives a caller that drops the returned reference.
  new BrowserHolder(browser, browser->window_);
  browser->window_->show();
  return browser;
}

}  // namespace ns::script
