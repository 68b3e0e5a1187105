// The predicate window: the document opens it on its list of all
// predicates, the columns follow the selection, removal moves the
// selection, copy and paste travel between documents, and trees that hold
// themselves end every walk.
#include <gtest/gtest.h>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/PredicateFinder.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Log.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

using ns::Ref;

namespace {

// A document with its window, Scores holding one part of two notes.
struct Window {
  // Builds the tree the tests count on. The browser shows Scores in column 0, Part in column 1,
  // the two notes in column 2 and their E and H in column 3. The part is in place before the
  // window is made, so the window opens on a filled tree.
  Window() {
    doc = ns::make<PrediBaseDocument>();
    part = listPredicate("Part", {note(0, 60).get(), note(1, 62).get()});
    doc->scorePredicate()->setValue(part.get());
    doc->makeWindowControllers();
    manager = ns::as<PredicateManager>(doc->windowControllers().front().get());
  }
  // Closing comes first, while the members are still alive; the manager belongs to the document's
  // window controllers and is only borrowed here.
  ~Window() { doc->close(); }
  GenericPredicate* noteAt(std::uint32_t i) const {
    return ns::as<GenericPredicate>(part->getValueAt(i));
  }
  // Takes the row before the column, as the browser's own cell call does. A cell that is not
  // loaded reads "(none)", so a failed expectation shows text and does not crash.
  std::string rowText(int row, int column) const {
    ns::BrowserCell* cell = manager->browser()->loadedCellAtRowColumn(row, column);
    return cell ? cell->stringValue() : "(none)";
  }

  Ref<PrediBaseDocument> doc;
  Ref<CompoundPredicate> part;
  // A plain pointer into the document's controllers, valid only as long as the document keeps that
  // window.
  PredicateManager* manager = nullptr;
};

}  // namespace

TEST(PredicateManager, TheDocumentOpensItsWindowOnTheListOfAllPredicates) {
  Window w;
  ASSERT_NE(w.manager, nullptr);
  ASSERT_NE(w.manager->window(), nullptr);
  EXPECT_EQ(w.manager->window()->title(), w.doc->displayName());
  EXPECT_NE(w.manager->window()->toolbar(), nullptr);  // the document's coordinator's
  EXPECT_EQ(w.manager->rootPredicate()->name()->str(), "List Of ALL Predicates");
  ns::Browser* browser = w.manager->browser();
  ASSERT_EQ(browser->numberOfRowsInColumn(0), 1);
  // Cell texts start with the row number counted from 1, then the name; a leaf adds its value, as
  // in "2:H: 62" for row 1.
  EXPECT_EQ(w.rowText(0, 0), "1:Scores");
  ns::BrowserCell* scores = browser->loadedCellAtRowColumn(0, 0);
  EXPECT_FALSE(scores->isLeaf());
  EXPECT_NE(scores->image(), nullptr);
  EXPECT_NE(scores->alternateImage(), nullptr);
  EXPECT_EQ(scores->representedObject(), w.doc->scorePredicate());

  // Another document window gets the same columns; a new root reloads both.
  w.doc->addPredicateBrowser(nullptr);
  ASSERT_EQ(w.doc->windowControllers().size(), 2u);
  // A second predicate under a new key becomes a second row in column 0, and both windows must
  // show it without being told one by one.
  w.doc->setPredicateForKey(listPredicate("Other"), "Other");
  for (const auto& c : w.doc->windowControllers())
    EXPECT_EQ(ns::as<PredicateManager>(c.get())->browser()->numberOfRowsInColumn(0), 2);
}

