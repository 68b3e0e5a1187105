#pragma once
// The key-value browser (class "TQKVBrowser"): a window with a column
// browser over an object, opened by the class operation
// kvBrowserWithRootObject:interpreter: (the inspector, browse() in
// scripts). The window holds the browser: it lives while the window is
// open, and closing the window lets it go.

#include <QPointer>
#include <QWidget>

#include "Platform/Foundation/Class.h"

class QColumnView;

namespace ns::script {

class KVBrowserModel;

class KVBrowser : public Object {
  NS_CLASS(KVBrowser)
 public:
  KVBrowser() = default;
  // Opens a browser window on the object; the interpreter may be none.
  static Ref<KVBrowser> kvBrowserWithRootObjectInterpreter(Object* root, Object* interpreter);

  QWidget* window() const { return window_; }
  QColumnView* columns() const { return columns_; }
  KVBrowserModel* model() const { return model_; }
  Object* interpreter() const { return interpreter_.get(); }

 private:
  friend class BrowserHolder;
  QPointer<QWidget> window_;
  QColumnView* columns_ = nullptr;
  KVBrowserModel* model_ = nullptr;
  Weak<Object> interpreter_;  // scripts may hold the browser: no cycle through it
};

}  // namespace ns::script
