/*
 * Answers a column browser's questions from the tree of document nodes. Each answer starts at the
 * window's own document and follows the selected rows down to the column asked for, so no copy of
 * the tree is kept here. The one state besides the browser is validStringColumn_, a mark that
 * rises as cells are displayed and falls when a node changes.
 */
#include "Frameworks/TQAppKit/TQSubDocumentsBrowser.h"

#include "Frameworks/TQAppKit/TQSubDocumentNode.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"

using Self = TQSubDocumentsBrowser;

NS_REGISTER_CLASS_WITH(TQSubDocumentsBrowser, TQSubDocumentWindowController, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setBrowser:", &Self::setBrowser);
  NS_OPERATION(c, "validateColumn:", &Self::validateColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &Self::browserIsColumnValid);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &Self::browserNumberOfRowsInColumn);
  NS_OPERATION(c,
               "browser:willDisplayCell:atRow:column:", &Self::browserWillDisplayCellAtRowColumn);
})

// A window with the column browser, its owner the browser's delegate.
NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQSubDocumentsBrowser",
                [](ns::NibLoading& nib) {
                  auto window = ns::make<ns::Window>(false);
                  auto browser = ns::make<ns::Browser>();
                  nib.addTopLevelObject(window.get());
                  nib.addTopLevelObject(browser.get());
                  window->addSubview(*browser);
                  // The owner's class registers setBrowser: for the second name. If the window
                  // can't be connected, the browser is not tried and the load reports failure.
                  return nib.connect(nib.owner(), "window", window.get()) &&
                         nib.connect(nib.owner(), "browser", browser.get());
                })

void TQSubDocumentsBrowser::setBrowser(ns::Browser* browser) {
  browser_ = browser;
  // The delegate has to be in place before any column loads, since rows and cells come from this
  // object.
  if (browser_) browser_->setDelegate(this);
}

void TQSubDocumentsBrowser::windowDidLoad() {
  // A nib that connected no browser still gets a working one here, with its delegate set before
  // column zero is loaded.
  if (!browser_) setBrowser(ns::make<ns::Browser>().get());
  browser_->loadColumnZero();
}

void TQSubDocumentsBrowser::validateColumn(int depth) {
  // The mark is only ever lowered here. With the mark at 3, a change at depth 1 sets it to 0,
  // while a change at depth 5 leaves it alone. It must fall before the browser is told to
  // validate, because the browser's check reads it.
  if (validStringColumn_ >= depth) validStringColumn_ = depth - 1;
  if (browser_) browser_->validateVisibleColumns();
}

// Column 2 with rows 1 and 0 selected before it gives the children of the first child of the
// document's second child. The answer is null when a column on the way has no selection, when its
// row lies past the present children, or when a document on the way has no node.
ns::Array* TQSubDocumentsBrowser::documentsOfBrowserInColumn(ns::Browser* browser, int column) {
  TQSubDocumentNode* node = TQSubDocumentNode::docNodeForDocument(document());
  for (int i = 0; node && i < column; ++i) {
    const int row = browser ? browser->selectedRowInColumn(i) : -1;
    ns::Array* children = node->childDocuments();
    if (row < 0 || static_cast<std::size_t>(row) >= children->count()) return nullptr;
    node = TQSubDocumentNode::docNodeForDocument(
        children->objectAtIndex(static_cast<std::size_t>(row)));
  }
  return node ? node->childDocuments() : nullptr;
}

int TQSubDocumentsBrowser::browserNumberOfRowsInColumn(ns::Browser* browser, int column) {
  ns::Array* docs = documentsOfBrowserInColumn(browser, column);
  return docs ? static_cast<int>(docs->count()) : 0;
}

void TQSubDocumentsBrowser::browserWillDisplayCellAtRowColumn(ns::Browser* browser,
                                                              ns::BrowserCell* cell, int row,
                                                              int column) {
  ns::Array* docs = documentsOfBrowserInColumn(browser, column);
  if (!cell || !docs || row < 0 || static_cast<std::size_t>(row) >= docs->count()) return;
  if (TQSubDocumentNode* n = TQSubDocumentNode::docNodeForDocument(
          docs->objectAtIndex(static_cast<std::size_t>(row)))) {
    cell->setStringValue(n->documentCreationStemma());
    cell->setLeaf(n->childDocuments()->count() == 0);
  } else {
    // A document without a node has no children to list, so it is shown as a leaf under a fixed
    // text.
    cell->setStringValue("Custom Document");
    cell->setLeaf(true);
  }
  cell->setLoaded(true);
  // Raised only after a cell was really filled; the early return above leaves the mark as it was.
  if (column > validStringColumn_) validStringColumn_ = column;
}

// Strictly below the mark: with the mark at 2, columns 0 and 1 are valid and column 2 is not.
bool TQSubDocumentsBrowser::browserIsColumnValid(ns::Browser*, int column) {
  return column < validStringColumn_;
}

std::string TQSubDocumentsBrowser::windowTitleForDocumentDisplayName(const std::string& name) {
  return name.empty() ? "Documents" : "Documents \u2014 " + name;
}