TEST(PredicateManager, SelectingAPredicateTwoLevelsDeepOpensItsPath) {
  Window w;
  // The second note is row 1 of its part, so its path through the columns is row 0, row 0, row 1.
  GenericPredicate* second = w.noteAt(1);
  w.manager->selectPredicate(second);
  ns::Browser* browser = w.manager->browser();
  EXPECT_EQ(browser->selectedRowInColumn(0), 0);
  EXPECT_EQ(browser->selectedRowInColumn(1), 0);
  EXPECT_EQ(browser->selectedRowInColumn(2), 1);
  EXPECT_EQ(w.manager->selectedPredicate(), second);
  EXPECT_EQ(w.doc->selected(), second);
  EXPECT_EQ(w.manager->selectedCell()->representedObject(), second);
  EXPECT_EQ(w.rowText(1, 2), "2:Note");
  EXPECT_EQ(w.rowText(1, 3), "2:H: 62");
  EXPECT_TRUE(browser->loadedCellAtRowColumn(1, 3)->isLeaf());
  // The column is the depth below the root list and the row is the position within the parent,
  // matching what the browser has selected.
  EXPECT_EQ(w.manager->placeOfPredicate(second).row, 1);
  EXPECT_EQ(w.manager->placeOfPredicate(second).column, 2);

  // Siblings only below a parent: none in the first column.
  EXPECT_EQ(w.manager->before(second), w.noteAt(0));
  EXPECT_EQ(w.manager->after(second), nullptr);
  EXPECT_EQ(w.manager->before(w.doc->scorePredicate()), nullptr);

  // A choice in the browser selects and tells the document.
  browser->userSelectsRowInColumn(0, 2);
  // The call above chose row 0 of column 2, the first note; the document must follow the click
  // just as it follows a selection made by code.
  EXPECT_EQ(w.manager->selectedPredicate(), w.noteAt(0));
  EXPECT_EQ(w.doc->selected(), w.noteAt(0));

  w.manager->selectPredicate(nullptr);
  EXPECT_EQ(w.manager->selectedPredicate(), nullptr);
}

TEST(PredicateManager, RemovalSelectsWhatMovedUpOrTheEmptiedContainer) {
  Window w;
  // Setting a value on a list appends it, so the part now holds three notes at rows 0 to 2.
  w.part->setValue(note(2, 64).get());
  // These references keep the notes alive after removal, so the pointer comparisons below cannot
  // meet a freed object or a reused address.
  Ref<ns::Object> middle(w.noteAt(1));
  Ref<ns::Object> last(w.noteAt(2));
  w.manager->selectPredicate(middle.get());
  // Row 1 is cut, the note from row 2 moves up into it, and the selection stays on that row.
  w.manager->cut(nullptr);
  EXPECT_EQ(w.part->count(), 2u);
  EXPECT_EQ(w.manager->selectedPredicate(), last.get());
  EXPECT_TRUE(w.doc->isDocumentEdited());

  w.manager->removePredicate(w.noteAt(1));  // the last row: the one before
  EXPECT_EQ(w.manager->selectedPredicate(), w.noteAt(0));
  // No sibling is left to select, so the selection climbs to the part that has just become empty.
  w.manager->removePredicate(w.noteAt(0));
  EXPECT_EQ(w.manager->selectedPredicate(), w.part.get());

  // Nothing removed: nothing answered, nothing marked.
  w.doc->updateChangeCount(ns::Document::ChangeCleared);
  // The edited mark was cleared just above because the earlier removals had set it. A predicate
  // outside the tree is used so that the removal finds nothing.
  auto stranger = listPredicate("Stranger");
  EXPECT_EQ(w.manager->removePredicate(stranger.get()), nullptr);
  EXPECT_FALSE(w.doc->isDocumentEdited());
}

TEST(PredicateManager, AShownPredicateOutlivesItsRemovalElsewhere) {
  Window w;
  w.manager->selectPredicate(w.noteAt(0));
  // Holding the note here guarantees that its address stays its own, so the last comparison really
  // tests the represented object.
  Ref<ns::Object> shown(w.noteAt(0));
  w.doc->addPredicateBrowser(nullptr);
  // The window added last stands at the end of the list, so this is the second manager and not the
  // one holding the selection.
  auto* other = ns::as<PredicateManager>(w.doc->windowControllers().back().get());
  other->removePredicate(shown.get());
  EXPECT_EQ(w.part->count(), 1u);
  // The first window reloaded: its column shows what is left.
  EXPECT_EQ(w.manager->browser()->numberOfRowsInColumn(2), 1);
  EXPECT_NE(w.manager->browser()->loadedCellAtRowColumn(0, 2)->representedObject(), shown.get());
}

