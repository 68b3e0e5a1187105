#pragma once
// Puts any view into a scroll view with rulers, optionally with a zoom view
// between them, and takes it out again; offers a panel whose tabs size the
// views and set their rulers. One registry for the process knows each view's
// controller: it holds the views weakly, and a view that went (or whose
// widget went with its window) takes its entry and controller along.

#include <string>

#include "Frameworks/TQAppKit/TQScrollViewRulerController.h"
#include "Frameworks/TQAppKit/TQViewSizeController.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/AppKit/TabView.h"
#include "Platform/AppKit/Window.h"

class TQScrollViewController : public ns::Object {
  NS_CLASS(TQScrollViewController)
 public:
  TQScrollViewController();
  ~TQScrollViewController() override;

  static void registerScrollViewControllerForView(TQScrollViewController* c, ns::View* view);
  static TQScrollViewController* registeredScrollViewControllerForView(const ns::View* view);
  static ns::Ref<TQScrollViewController>
  newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(ns::View* view, bool zoom,
                                                                  bool skip);
  static void addScrollViewActionsToMenuTarget(ns::Menu* menu, ns::Object* target);
  static TQScrollViewController* globalScrollViewController();
  static ns::Ref<TQScrollViewController> newScrollViewController();
  // Live registry entries.
  static std::size_t registeredCount();

  bool loadDefaultNib();
  void showPanel(ns::Object* sender);
  void disposeControllerPanel();
  ns::TabView* controllerView() const { return controllerView_.get(); }
  ns::Window* controllerPanel() const { return controllerPanel_.get(); }
  ns::Ref<TQScrollViewRulerController> newScrollViewRulerController();
  ns::Ref<TQViewSizeController> newViewSizeControllerWithTarget(ns::View* view);
  void setTabViewItemWithIdentifierLabelView(const std::string& identifier,
                                             const std::string& label, QWidget* view);
  void fillTabView();
  void tabViewDidSelectTabViewItem(ns::TabView* tabView, ns::TabViewItem* item);
  void awakeFromNib();
  void setScrollView(ns::ScrollView* s);
  void setDocumentView(ns::View* v);
  void setShouldHaveZoomView(bool flag) { shouldHaveZoomView = flag; }
  void foldViews();
  void makeScrollViewForNewDocumentView(ns::View* view);
  void replaceScrollViewWithDocumentView();
  ns::Ref<ns::Dictionary> instanceVariables() const;

  // Outlets of the layout.
  void setControllerPanel(ns::Window* w) { controllerPanel_ = w; }
  void setControllerView(ns::TabView* t) { controllerView_ = t; }
  void setScrollViewWindow(ns::Window* w) { scrollViewWindow_ = w; }
  ns::Window* scrollViewWindow() const { return scrollViewWindow_.get(); }

  ns::ScrollView* scrollView() const { return scrollView_.get(); }
  ns::View* documentView() const { return documentView_.get(); }
  ns::View* zoomView() const { return zoomView_.get(); }

  const std::string docSizeTitle = "DocSize", zoomSizeTitle = "ZoomSize",
                    docRulerTitle = "DocRuler", zoomRulerTitle = "ZoomRuler";
  bool shouldHaveZoomView = false;

 private:
  ns::Ref<ns::Window> controllerPanel_;
  ns::Ref<ns::TabView> controllerView_;
  ns::Ref<ns::Window> scrollViewWindow_;
  ns::Ref<ns::ScrollView> scrollView_;
  ns::Ref<ns::View> documentView_, zoomView_;
  ns::Ref<TQScrollViewRulerController> zoomViewRulerController_, documentViewRulerController_;
  ns::Ref<TQViewSizeController> zoomViewSizeController_, documentViewSizeController_;
};

// The view group (NSView(TQScale)): the seven menu actions every view
// answers, and the one that gives a view their menu; the sender is unused.
void setMenuWithTQScrollViewControllerActions(ns::View& view, ns::Object* sender = nullptr);
void putInTQScrollViewController(ns::View& view, ns::Object* sender = nullptr);
void putInTQScrollViewControllerInZoomView(ns::View& view, ns::Object* sender = nullptr);
void removeTQScrollViewController(ns::View& view, ns::Object* sender = nullptr);
void showTQScrollViewController(ns::View& view, ns::Object* sender = nullptr);
void printScrollView(ns::View& view, ns::Object* sender = nullptr);
void printScrollViewContent(ns::View& view, ns::Object* sender = nullptr);
void printScrollViewDocument(ns::View& view, ns::Object* sender = nullptr);
