/*
 * Wraps a view in a scroll view with rulers, optionally with a zoom view in between, and can put
 * the view back in the scroll view's place. makeScrollViewForNewDocumentView swaps the widgets and
 * foldViews nests them, while a registry finds the controller belonging to a view. The control
 * panel is built separately by loadControllerLayout, which ends in awakeFromNib and so in
 * fillTabView, where the size and ruler tabs are made. shouldHaveZoomView is read while folding
 * and while filling the tabs, so it has to be set before either.
 */
#include "Frameworks/TQAppKit/TQScrollViewController.h"

#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Platform/AppKit/CustomView.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/PrintOperation.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TQScrollViewController, ns::Object, 0, [](ns::Class& c) {
  using C = TQScrollViewController;
  NS_CLASS_OPERATION(
      c, "registerScrollViewController:forView:", &C::registerScrollViewControllerForView);
  NS_CLASS_OPERATION(
      c, "registeredScrollViewControllerForView:", &C::registeredScrollViewControllerForView);
  NS_CLASS_OPERATION(c, "newScrollViewControllerForView:setShouldHaveZoomView:skipIfExists:",
                     &C::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists);
  NS_CLASS_OPERATION(c, "addScrollViewActionsToMenu:target:", &C::addScrollViewActionsToMenuTarget);
  NS_CLASS_OPERATION(c, "globalScrollViewController", &C::globalScrollViewController);
  NS_CLASS_OPERATION(c, "newScrollViewController", &C::newScrollViewController);
  NS_OPERATION(c, "loadDefaultNib", &C::loadDefaultNib);
  NS_OPERATION(c, "showPanel:", &C::showPanel);
  NS_OPERATION(c, "disposeControllerPanel", &C::disposeControllerPanel);
  NS_OPERATION(c, "controllerView", &C::controllerView);
  NS_OPERATION(c, "newScrollViewRulerController", &C::newScrollViewRulerController);
  NS_OPERATION(c, "newViewSizeControllerWithTarget:", &C::newViewSizeControllerWithTarget);
  NS_OPERATION(c, "fillTabView", &C::fillTabView);
  NS_OPERATION(c, "tabView:didSelectTabViewItem:", &C::tabViewDidSelectTabViewItem);
  NS_OPERATION(c, "awakeFromNib", &C::awakeFromNib);
  NS_OPERATION(c, "setScrollView:", &C::setScrollView);
  NS_OPERATION(c, "setDocumentView:", &C::setDocumentView);
  NS_OPERATION(c, "setShouldHaveZoomView:", &C::setShouldHaveZoomView);
  NS_OPERATION(c, "foldViews", &C::foldViews);
  NS_OPERATION(c, "makeScrollViewForNewDocumentView:", &C::makeScrollViewForNewDocumentView);
  NS_OPERATION(c, "replaceScrollViewWithDocumentView", &C::replaceScrollViewWithDocumentView);
  NS_OPERATION(c, "instanceVariables", &C::instanceVariables);
})

namespace {

// The panel with its tab view; for a controller without a document view
// also a window whose scroll view holds a plain document view.
bool loadControllerLayout(ns::NibLoading& nib) {
  auto* owner = ns::as<TQScrollViewController>(nib.owner());
  if (!owner) return false;
  auto panel = ns::make<ns::Window>();
  panel->setTitle("Scroll View");
  auto tabs = ns::make<ns::TabView>();
  panel->contentView()->layout()->addWidget(tabs->widget());
  owner->setControllerPanel(panel.get());
  owner->setControllerView(tabs.get());
  // A controller that already wraps a view gets only the panel; the extra window would otherwise
  // replace its scroll view.
  if (!owner->documentView()) {
    auto window = ns::make<ns::Window>(false);
    auto scroll = ns::make<ns::ScrollView>();
    auto document = ns::make<ns::CustomView>();
    document->setFrame({0, 0, 400, 300});
    scroll->setDocumentView(document.get());
    window->contentView()->layout()->addWidget(scroll->widget());
    owner->setScrollViewWindow(window.get());
    owner->setScrollView(scroll.get());
  }
  // This comes last because it reads the scroll view, window and tab view handed over above.
  owner->awakeFromNib();
  return true;
}

// The view is held weakly, so being registered does not keep it alive, while the controller is
// owned by its entry and lives at least as long as that entry.
struct Entry {
  ns::Weak<ns::View> view;
  ns::Ref<TQScrollViewController> controller;
};

// Entries of views that went, or whose widget went, are dropped first.
std::vector<Entry>& registry() {
  static std::vector<Entry> entries;
  // Pruning happens on each access, so even a plain lookup or count can release controllers and
  // move the remaining entries.
  std::erase_if(entries, [](const Entry& e) { return !e.view || !e.view->widget(); });
  return entries;
}

// The widget takes the other's place in its superview.
void replaceWidget(QWidget* old, QWidget* now) {
  QWidget* parent = old ? old->parentWidget() : nullptr;
  // A widget without a parent has no place to hand over, so nothing changes, and the new widget is
  // not shown either.
  if (!now || !parent) return;
  const QRect frame = old->geometry();
  QLayout* layout = parent->layout();
  if (layout && layout->indexOf(old) >= 0) {
    // QLayout::replaceWidget hands back the old layout item, which the caller must delete. The old
    // widget itself survives and remains a child of the parent.
    delete layout->replaceWidget(old, now);
  } else {
    now->setParent(parent);
    now->setGeometry(frame);
  }
  // Qt hides a widget when its parent changes, so it has to be shown again.
  now->show();
}

void addItem(ns::Menu& menu, const char* title, const char* action, ns::Object* target) {
  menu.addItemWithTitle(title, action, "", target);
}

}  // namespace

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQScrollViewController",
                [](ns::NibLoading& nib) { return loadControllerLayout(nib); })

