// The document tree: numbers and stemmas, positions and names, children
// moving up when a document closes, the activation order, the cascades that
// ask before discarding an edited descendant, and the sub-documents browser.
#include <gtest/gtest.h>

#include "Frameworks/TQAppKit/TQActivationSubDocument.h"
#include "Frameworks/TQAppKit/TQSubDocumentController.h"
#include "Frameworks/TQAppKit/TQSubDocumentsBrowser.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Menu.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"

using ns::Ref;

namespace {

using Doc = TQActivationSubDocument;

Ref<Doc> newDoc() { return ns::make<Doc>(); }
TQSubDocumentNode& node(Doc* d) { return *d->subDocumentNode(); }
std::string stemma(Doc* d) { return node(d).documentCreationStemma(); }

std::vector<Doc*> children(Doc* d) {
  std::vector<Doc*> out;
  for (const auto& c : *node(d).childDocuments()) out.push_back(ns::as<Doc>(c.get()));
  return out;
}

// A root with two children; the first child has one child of its own.
struct Family {
  Ref<Doc> root = newDoc(), a = newDoc(), b = newDoc(), a1 = newDoc();
  Family() {
    node(root).registerNewChild(a);
    node(root).registerNewChild(b);
    node(a).registerNewChild(a1);
  }
  std::string r() const { return std::to_string(node(root.get()).globalDocumentNr()); }
};

TEST(TQSubDocumentTree, NumbersGrowAndStemmasFollowTheChildCounter) {
  Family f;
  const int first = node(f.root).globalDocumentNr();
  EXPECT_EQ(node(f.a).globalDocumentNr(), first + 1);
  EXPECT_EQ(stemma(f.a), f.r() + ":1");
  EXPECT_EQ(stemma(f.b), f.r() + ":2");
  EXPECT_EQ(stemma(f.a1), f.r() + ":1:1");

  // A closed child's number is never handed out again; the counter goes on.
  f.b->close();
  auto c = newDoc();
  node(f.root).registerNewChild(c);
  EXPECT_EQ(stemma(c), f.r() + ":3");
  EXPECT_GT(node(c).globalDocumentNr(), node(f.a1).globalDocumentNr());
}

TEST(TQSubDocumentTree, ClosingAMiddleDocumentMovesItsChildrenUp) {
  Family f;
  auto a2 = newDoc();
  node(f.a).registerNewChild(a2);
  f.a->close();
  EXPECT_EQ(children(f.root), (std::vector<Doc*>{f.b.get(), f.a1.get(), a2.get()}));
  EXPECT_EQ(node(f.a1).parentDocumentNode(), &node(f.root));
  EXPECT_EQ(stemma(f.a1), f.r() + ":1:1");  // the stemma of its creation
  EXPECT_EQ(node(f.a1).documentPosition(), f.r() + ":2");
  EXPECT_TRUE(children(f.a).empty());
}

TEST(TQSubDocumentTree, ClosingARootMakesItsChildrenRoots) {
  Family f;
  f.root->close();
  EXPECT_EQ(node(f.a).parentDocumentNode(), nullptr);
  EXPECT_EQ(node(f.a).documentPosition(), node(f.a).rootPosition());
  EXPECT_EQ(stemma(f.a).rfind(f.r() + ":", 0), 0u);
}

TEST(TQSubDocumentTree, DisplayNamesShowPathNumberPositionAndStemma) {
  Family f;
  const std::string r = f.r();
  EXPECT_EQ(node(f.root).displayName(), r + " (" + r + ")");
  f.a->close();
  // b is now the first child though it was created second.
  const std::string nb = std::to_string(node(f.b).globalDocumentNr());
  EXPECT_EQ(node(f.b).displayName(), r + "/1 (" + nb + " " + r + ":1 " + r + ":2)");
  // Position equal to the stemma: the stemma is not repeated.
  auto c = newDoc();
  node(f.b).registerNewChild(c);
  const std::string nc = std::to_string(node(c).globalDocumentNr());
  EXPECT_EQ(stemma(c), r + ":2:1");
  EXPECT_EQ(node(c).displayName(), r + "/1/1 (" + nc + " " + r + ":1:1 " + r + ":2:1)");
}

TEST(TQSubDocumentTree, RegisteringRefusesCyclesAndTakesTheChildFromItsFormerParent) {
  Family f;
  node(f.a1).registerNewChild(f.root);  // an ancestor
  node(f.a).registerNewChild(f.a);      // itself
  EXPECT_EQ(node(f.root).parentDocumentNode(), nullptr);
  EXPECT_EQ(children(f.a), (std::vector<Doc*>{f.a1.get()}));

  node(f.b).registerNewChild(f.a1);
  EXPECT_TRUE(children(f.a).empty());
  EXPECT_EQ(children(f.b), (std::vector<Doc*>{f.a1.get()}));
  EXPECT_EQ(node(f.a1).parentDocumentNode(), &node(f.b));
}

TEST(TQSubDocumentTree, ActivationOrderKeepsEachChildOnceMostRecentLast) {
  Family f;
  auto c = ns::make<TQSubDocument>();
  node(f.root).registerNewChild(c);
  f.root->setActiveSubDocument(f.a);
  f.root->setActiveSubDocument(c);
  f.root->setActiveSubDocument(f.b);
  f.root->setActiveSubDocument(f.a);  // moves to the end
  EXPECT_EQ(f.root->subDocActivationList()->count(), 3u);
  EXPECT_EQ(f.root->lastActiveSubDocument(), f.a.get());
  EXPECT_EQ(f.root->lastActiveSubDocumentBut(1), f.b.get());
  EXPECT_EQ(f.root->lastActiveSubDocumentBut(3), nullptr);
  EXPECT_EQ(f.root->lastActiveSubDocumentBut(-1), nullptr);
  // The most recent itself is never answered.
  EXPECT_EQ(f.root->lastActiveSubDocumentOfClassName("TQActivationSubDocument"), f.b.get());
  EXPECT_EQ(f.root->lastActiveSubDocumentOfClassName("TQSubDocument"), c.get());

  // A child becoming key tells its parent; a child leaving drops out.
  f.b->windowDidBecomeKey(nullptr);
  EXPECT_EQ(f.root->lastActiveSubDocument(), f.b.get());
  f.b->close();
  EXPECT_EQ(f.root->lastActiveSubDocument(), f.a.get());
}

TEST(TQSubDocumentTree, CascadesAskAboutEditedDescendantsAndStopAtCancel) {
  ScriptedPanels panels;
  ns::ScopedPanelService use{panels};
  Family f;
  EXPECT_TRUE(node(f.root).canCloseSubDocuments());
  f.a1->updateChangeCount(ns::Document::ChangeDone);
  EXPECT_FALSE(node(f.root).canCloseSubDocuments());

  panels.alertAnswers = {2};  // cancel
  EXPECT_FALSE(node(f.root).closeSubDocuments());
  ASSERT_EQ(panels.alerts.size(), 1u);
  // b (last) closed before the walk reached a's branch; a and a1 stay.
  EXPECT_EQ(children(f.root), (std::vector<Doc*>{f.a.get()}));
  EXPECT_EQ(children(f.a), (std::vector<Doc*>{f.a1.get()}));

  // A save that fails (this kind cannot be saved) stops the action's walk too.
  panels.alertAnswers = {0};  // save
  f.a->closeSelfAndSubDocuments(nullptr);
  EXPECT_EQ(panels.alerts.size(), 3u);  // the question, then why the save failed
  EXPECT_TRUE(f.a1->isDocumentEdited());
  EXPECT_EQ(children(f.root), (std::vector<Doc*>{f.a.get()}));
  EXPECT_EQ(children(f.a), (std::vector<Doc*>{f.a1.get()}));

  panels.alertAnswers = {1};  // don't save
  EXPECT_TRUE(node(f.root).closeSubDocuments());
  EXPECT_TRUE(children(f.root).empty());
  EXPECT_EQ(node(f.a1).parentDocumentNode(), nullptr);
}

TEST(TQSubDocumentTree, WindowTitlesNameTheControllerClass) {
  TQSubDocumentWindowController controller;
  EXPECT_EQ(controller.windowTitleForDocumentDisplayName(""),
            "TQSubDocumentWindowController (no document)");
  EXPECT_EQ(controller.windowTitleForDocumentDisplayName("3 (3)"),
            "TQSubDocumentWindowController 3 (3)");
}

TEST(TQSubDocumentsBrowser, ColumnsFollowTheSelectionAndReloadAfterAChange) {
  Family f;
  auto browser = ns::make<TQSubDocumentsBrowser>();
  f.root->addWindowController(browser);
  auto view = ns::make<ns::Browser>();
  browser->setBrowser(view);
  view->loadColumnZero();
  ASSERT_EQ(view->numberOfRowsInColumn(0), 2);
  EXPECT_EQ(view->loadedCellAtRowColumn(0, 0)->stringValue(), stemma(f.a));
  EXPECT_FALSE(view->loadedCellAtRowColumn(0, 0)->isLeaf());
  EXPECT_TRUE(view->loadedCellAtRowColumn(1, 0)->isLeaf());
  view->selectRowInColumn(0, 0);
  ASSERT_EQ(view->lastColumn(), 1);
  EXPECT_EQ(view->loadedCellAtRowColumn(0, 1)->stringValue(), stemma(f.a1));

  // A document without a node shows as a custom document.
  node(f.a).addChildDocument(ns::make<ns::Document>());
  ASSERT_EQ(view->numberOfRowsInColumn(1), 2);
  EXPECT_EQ(view->loadedCellAtRowColumn(1, 1)->stringValue(), "Custom Document");
}

TEST(TQSubDocumentController, MenuListsTheTypesAndBundlesAreAddedOnce) {
  auto controller = ns::make<TQSubDocumentController>();
  auto cell = ns::MenuItem::with("Add");
  controller->setAddSubToolsMenuCell(cell);
  controller->updateToolsMenu();
  ASSERT_NE(cell->submenu(), nullptr);
  EXPECT_EQ(cell->submenu()->title(), "Add Tool to Doc");
  std::vector<std::string> titles;
  for (const auto& item : cell->submenu()->items()) titles.push_back(item->title());
  EXPECT_EQ(titles,
            (std::vector<std::string>{"TQActivationSubDocument", "PrediBase", "TestDocument"}));

  EXPECT_FALSE(controller->loadBundleFromFile("/nonexistent/Thing.dtxdoc"));
  EXPECT_TRUE(controller->loadBundleFromFile("/elsewhere/PrediBase"));  // a known key
  EXPECT_EQ(controller->docClassDictionary()->count(), 3u);
}

}  // namespace