TEST(PredicateManager, WalksEndInTreesThatHoldThemselves) {
  Window w;
  // The loop hangs in the part beside the two notes and is its own child. A search for something
  // absent has to visit the whole tree, so it ends only if the walk notices where it has already
  // been.
  auto loop = listPredicate("Loop");
  loop->addValue(loop.get());
  w.part->setValue(loop.get());
  auto absent = listPredicate("Absent");
  EXPECT_EQ(w.manager->placeOfPredicate(absent.get()).row, -1);
  EXPECT_EQ(w.manager->placeOfPredicate(absent.get()).column, -1);
  // The loop can be met at any depth below itself; the place reported is the first one, as a child
  // of the part in column 2.
  EXPECT_EQ(w.manager->placeOfPredicate(loop.get()).column, 2);
  w.manager->selectPredicate(absent.get());
  EXPECT_EQ(w.manager->selectedPredicate(), nullptr);
  w.manager->selectPredicate(loop.get());
  EXPECT_EQ(w.manager->selectedPredicate(), loop.get());
  // Without this the list would hold itself alive after the test.
  loop->removeValue(loop.get());
}

TEST(PredicateManager, CopyInOneDocumentPastesIntoTheOthersSelection) {
  Window from, to;
  from.manager->selectPredicate(from.noteAt(1));
  from.manager->copy(nullptr);
  ns::Pasteboard& pb = ns::Pasteboard::general();
  ASSERT_NE(pb.dataForType("pred"), nullptr);

  // What is pasted goes into the selected list, at its end: the part has two notes, so the new one
  // lands at index 2.
  to.manager->selectPredicate(to.part.get());
  to.manager->paste(nullptr);
  ASSERT_EQ(to.part->count(), 3u);
  auto* pasted = ns::as<GenericPredicate>(to.part->getValueAt(2));
  ASSERT_NE(pasted, nullptr);
  // A paste makes a new object from the archive, so the two documents never share the note.
  EXPECT_NE(pasted, from.noteAt(1));
  EXPECT_EQ(pasted->name()->str(), "Note");
  EXPECT_EQ(pasted->count(), 2u);
  EXPECT_TRUE(to.doc->isDocumentEdited());

  // A reader asking for text gets the Lisp text of the copy, which pastes too.
  Ref<ns::String> text = pb.stringForType(ns::StringPboardType);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->str().find("\"Note\""), std::string::npos) << text->str();
  // Declaring only the text type drops the archived form, which forces the next paste to read the
  // Lisp text.
  pb.declareTypesOwner({ns::StringPboardType}, nullptr);
  pb.setStringForType(text->str(), ns::StringPboardType);
  to.manager->paste(nullptr);
  ASSERT_EQ(to.part->count(), 4u);
  auto* fromText = ns::as<GenericPredicate>(to.part->getValueAt(3));
  ASSERT_NE(fromText, nullptr);
  EXPECT_EQ(fromText->name()->str(), "Note");
  EXPECT_EQ(fromText->count(), 2u);
}

TEST(PredicateManager, TheLazyTextIsWrittenBeforeItsManagerGoes) {
  ns::Pasteboard& pb = ns::Pasteboard::general();
  {
    // The inner scope destroys the window, and with it the manager that promised the text, before
    // anybody asks for it. The text can be read afterwards only if it was written out on the way.
    Window w;
    w.manager->selectPredicate(w.noteAt(0));
    w.manager->copy(nullptr);
  }
  Ref<ns::String> text = pb.stringForType(ns::StringPboardType);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->str().find("\"Note\""), std::string::npos);
}

TEST(PredicateManager, CopyCutAndPasteBeepWithNothingToWorkOn) {
  Window w;
  const auto beeps = ns::beepCount();
  w.manager->copy(nullptr);
  w.manager->cut(nullptr);
  ns::Pasteboard& pb = ns::Pasteboard::general();
  // A "pred" that is no predicate adds nothing.
  pb.declareTypesOwner({"pred"}, nullptr);
  // A readable archive with the wrong kind of root, a string; the next one cannot be decoded at
  // all.
  pb.setDataForType(*ns::Archiver::archivedDataWithRootObject(ns::String::with("x").get()), "pred");
  w.manager->paste(nullptr);
  pb.declareTypesOwner({"pred"}, nullptr);
  pb.setDataForType(*ns::Data::with("not an archive"), "pred");
  w.manager->paste(nullptr);
  // Lisp text of lists that hold themselves, or of no predicate.
  for (const char* text : {"#1=(\"a\" #1#)", "(", "(\"a\" (1 2) ())"}) {
    // In Lisp notation #1= labels a list and #1# refers back to it, so the first text is a list
    // containing itself. The second is never closed, and the third reads well but describes no
    // predicate.
    pb.declareTypesOwner({ns::StringPboardType}, nullptr);
    pb.setStringForType(text, ns::StringPboardType);
    w.manager->paste(nullptr);
  }
  // Seven beeps: copy and cut without a selection, two unusable archives and three unusable texts.
  EXPECT_EQ(ns::beepCount(), beeps + 7);
  EXPECT_EQ(w.doc->scorePredicate()->count(), 1u);
}