TQScrollViewController::TQScrollViewController() = default;

TQScrollViewController::~TQScrollViewController() {
  if (controllerPanel_) controllerPanel_->close();
}

void TQScrollViewController::registerScrollViewControllerForView(TQScrollViewController* c,
                                                                 ns::View* view) {
  if (!view) return;
  std::vector<Entry>& entries = registry();
  // Removing the old entry first keeps at most one controller per view. Passing a null controller
  // therefore just unregisters the view.
  std::erase_if(entries, [view](const Entry& e) { return e.view.get() == view; });
  if (c) entries.push_back({view, c});
}

TQScrollViewController* TQScrollViewController::registeredScrollViewControllerForView(
    const ns::View* view) {
  // The pointer returned is borrowed from the entry; a caller that keeps it beyond the entry's
  // life needs its own reference.
  for (const Entry& e : registry())
    if (e.view.get() == view) return e.controller.get();
  return nullptr;
}

std::size_t TQScrollViewController::registeredCount() { return registry().size(); }

ns::Ref<TQScrollViewController>
TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
    ns::View* view, bool zoom, bool skip) {
  // Null means either that there was no view or, with skip set, that the view already has a
  // controller. Without skip, a new controller takes over the registration.
  if (!view || (skip && registeredScrollViewControllerForView(view))) return nullptr;
  auto c = ns::make<TQScrollViewController>();
  // The zoom choice must come before the wrapping, because foldViews decides on it whether to
  // insert a zoom view. No panel is loaded here; showPanel does that on first use.
  c->setShouldHaveZoomView(zoom);
  c->makeScrollViewForNewDocumentView(view);
  registerScrollViewControllerForView(c.get(), view);
  return c;
}

void TQScrollViewController::addScrollViewActionsToMenuTarget(ns::Menu* menu, ns::Object* target) {
  if (!menu) return;
  // The items only carry action names to the target, which has to answer them itself.
  addItem(*menu, "Put in Scrollview", "putInTQScrollViewController:", target);
  addItem(*menu, "Put in ZoomView & Scrollview", "putInTQScrollViewControllerInZoomView:", target);
  addItem(*menu, "Remove from Scrollview", "removeTQScrollViewController:", target);
  addItem(*menu, "Show Scrollview Panel", "showTQScrollViewController:", target);
  addItem(*menu, "Print View", "printScrollViewDocument:", target);
  addItem(*menu, "Print Scrollview", "printScrollView:", target);
  addItem(*menu, "Print Scrollviews Visable Content", "printScrollViewContent:", target);
}

TQScrollViewController* TQScrollViewController::globalScrollViewController() {
  // Created with its panel on the first call and then kept by this static reference, so callers
  // share one controller and do not own it.
  static ns::Ref<TQScrollViewController> shared = newScrollViewController();
  return shared.get();
}

ns::Ref<TQScrollViewController> TQScrollViewController::newScrollViewController() {
  auto c = ns::make<TQScrollViewController>();
  c->loadDefaultNib();
  return c;
}

bool TQScrollViewController::loadDefaultNib() {
  return tqLoadNibNamedFu("TQScrollViewController", this);
}

void TQScrollViewController::showPanel(ns::Object*) {
  if (!controllerPanel_) loadDefaultNib();
  // Tested again because loading can fail and leave no panel.
  if (controllerPanel_) controllerPanel_->orderFront();
}

