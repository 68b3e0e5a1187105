// The group NSView(TQScale): every view answers the seven actions of the
// scroll-view menu; those that need the view's controller do nothing
// without one.
#include "Frameworks/TQAppKit/TQScrollViewController.h"
#include "Platform/AppKit/PrintOperation.h"

namespace {

using Action = void (*)(ns::View&);

// Adds the operations to the view class when the library loads.
const bool added = [] {
  ns::Class& view = ns::View::staticClass();
  const std::pair<const char*, Action> actions[] = {
      {"putInTQScrollViewController:", &putInTQScrollViewController},
      {"putInTQScrollViewControllerInZoomView:", &putInTQScrollViewControllerInZoomView},
      {"removeTQScrollViewController:", &removeTQScrollViewController},
      {"showTQScrollViewController:", &showTQScrollViewController},
      {"printScrollView:", &printScrollView},
      {"printScrollViewContent:", &printScrollViewContent},
      {"printScrollViewDocument:", &printScrollViewDocument},
      {"setMenuWithTQScrollViewControllerActions:", &setMenuWithTQScrollViewControllerActions},
  };
  for (const auto& entry : actions)
    view.addOperation(entry.first,
                      [act = entry.second](ns::Object& self, ns::Args) -> ns::Ref<ns::Object> {
                        act(static_cast<ns::View&>(self));
                        return nullptr;
                      });
  return true;
}();

TQScrollViewController* controllerOf(const ns::View& view) {
  return TQScrollViewController::registeredScrollViewControllerForView(&view);
}

}  // namespace

void setMenuWithTQScrollViewControllerActions(ns::View& view) {
  ns::Ref<ns::Menu> menu(view.menu());
  if (!menu) menu = ns::Menu::withTitle("ScrollView");
  TQScrollViewController::addScrollViewActionsToMenuTarget(menu.get(), &view);
  view.setMenu(menu.get());
}

void putInTQScrollViewController(ns::View& view) {
  (void)TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
      &view, false, true);
}

void putInTQScrollViewControllerInZoomView(ns::View& view) {
  (void)TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
      &view, true, true);
}

void removeTQScrollViewController(ns::View& view) {
  const ns::Ref<ns::View> kept(&view);  // taking it out never lets the view go
  if (TQScrollViewController* c = controllerOf(view)) {
    const ns::Ref<TQScrollViewController> held(c);
    c->replaceScrollViewWithDocumentView();
    TQScrollViewController::registerScrollViewControllerForView(nullptr, &view);
  }
}

void showTQScrollViewController(ns::View& view) {
  if (TQScrollViewController* c = controllerOf(view)) c->showPanel(nullptr);
}

void printScrollView(ns::View& view) {
  if (TQScrollViewController* c = controllerOf(view))
    if (c->scrollView()) ns::printView(*c->scrollView(), "Scrollview");
}

void printScrollViewContent(ns::View& view) {
  TQScrollViewController* c = controllerOf(view);
  ns::ScrollView* s = c ? c->scrollView() : nullptr;
  if (s && s->scrollArea()) ns::printWidget(s->scrollArea()->viewport(), "Scrollview Content");
}

void printScrollViewDocument(ns::View& view) { ns::printView(view, "View"); }
