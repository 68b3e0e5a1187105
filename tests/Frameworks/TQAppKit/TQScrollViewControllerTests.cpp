// Putting views into scroll views and taking them out, the zoom view, the
// panel's tabs and rulers, the menu of every view and the weak registry.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

#include "Frameworks/TQAppKit/TQScrollViewController.h"
#include "Platform/AppKit/CustomView.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

// A view in a superview's layout, as windows hold them.
struct Placed {
  // addWidget makes the view's widget a child of superview, and Qt deletes child widgets with
  // their parent. The last test in the file relies on that.
  Placed() {
    superview.setLayout(new QVBoxLayout);
    superview.resize(400, 300);
    superview.layout()->addWidget(view->widget());
  }
  QWidget superview;
  ns::Ref<ns::CustomView> view = ns::make<ns::CustomView>();
};

// Answers null both when no controller is registered for the view and when the controller has no
// scroll view, so tests can call it in either state.
QWidget* areaOf(ns::View& view) {
  auto* c = TQScrollViewController::registeredScrollViewControllerForView(&view);
  return c && c->scrollView() ? c->scrollView()->widget() : nullptr;
}

}  // namespace

TEST(TQScrollViewController, PutInOnceTakeOutAndPutInAgain) {
  Placed p;
  p.view->perform("putInTQScrollViewController:", {nullptr});
  QWidget* area = areaOf(*p.view);
  ASSERT_NE(area, nullptr);
  // The scroll view takes over the view's place in the layout, at index 0. The view's widget now
  // sits inside it and is no longer a layout item itself, hence -1.
  EXPECT_EQ(p.superview.layout()->indexOf(area), 0);
  EXPECT_EQ(p.superview.layout()->indexOf(p.view->widget()), -1);
  auto* c = TQScrollViewController::registeredScrollViewControllerForView(p.view.get());
  EXPECT_EQ(c->scrollView()->documentView(), p.view.get());
  EXPECT_TRUE(c->scrollView()->hasHorizontalRuler() && c->scrollView()->rulersVisible());
  p.view->perform("putInTQScrollViewController:", {nullptr});  // left alone
  // A second request must neither nest another scroll view nor replace the controller; the
  // registry still answers the same one.
  EXPECT_EQ(TQScrollViewController::registeredScrollViewControllerForView(p.view.get()), c);

  ns::Weak<ns::CustomView> kept(p.view.get());
  p.view->perform("removeTQScrollViewController:", {nullptr});
  EXPECT_TRUE(kept);
  EXPECT_EQ(TQScrollViewController::registeredScrollViewControllerForView(p.view.get()), nullptr);
  // Taking the view out returns it to its old place in the superview's layout, ready to be put in
  // again.
  EXPECT_EQ(p.superview.layout()->indexOf(p.view->widget()), 0);
  p.view->perform("putInTQScrollViewController:", {nullptr});
  EXPECT_NE(areaOf(*p.view), nullptr);
  p.view->perform("removeTQScrollViewController:", {nullptr});
}

TEST(TQScrollViewController, ZoomViewTabsInOrderAndRulersFollowTheTab) {
  Placed p;
  p.view->perform("putInTQScrollViewControllerInZoomView:", {nullptr});
  auto* c = TQScrollViewController::registeredScrollViewControllerForView(p.view.get());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->zoomView(), nullptr);
  // The nesting is scroll view, then zoom view, then the view itself, so the document view here is
  // the zoom view.
  EXPECT_EQ(c->scrollView()->documentView(), c->zoomView());
  EXPECT_EQ(p.view->widget()->parentWidget(), c->zoomView()->widget());

  p.view->perform("showTQScrollViewController:", {nullptr});
  ns::TabView* tabs = c->controllerView();
  ASSERT_NE(tabs, nullptr);
  std::vector<std::string> ids;
  for (std::int64_t i = 0; i < tabs->numberOfTabViewItems(); ++i)
    ids.push_back(tabs->tabViewItemAtIndex(i)->identifier());
  EXPECT_EQ(ids, (std::vector<std::string>{"DocSize", "DocRuler", "ZoomSize", "ZoomRuler"}));
  // Selecting a ruler tab decides which view the rulers measure: the zoom view for "ZoomRuler",
  // the inner view for "DocRuler".
  tabs->selectTabViewItemWithIdentifier("ZoomRuler");
  EXPECT_EQ(c->scrollView()->horizontalRulerView()->clientView(), c->zoomView());
  tabs->selectTabViewItemWithIdentifier("DocRuler");
  EXPECT_EQ(c->scrollView()->verticalRulerView()->clientView(), p.view.get());
  EXPECT_NE(c->instanceVariables()->objectForKey("zoomViewSizeController"), nullptr);
  p.view->perform("removeTQScrollViewController:", {nullptr});
  // The view itself comes back to the layout, not the zoom view that was wrapped around it.
  EXPECT_EQ(p.superview.layout()->indexOf(p.view->widget()), 0);
}