void TQScrollViewController::disposeControllerPanel() {
  if (controllerPanel_) controllerPanel_->close();
  // Clearing the pointer makes the next showPanel build a new panel.
  controllerPanel_ = nullptr;
}

ns::Ref<TQScrollViewRulerController> TQScrollViewController::newScrollViewRulerController() {
  auto r = ns::make<TQScrollViewRulerController>();
  // The scroll view is set before the layout loads, so that anything run during loading already
  // finds it.
  r->setScrollView(scrollView_.get());
  tqLoadNibNamedFu("TQScrollViewRulerController", r.get());
  return r;
}

ns::Ref<TQViewSizeController> TQScrollViewController::newViewSizeControllerWithTarget(
    ns::View* view) {
  auto s = ns::make<TQViewSizeController>();
  s->setTargetView(view);
  // Both the measured view and the scroll view around it are known before the layout is loaded.
  s->setEnclosingView(scrollView_.get());
  tqLoadNibNamedFu("TQViewSizeController", s.get());
  return s;
}

void TQScrollViewController::setTabViewItemWithIdentifierLabelView(const std::string& identifier,
                                                                   const std::string& label,
                                                                   QWidget* view) {
  // Without a loaded panel there is no tab view, and the call does nothing.
  if (!controllerView_) return;
  // Looking the tab up by identifier lets fillTabView run repeatedly: an existing tab gets the new
  // label and view instead of a second tab appearing.
  ns::TabViewItem* item = controllerView_->tabViewItemWithIdentifier(identifier);
  if (!item) {
    auto made = ns::make<ns::TabViewItem>(identifier);
    made->setLabel(label);
    made->setView(view);
    controllerView_->addTabViewItem(made.get());
    return;
  }
  item->setLabel(label);
  item->setView(view);
}

void TQScrollViewController::fillTabView() {
  // Each run creates fresh controllers and replaces those of an earlier run, so the tabs must then
  // be pointed at the new controllers' views, as the calls below do.
  documentViewRulerController_ = newScrollViewRulerController();
  documentViewSizeController_ = newViewSizeControllerWithTarget(documentView_.get());
  setTabViewItemWithIdentifierLabelView("DocSize", docSizeTitle,
                                        documentViewSizeController_->controllerView());
  setTabViewItemWithIdentifierLabelView("DocRuler", docRulerTitle,
                                        documentViewRulerController_->controllerView());
  if (shouldHaveZoomView) {
    zoomViewRulerController_ = newScrollViewRulerController();
    zoomViewSizeController_ = newViewSizeControllerWithTarget(zoomView_.get());
    setTabViewItemWithIdentifierLabelView("ZoomSize", zoomSizeTitle,
                                          zoomViewSizeController_->controllerView());
    setTabViewItemWithIdentifierLabelView("ZoomRuler", zoomRulerTitle,
                                          zoomViewRulerController_->controllerView());
  }
  // As delegate, this controller hears of tab changes and can switch the rulers to the matching
  // view.
  if (controllerView_) controllerView_->setDelegate(this);
}

void TQScrollViewController::tabViewDidSelectTabViewItem(ns::TabView* tabView,
                                                         ns::TabViewItem* item) {
  if (!tabView || tabView != controllerView_.get() || !item || !scrollView_) return;
  // Only the two ruler tabs choose a client. Selecting "DocSize" or "ZoomSize" yields null, and
  // the rulers keep the client they had.
  ns::View* client = item->identifier() == "DocRuler"    ? documentView_.get()
                     : item->identifier() == "ZoomRuler" ? zoomView_.get()
                                                         : nullptr;
  if (!client) return;
  for (ns::RulerView* r : {scrollView_->horizontalRulerView(), scrollView_->verticalRulerView()})
    if (r && r->clientView() != client) r->setClientView(client);
}

void TQScrollViewController::awakeFromNib() {
  // Applies to a controller that has a scroll view but no document yet: it adopts the scroll
  // view's own document, and foldViews then nests it, inside a zoom view if one is wanted.
  if (!documentView_ && scrollView_) {
    setDocumentView(scrollView_->documentView());
    foldViews();
    if (scrollViewWindow_) scrollViewWindow_->orderFront();
  }
  // Runs after the folding, because the size controllers take the document and zoom views as they
  // stand at this moment.
  fillTabView();
}

void TQScrollViewController::setScrollView(ns::ScrollView* s) {
  scrollView_ = s;
  // Ruler controllers that already exist follow the change; before fillTabView has run both are
  // null and are skipped.
  for (TQScrollViewRulerController* r :
       {documentViewRulerController_.get(), zoomViewRulerController_.get()})
    if (r) r->setScrollView(s);
}