TEST(PredicateManager, ClosingUnbindsAndWarnsOfANotificationFromNoWindow) {
  Window w;
  w.manager->selectPredicate(w.part.get());
  std::vector<std::string> logged;
  // This sink keeps every level, Debug included, so the expectation below allows exactly one line
  // in all.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  // A predicate is passed where a window is expected: the manager warns, but still drops the
  // document's selection.
  w.manager->windowWillClose(w.part.get());
  EXPECT_EQ(logged, std::vector<std::string>{"PredicateManager warning: not a window"});
  EXPECT_EQ(w.doc->selected(), nullptr);
}

TEST(PredicateFinder, TheActiveWindowsDocumentIsSearchedAndShownAsMathText) {
  Window w;
  // Becoming active is what ties the finder to this window's document; the searches below depend
  // on it.
  w.manager->predicateManagerDidBecomeActive();
  auto* coordinator = ns::as<AbstractDistributor>(w.doc->distributor());
  auto* finder = ns::as<PredicateFinder>(coordinator->predicateFinder());
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->manager(), w.doc.get());
  const PredicateFinder::Outlets& o = finder->outlets();
  finder->setManager(w.part.get());  // no manager: ignored
  EXPECT_EQ(finder->manager(), w.doc.get());

  // What and how: name (0), type (2), form name (4), form (6), plus 1 for "has".
  struct Case {
    const char* text;
    std::uint64_t what, how;
    std::size_t found;
  };
  // The search mode is twice the first menu's index plus the second's, so 1 and 0 give 2, a search
  // by type. LIST finds four predicates: Scores, the part and the two notes. "Note" finds the same
  // two notes whether it is matched as "is" or as "has".
  for (const Case& c : {Case{"Note", 0, 0, 2}, Case{"Note", 0, 1, 2}, Case{"LIST", 1, 0, 4},
                        Case{"ListForm", 2, 0, 4}, Case{"Nothing", 0, 0, 0}}) {
    o.findName->setStringValue(c.text);
    o.findWhat->selectItemAtIndex(c.what);
    o.findHow->selectItemAtIndex(c.how);
    finder->doSearch(nullptr);
    // A search without matches may leave no list at all, which counts as zero.
    const std::size_t n = finder->foundPredicates() ? finder->foundPredicates()->count() : 0;
    EXPECT_EQ(n, c.found) << c.text << " " << c.what << " " << c.how;
  }
  o.findName->setStringValue("Note");
  o.findWhat->selectItemAtIndex(0);
  o.findHow->selectItemAtIndex(0);
  finder->doSearch(nullptr);
  const std::string shown = o.mathText->string();
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(shown.rfind("{", 0), 0u);
  EXPECT_NE(shown.find("Note"), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\n}\n");

  // "NIL" shows the last result again; levels 0 search nothing.
  o.findName->setStringValue("NIL");
  finder->doSearch(nullptr);
  EXPECT_EQ(o.mathText->string(), shown);
  o.findLevelsMenu->selectItemAtIndex(1);
  // The menu choice alone does not change the search; this call carries it over into the levels
  // field, which then reads 0.
  finder->changeFindLevels(o.findLevelsMenu.get());
  EXPECT_EQ(o.findLevels->stringValue(), "0");
  o.findName->setStringValue("Note");
  finder->doSearch(nullptr);
  // An empty result is still framed by its braces, so the text is never blank.
  EXPECT_EQ(o.mathText->string(), "{\n}\n");

  // Closing the window unbinds it.
  w.manager->windowWillClose(w.manager->window());
  EXPECT_EQ(finder->manager(), nullptr);
  // With no manager left there is nothing to search, and the call has to return quietly.
  finder->doSearch(nullptr);
  EXPECT_EQ(o.mathText->string(), "{\n}\n");
}
