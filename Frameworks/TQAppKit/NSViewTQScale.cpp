// The group NSView(TQScale): every view answers the seven actions of the
// scroll-view menu; those that need the view's controller do nothing
// without one.
#include "Frameworks/TQAppKit/TQScrollViewController.h"
#include "Platform/AppKit/PrintOperation.h"
#include "Platform/Foundation/Binding.h"

namespace {

// Adds the operations to the view class when the library loads.
const bool added = [] {
  ns::Class& view = ns::View::staticClass();
  NS_OPERATION(
      view, "setMenuWithTQScrollViewControllerActions:", &setMenuWithTQScrollViewControllerActions);
  NS_OPERATION(view, "putInTQScrollViewController:", &putInTQScrollViewController);
  NS_OPERATION(view,
               "putInTQScrollViewControllerInZoomView:", &putInTQScrollViewControllerInZoomView);
  NS_OPERATION(view, "removeTQScrollViewController:", &removeTQScrollViewController);
  NS_OPERATION(view, "showTQScrollViewController:", &showTQScrollViewController);
  NS_OPERATION(view, "printScrollView:", &printScrollView);
  NS_OPERATION(view, "printScrollViewContent:", &printScrollViewContent);
  NS_OPERATION(view, "printScrollViewDocument:", &printScrollViewDocument);
  return true;
}();

TQScrollViewController* controllerOf(const ns::View& view) {
  return TQScrollViewController::registeredScrollViewControllerForView(&view);
}

}  // namespace

void setMenuWithTQScrollViewControllerActions(ns::View& view, ns::Object*) {
  ns::Ref<ns::Menu> menu(view.menu());
  if (!menu) menu = ns::Menu::withTitle("ScrollView");
  TQScrollViewController::addScrollViewActionsToMenuTarget(menu.get(), &view);
  view.setMenu(menu.get());
}

void putInTQScrollViewController(ns::View& view, ns::Object*) {
  (void)TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
      &view, false, true);
}

void putInTQScrollViewControllerInZoomView(ns::View& view, ns::Object*) {
  (void)TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
      &view, true, true);
}

void removeTQScrollViewController(ns::View& view, ns::Object*) {
  const ns::Ref<ns::View> kept(&view);  // taking it out never lets the view go
  if (TQScrollViewController* c = controllerOf(view)) {
    const ns::Ref<TQScrollViewController> held(c);
    c->replaceScrollViewWithDocumentView();
    TQScrollViewController::registerScrollViewControllerForView(nullptr, &view);
  }
}

void showTQScrollViewController(ns::View& view, ns::Object*) {
  if (TQScrollViewController* c = controllerOf(view)) c->showPanel(nullptr);
}

void printScrollView(ns::View& view, ns::Object*) {
  if (TQScrollViewController* c = controllerOf(view))
    if (c->scrollView()) ns::printView(*c->scrollView(), "Scrollview");
}

void printScrollViewContent(ns::View& view, ns::Object*) {
  TQScrollViewController* c = controllerOf(view);
  ns::ScrollView* s = c ? c->scrollView() : nullptr;
  if (s && s->scrollArea()) ns::printWidget(s->scrollArea()->viewport(), "Scrollview Content");
}

void printScrollViewDocument(ns::View& view, ns::Object*) { ns::printView(view, "View"); }