void TQScrollViewController::setDocumentView(ns::View* v) {
  // Widgets are exchanged only inside an existing zoom view, where the new one takes the old one's
  // geometry. In the other cases just the pointer changes, and foldViews has to put the view into
  // the scroll view.
  if (zoomView_ && documentView_ && v && documentView_->widget() && v->widget()) {
    const QRect frame = documentView_->widget()->geometry();
    v->widget()->setParent(zoomView_->widget());
    v->widget()->setGeometry(frame);
    // The old widget is detached, not deleted, and this must happen while documentView_ still
    // names the old view.
    documentView_->widget()->setParent(nullptr);
  }
  documentView_ = v;
  if (documentViewSizeController_) documentViewSizeController_->setTargetView(v);
}

void TQScrollViewController::foldViews() {
  if (!documentView_) return;
  // The frame is read before any reparenting, since it sizes both a new scroll view and a new zoom
  // view.
  const ns::Rect f = documentView_->frame();
  if (!scrollView_) {
    scrollView_ = ns::make<ns::ScrollView>();
    scrollView_->setFrame(f);
  }
  if (shouldHaveZoomView) {
    if (!zoomView_) {
      zoomView_ = ns::make<ns::CustomView>();
      zoomView_->setFrame(f);
    }
    if (QWidget* w = documentView_->widget()) {
      w->setParent(zoomView_->widget());
      // Inside the zoom view the document starts at the origin: a frame at (40, 30) of 400 by 300
      // becomes (0, 0, 400, 300). Fractions of the size are cut off.
      w->setGeometry(QRect(0, 0, int(f.width), int(f.height)));
      w->show();
    }
    scrollView_->setDocumentView(zoomView_.get());
  } else {
    scrollView_->setDocumentView(documentView_.get());
  }
}

void TQScrollViewController::makeScrollViewForNewDocumentView(ns::View* view) {
  if (!view || !view->widget()) return;
  // Holds the view while its widget moves from the old superview into the scroll view.
  const ns::Ref<ns::View> kept(view);
  scrollView_ = ns::make<ns::ScrollView>();
  scrollView_->setFrame(view->frame());
  // The scroll view takes over the layout slot or geometry while the document's widget is still in
  // its superview; once foldViews has moved that widget, the place could no longer be found.
  replaceWidget(view->widget(), scrollView_->widget());
  scrollView_->setAutoresizingMask(view->autoresizingMask());
  // Assigned directly rather than through setDocumentView, because foldViews does the nesting
  // next.
  documentView_ = view;
  foldViews();
  scrollView_->setHasVerticalScroller(true);
  scrollView_->setHasHorizontalScroller(true);
  scrollView_->setHasVerticalRuler(true);
  scrollView_->setHasHorizontalRuler(true);
  scrollView_->setRulersVisible(true);
  scrollView_->setNeedsDisplay();
}

void TQScrollViewController::replaceScrollViewWithDocumentView() {
  if (!scrollView_ || !documentView_) return;
  const ns::Ref<ns::View> kept(documentView_);
  QWidget* scroll = scrollView_->widget();
  QWidget* document = documentView_->widget();
  if (!scroll || !document) return;
  const QRect frame = scroll->geometry();
  scrollView_->setDocumentView(nullptr);  // the area gives the widget back
  // With a zoom view in between, the document is a child of that view and not of the scroll view,
  // so it has to be detached separately.
  document->setParent(nullptr);
  replaceWidget(scroll, document);
  // Also sizes the document when the scroll view had no superview, where replaceWidget returns
  // without doing anything.
  document->setGeometry(frame);
  scroll->hide();
  // replaceWidget leaves the old widget under the superview, so it is taken out here. scrollView_
  // stays set.
  scroll->setParent(nullptr);
}

ns::Ref<ns::Dictionary> TQScrollViewController::instanceVariables() const {
  auto d = ns::Dictionary::mutableDictionary();
  auto put = [&d](ns::Object* o, const char* name) {
    // Unset members are left out, so a missing key means null. The zoom flag and the tab titles
    // are not listed.
    if (o) d->setObjectForKey(o, name);
  };
  put(controllerPanel_.get(), "controllerPanel");
  put(controllerView_.get(), "controllerView");
  put(scrollViewWindow_.get(), "scrollViewWindow");
  put(scrollView_.get(), "scrollView");
  put(documentView_.get(), "documentView");
  put(zoomView_.get(), "zoomView");
  put(zoomViewRulerController_.get(), "zoomViewRulerController");
  put(documentViewRulerController_.get(), "documentViewRulerController");
  put(zoomViewSizeController_.get(), "zoomViewSizeController");
  put(documentViewSizeController_.get(), "documentViewSizeController");
  return d;
}