TEST(TQScrollViewController, WithoutZoomViewTwoTabsAndLayoutTabsReused) {
  Placed p;
  auto c = TQScrollViewController::newScrollViewControllerForViewSetShouldHaveZoomViewSkipIfExists(
      p.view.get(), false, true);
  // The panel's nib is loaded directly, since nothing in this test shows the panel.
  c->loadDefaultNib();
  ASSERT_EQ(c->controllerView()->numberOfTabViewItems(), 2);
  QWidget* sizeView = c->controllerView()->tabViewItemAtIndex(0)->view();
  c->fillTabView();  // the tabs of the identifiers are reused
  EXPECT_EQ(c->controllerView()->numberOfTabViewItems(), 2);
  // Filling again keeps the two tab items but gives them new content views. The old pointer is
  // only compared, never dereferenced, as its widget may be gone.
  EXPECT_NE(c->controllerView()->tabViewItemAtIndex(0)->view(), sizeView);
  TQScrollViewController::registerScrollViewControllerForView(nullptr, p.view.get());
}

TEST(TQScrollViewController, EveryViewGetsTheMenuAppended) {
  auto plain = ns::make<ns::CustomView>();
  plain->perform("setMenuWithTQScrollViewControllerActions:", {nullptr});
  ASSERT_NE(plain->menu(), nullptr);
  // A view without a menu gets a new one with this title. A view with its own menu, as below,
  // keeps its items and has the seven actions appended.
  EXPECT_EQ(plain->menu()->title(), "ScrollView");
  auto own = ns::make<ns::CustomView>();
  auto menu = ns::Menu::withTitle("Own");
  menu->addItemWithTitle("First", "first:", "");
  own->setMenu(menu.get());
  setMenuWithTQScrollViewControllerActions(*own);
  std::vector<std::string> titles;
  for (const auto& item : own->menu()->items()) titles.push_back(item->title());
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "First", "Put in Scrollview", "Put in ZoomView & Scrollview",
                        "Remove from Scrollview", "Show Scrollview Panel", "Print View",
                        "Print Scrollview", "Print Scrollviews Visable Content"}));
  EXPECT_EQ(own->menu()->itemAtIndex(7)->action(), "printScrollViewContent:");
  // The item targets the view itself, so it acts on that view wherever the focus is. Index 7 is
  // the last item: one of its own plus seven added.
  EXPECT_EQ(own->menu()->itemAtIndex(7)->target(), own.get());
}

TEST(TQScrollViewController, ActionsWithoutAControllerDoNothingButPrintViewPrints) {
  TemporaryFolder folder;
  ScriptedPanels panels;
  ns::ScopedPanelService scoped(panels);
  // The scripted service answers the save panel with this path, so printing needs no user and
  // writes into the temporary folder.
  panels.saveAnswers = {folder / "view.pdf"};
  auto view = ns::make<ns::CustomView>();
  view->setFrame({0, 0, 50, 50});
  // All four actions depend on a registered controller. Without one, even the two print actions
  // must not get as far as asking for a file.
  for (const char* action : {"showTQScrollViewController:", "printScrollView:",
                             "printScrollViewContent:", "removeTQScrollViewController:"})
    view->perform(action, {nullptr});
  EXPECT_TRUE(panels.saves.empty());
  // Prints the view itself and needs no controller, so exactly one save panel is asked for.
  view->perform("printScrollViewDocument:", {nullptr});
  EXPECT_EQ(panels.saves.size(), 1u);
}

TEST(TQScrollViewController, AViewThatWentTakesItsEntryAlong) {
  // The registry is shared by the whole process and may hold entries from elsewhere, so the test
  // compares against this count and not against 0.
  const std::size_t before = TQScrollViewController::registeredCount();
  // Declared outside the block and weak, so it outlives the view without keeping the controller
  // alive.
  ns::Weak<TQScrollViewController> controller;
  {
    Placed p;
    p.view->perform("putInTQScrollViewController:", {nullptr});
    controller = TQScrollViewController::registeredScrollViewControllerForView(p.view.get());
    EXPECT_EQ(TQScrollViewController::registeredCount(), before + 1);
  }  // the superview and with it the view's widget go
  EXPECT_EQ(TQScrollViewController::registeredCount(), before);
  // The controller itself must be gone too, not only its entry in the registry.
  EXPECT_FALSE(controller);
}
