// Every window the program shows, as a person meets it: each registered
// layout made offscreen, at its default size and at twice it. No visible
// control overlaps a sibling or is smaller than its size hint, tables and
// matrices grow with their window, and every control's target answers the
// action the control sends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Application/ProgramWindow.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/OperatorApplicators.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/TabView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

std::string example() { return std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid"; }

// Parts of Qt's own composite widgets, laid out by Qt.
bool isToolkitPart(const QWidget& w, const QWidget& top) {
  // Walks from the widget up to the top window, so anything nested inside a toolkit part counts as
  // one too. The line edit inside a spin box is caught by its parent. A button on a tab page
  // passes, because the walk meets the stacked widget only as an ancestor that holds content,
  // while the stacked widget asked about itself is a toolkit part.
  for (const QWidget* p = &w; p && p != &top; p = p->parentWidget()) {
    // A tab view's pages and a scroll view's viewport hold content.
    const QString name = p->objectName();
    const bool holdsContent =
        name == "qt_tabwidget_stackedwidget" || name == "qt_scrollarea_viewport";
    if (name.startsWith("qt_") && (p == &w || !holdsContent)) return true;
    if (qobject_cast<const QScrollBar*>(p) || qobject_cast<const QHeaderView*>(p) ||
        qobject_cast<const QSplitterHandle*>(p))
      return true;
    const QWidget* parent = p->parentWidget();
    if (!parent || parent == &top) continue;
    if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
        qobject_cast<const QTabBar*>(parent) || qobject_cast<const QMenuBar*>(parent))
      return true;
    // A scroll area's own frame parts; what its viewport holds is content.
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent))
      if (p != area->viewport()) return true;
  }
  return false;
}

// Names a widget for a failure message by its Qt class, then the first of text, title and
// accessible name that is not empty, then its object name, as in QPushButton "OK" #confirm.
std::string nameOf(const QWidget& w) {
  std::string name = w.metaObject()->className();
  QString text = w.property("text").toString();
  if (text.isEmpty()) text = w.property("title").toString();
  if (text.isEmpty()) text = w.accessibleName();
  if (!text.isEmpty()) name += " \"" + text.toStdString() + "\"";
  if (!w.objectName().isEmpty()) name += " #" + w.objectName().toStdString();
  return name;
}

// Size first, then position in the parent: a rectangle 80 wide and 24 high at x 10, y 5 reads
// 80x24+10+5.
std::string rectText(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
         std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// The least size the layout rule grants a widget in one direction.
int least(int explicitMinimum, QSizePolicy::Policy policy, int hint, int minimumHint) {
  // The order of these tests matters. An ignored hint asks for nothing, and an explicit minimum
  // wins even when it is below the hint. Otherwise a policy that may shrink, such as Preferred,
  // falls back to the minimum hint, and one that may not, such as Fixed, needs the full hint. With
  // hint 90 and minimum hint 40, Preferred gives 40 and Fixed gives 90.
  if (policy == QSizePolicy::Ignored) return 0;
  if (explicitMinimum > 0) return explicitMinimum;
  return (policy & QSizePolicy::ShrinkFlag) ? minimumHint : hint;
}

// Words of a window title that name the program's own classes, run
// together in the code's manner ("ObjectInspectorDriver"), rather than what
// a person knows the window by.
std::vector<std::string> internalNamesIn(const QString& title) {
  std::vector<std::string> found;
  for (const QString& word :
       title.split(QRegularExpression("[^A-Za-z0-9_]+"), Qt::SkipEmptyParts)) {
    // Both conditions must hold: a lower-case letter directly before a capital, and a registered
    // class of that name, with or without the NS prefix. A plain word like "Inspector" lacks the
    // inner capital and is never reported, even if a class bears that name.
    const std::string name = word.toStdString();
    if (word.contains(QRegularExpression("[a-z][A-Z]")) &&
        (ns::Class::named(name) || ns::Class::named("NS" + name)))
      found.push_back(name);
  }
  return found;
}

// Measures the controls visible right now, at their present geometry, and returns one line of text
// for each fault. It changes nothing, so the caller has to choose the size and the tab page and
// let the layout settle first.
std::vector<std::string> faultsOf(QWidget& top) {
  std::vector<std::string> faults;
  // Siblings share their parent's coordinates, so within one group their geometries can be
  // compared directly.
  std::map<QWidget*, std::vector<QWidget*>> byParent;
  for (QWidget* w : top.findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || isToolkitPart(*w, top)) continue;
    // Recorded before the early exit for scroll areas below, so a scroll area is excused from the
    // size check but still takes part in the overlap check.
    byParent[w->parentWidget()].push_back(w);
    // What a scroll view holds may reach beyond it; anything else shows whole.
    const QWidget* parent = w->parentWidget();
    const auto* area =
        parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    // The geometry is in the parent's coordinates, as is the parent's rect, so containment needs
    // no mapping. Only direct children of a viewport are excused; a control deeper inside must
    // still fit its own parent.
    if (!(area && area->viewport() == parent) && !parent->rect().contains(w->geometry()))
      faults.push_back(nameOf(*w) + " " + rectText(w->geometry()) + " is cut off by " +
                       nameOf(*parent) + " " + rectText(parent->rect()));
    // A scroll view that shows all it holds may be as small as that.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w);
        area && !area->horizontalScrollBar()->isVisible() &&
        !area->verticalScrollBar()->isVisible())
      continue;
    // A field that only shows a value shows it whole.
    if (auto* field = qobject_cast<QLineEdit*>(w); field && field->isReadOnly()) {
      const int frame = field->hasFrame() ? 2 * field->style()->pixelMetric(
                                                    QStyle::PM_DefaultFrameWidth, nullptr, field)
                                          : 0;
      const QMargins margins = field->textMargins();
      // The room left for text once frame and margins are taken off. With contents 100 wide, a
      // frame width of 2 and no text margins, it is 100 - 4 - 4 = 92, so a text 92 wide passes and
      // one of 93 is reported.
      const int room = field->contentsRect().width() - frame - 4 - margins.left() - margins.right();
      if (field->fontMetrics().horizontalAdvance(field->text()) > room)
        faults.push_back(nameOf(*w) + " " + rectText(w->geometry()) + " cuts its text");
    }
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint(), minimumHint = w->minimumSizeHint();
    // Each direction is judged by itself, since a widget may have a fixed height and a width free
    // to shrink.
    const int width =
        least(w->minimumWidth(), policy.horizontalPolicy(), hint.width(), minimumHint.width());
    const int height =
        least(w->minimumHeight(), policy.verticalPolicy(), hint.height(), minimumHint.height());
    if (w->width() < width || w->height() < height)
      faults.push_back(nameOf(*w) + " is " + rectText(w->geometry()) + ", less than " +
                       std::to_string(width) + "x" + std::to_string(height));
  }
  for (auto& [parent, children] : byParent)
    for (std::size_t i = 0; i < children.size(); ++i)
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        // Each pair is compared once. Controls that merely touch share no pixel: one at x 0 with
        // width 10 and another at x 10 give a common width of 0 and pass.
        const QRect common = children[i]->geometry().intersected(children[j]->geometry());
        if (common.width() > 0 && common.height() > 0)
          faults.push_back(nameOf(*children[i]) + " " + rectText(children[i]->geometry()) +
                           " overlaps " + nameOf(*children[j]) + " " +
                           rectText(children[j]->geometry()));
      }
  return faults;
}

// Holds a complete program for one test: its settings, main bundle, coordinator and main window. A
// test brings up windows and calls sweep after each action; sweep hands every new window to check,
// which gathers faults at both sizes and on every tab page.
class LayoutSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // Arguments and settings folder are set before the coordinator and the window are made, so
    // that these start from the temporary folder and not from the settings of whoever runs the
    // test.
    ns::UserDefaults::setProcessArguments({});
    ns::UserDefaults::setConfigurationFolder(folder.path().string());
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    awakeProgramCoordinator(*distributor, *preferences);
    window = std::make_unique<ProgramWindow>(*distributor, *preferences, [] {});
    window->show();
  }
  void TearDown() override {
    // Loops over a copy of the list, so a document that leaves the list as it closes cannot
    // invalidate the iteration.
    for (const auto& d : std::vector(ns::DocumentController::shared().documents())) d->close();
    // The window was built on the distributor and the preferences, which are members and outlive
    // this function, so it goes first. The application's delegate is then cleared before those
    // members are destroyed.
    window.reset();
    ns::Application::shared().setDelegate(nullptr);
    ns::Bundle::setMainBundle(nullptr);
    ns::UserDefaults::setConfigurationFolder("");
    ns::UserDefaults::resetStandardUserDefaults();
  }
  // Checks every window shown since the last step, at its size and at
  // twice it, then hides it, so that each window is met afresh.
  void sweep(const std::string& step) {
    // Lets pending show and layout events run, so that the geometries measured are the settled
    // ones.
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // Hidden windows were met in an earlier step or are not shown yet. The main window stays
      // open for the whole tour and would be measured again at each step, so the test checks it
      // once directly.
      if (!top->isVisible() || qobject_cast<QMenu*>(top) || top == window.get()) continue;
      check(*top, step);
      top->hide();
    }
  }
  // Measures one visible window at its starting size and at twice that, and puts the starting size
  // back at the end. It reports with ADD_FAILURE, so one faulty window does not stop the tour.
  void check(QWidget& top, const std::string& step) {
    const std::string title = step + " (" + top.windowTitle().toStdString() + ")";
    for (const std::string& word : internalNamesIn(top.windowTitle()))
      ADD_FAILURE() << title << ": the title shows the internal name " << word;
    // A window the program leaves to its content is, on the person's
    // screen, as large as that asks, up to two thirds of the screen.
    if (!top.testAttribute(Qt::WA_Resized)) {
      // The two-thirds limit is 1067x667, so a hint of 1400x500 becomes 1067x500. The minimum hint
      // is applied last and wins over the limit. A window that was given a size explicitly keeps
      // it.
      top.resize(top.sizeHint().boundedTo(screen * 2 / 3).expandedTo(top.minimumSizeHint()));
      QApplication::processEvents();
    }
    // Viewports that already scroll at the starting size, noted before any resize so that the
    // growth can be measured against them. An area without a scroll bar shows all it holds and
    // need not grow.
    std::map<QAbstractScrollArea*, QSize> scrolling;
    for (auto* area : top.findChildren<QAbstractScrollArea*>())
      if (area->isVisible() && !isToolkitPart(*area, top) &&
          (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible()))
        scrolling[area] = area->viewport()->size();
    const QSize size = top.size();
    if (size.width() > screen.width() || size.height() > screen.height())
      ADD_FAILURE() << title << ": the window is " << size.width() << "x" << size.height()
                    << ", more than the screen";
    for (int scale : {1, 2}) {
      if (scale == 2) {
        // A window of fixed size cannot be doubled, so it is checked at its one size only.
        if (top.minimumSize() == top.maximumSize()) break;
        top.resize(size * 2);
        QApplication::processEvents();
        for (auto [area, before] : scrolling) {
          const QSize now = area->viewport()->size();
          // Growth in either direction is enough: a viewport going from 300x200 to 300x400 passes,
          // and one that stays at 300x200 is reported.
          if (now.width() <= before.width() && now.height() <= before.height())
            ADD_FAILURE() << title << ": " << nameOf(*area) << " scrolls at " << before.width()
                          << "x" << before.height() << " and does not grow with the window";
        }
      }
      // With TQ_SHOTS set to a folder, a picture of each size is saved there. Runs of other
      // characters become one underscore, so step "About" with window title "Info" gives
      // About_Info__1.png at the first size. The picture is taken before the pages are turned and
      // shows the page then in front.
      if (const char* shots = std::getenv("TQ_SHOTS")) {
        QString name = QString::fromStdString(title);
        name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        top.grab().save(QString(shots) + "/" + name + "_" + QString::number(scale) + ".png");
      }
      for (const std::string& f : faultsOnEveryPage(top))
        ADD_FAILURE() << title << " x" << scale << ": " << f;
    }
    top.resize(size);
  }
  // The faults with each page of each tab view shown in turn.
  static std::set<std::string> faultsOnEveryPage(QWidget& top) {
    // A set, because the page in front is measured again during the turn and the same line may
    // come up more than once.
    std::set<std::string> faults;
    for (const std::string& f : faultsOf(top)) faults.insert(f);
    for (auto* tabs : top.findChildren<QTabWidget*>()) {
      if (!tabs->isVisible()) continue;
      const int shown = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        // Widgets on a page that is not in front are invisible and faultsOf passes over them, so
        // each page has to be brought forward and laid out before it is measured.
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (const std::string& f : faultsOf(top))
          faults.insert("page \"" + tabs->tabText(i).toStdString() + "\": " + f);
      }
      // Puts the original page back, so that the next size and the later steps start from the page
      // the program chose.
      tabs->setCurrentIndex(shown);
    }
    return faults;
  }
  // The coordinator of the document opened first.
  Distributor& documentCoordinator() {
    // Needs an open document, since front() on an empty list is undefined. The test calls this
    // only after the step that opens the example.
    auto* doc = ns::DocumentController::shared().documents().front().get();
    return *ns::as<Distributor>(ns::as<VudeDocument>(doc)->distributor());
  }

  // The screen a person meets the program on, as in the tries this sweep
  // stands for.
  static constexpr QSize screen{1600, 1000};
  // The bindings whose target does not answer their action, as logged while
  // the layouts load; every other line goes on to standard error.
  std::vector<std::string> unanswered;
  // Declared after the list it fills and before the coordinator, so it is listening while the
  // coordinator is made and until it is gone. Matching lines are copied into the list, since the
  // view need not outlive the call. Debug lines are dropped.
  ns::log::ScopedSink listening{[this](ns::log::Level level, std::string_view line) {
    if (line.find(" does not answer ") != std::string_view::npos)
      unanswered.emplace_back(line);
    else if (level != ns::log::Level::Debug)
      std::cerr << line << '\n';
  }};
  TemporaryFolder folder;
  ScriptedPanels panels;
  // Refers to the scripted panels, so it is declared after them and destroyed before them.
  ns::ScopedPanelService answering{panels};
  ns::Ref<Distributor> distributor = ns::make<Distributor>();
  ns::Ref<OmbrinoPreferences> preferences = ns::make<OmbrinoPreferences>();
  std::unique_ptr<ProgramWindow> window;
};

TEST_F(LayoutSweep, EveryWindowFitsItsContent) {
  // The program as a person goes through it, and the layouts each step makes.
  std::set<std::string> made;
  // One stop of the tour: act, sweep what appeared, then note the layouts. The names are given by
  // hand and not detected, and a noted layout is left out of the closing pass. A name should
  // therefore be listed only where the action really shows that layout.
  auto step = [&](const std::string& name, std::initializer_list<const char*> layouts,
                  const std::function<void()>& action) {
    action();
    sweep(name);
    made.insert(layouts.begin(), layouts.end());
  };
  // Done directly, because sweep leaves the main window out.
  check(*window, "main window");
  step("About", {"Info"}, [&] { window->action("Help", "About")->trigger(); });
  step("Preferences", {}, [&] { window->action("File", "Preferences...")->trigger(); });
  step("the example", {"PrediBaseBrowser"}, [&] { openFilesNamedIn({example()}); });
  auto* doc = ns::as<VudeDocument>(ns::DocumentController::shared().documents().front().get());
  ASSERT_TRUE(doc);
  PredicateManager* manager = nullptr;
  for (const auto& c : doc->windowControllers())
    if (auto* m = ns::as<PredicateManager>(c.get())) manager = m;
  // The later steps work through this manager and the document's open windows, so the test stops
  // here if the example did not bring one up.
  ASSERT_TRUE(manager);
  step("Documents Browser", {"TQSubDocumentsBrowser"},
       [&] { manager->perform("addSubDocumentsBrowser:", {ns::Ref<ns::Object>()}); });
  step("Add Tool to Doc", {"TestBrowser"}, [&] {
    // The sweep of an earlier step hid this window, so it is brought forward again before the menu
    // is used, and is measured once more along with the tool.
    manager->window()->makeKeyAndOrderFront();
    for (QAction* top : window->menuBar()->actions())
      if (top->text() == "Add Tool to Doc")
        for (QAction* a : top->menu()->actions())
          if (a->text() == "TestDocument") a->trigger();
  });
  step("Inspector", {"InspectorDriver", "DefaultInspector"},
       [&] { window->action("Tools", "Inspector")->trigger(); });
  step("Predicate Finder", {"Find"},
       [&] { window->action("Tools", "Predicate Finder")->trigger(); });
  step("Form Manager", {"FormBrowser"},
       [&] { window->action("Tools", "Form Manager")->trigger(); });
  step("Script Console", {}, [&] { window->action("Tools", "Script Console")->trigger(); });

  // Loaded outside a step, so a window that appears on loading is met by the sweep of the next
  // step. The tool is then found under its name with a running number, here Tonvel_1.
  documentCoordinator().newToolsFromLoadingBuiltIn("Tonvel.ombrette");
  auto* driver = ns::as<OmbretteDriver>(documentCoordinator().toolForKey("Tonvel_1"));
  ASSERT_TRUE(driver);
  step("the harmonic plug-in", {"TonvelOmbrette", "TQTableDataView"}, [&] {
    bool ended = false;
    driver->performStepsUntil(2);
    // The callback may come only once events are processed, so the loop pumps them until it does.
    // It writes to a local variable by reference, which is another reason not to leave before it
    // has run.
    driver->afterSteps([&](const StepsReport&) { ended = true; });
    while (!ended) QApplication::processEvents();
  });
  step("its Import tab", {}, [&] {
    // The previous sweep hid the window, and only visible windows are checked.
    driver->myWindow()->makeKeyAndOrderFront();
    driver->tabView()->selectTabViewItemWithIdentifier("Import");
  });
  step("its find panel", {"FindPredicatesPanel"},
       [&] { driver->perform("showFindPredicatesWindow:", {ns::Ref<ns::Object>()}); });
  for (const auto& item : driver->ombretteMenu()->items()) {
    const std::string& title = item->title();
    // The driver is needed until the end of the tour, for its weight, its browser and its views,
    // so Close is not sent to it. A disabled item would do nothing for a person either.
    if (title == "Close" || title == "Hide" || title == "Show" || title == "Load Weight" ||
        title == "Save Weight As" || !item->isEnabled())
      continue;
    step(title, {}, [&] { item->sendAction(); });
    // Noted only when the item was really met. If it is missing or disabled, the layout stays
    // unnoted and the closing pass makes it on its own.
    if (title == "Viterbi Settings") made.insert("TQChordProbabilityController");
  }

  // The mark-shaping plug-in: its window, panels and every section.
  documentCoordinator().newToolsFromLoadingBuiltIn("Aspexa.ombrette");
  auto* marks = ns::as<OmbretteDriver>(documentCoordinator().toolForKey("Aspexa_1"));
  ASSERT_TRUE(marks);
  step("the mark-shaping plug-in", {"AspexaOmbrette"}, [&] {
    marks->myWindow()->makeKeyAndOrderFront();
    marks->tabView()->selectTabViewItemWithIdentifier("Evaluation");
  });
  // These three bring no layout that needs noting, while each selector in the next list is paired
  // with the layout of its section.
  for (const char* show : {"showAbsDynamics:", "showRelDynamics:", "showRelTempo:"})
    step(show, {}, [&] { marks->perform(show, {ns::Ref<ns::Object>()}); });
  for (const auto& [show, section] : std::initializer_list<std::pair<const char*, const char*>>{
           {"showArticulation:", "Articulation"},
           {"showArpeggio:", "Arpeggio"},
           {"showOrnaments:", "Ornaments"},
           {"showTuning:", "Tuning"},
           {"showOthers:", "Other"}}) {
    const char* selector = show;  // clang 14 cannot capture a structured binding
    step(selector, {section}, [&] { marks->perform(selector, {ns::Ref<ns::Object>()}); });
  }

  // The motif-analysis plug-in: its window after its search, and its panels.
  documentCoordinator().newToolsFromLoadingBuiltIn("ArcolPatch.ombrette");
  auto* patch = ns::as<OmbretteDriver>(documentCoordinator().toolForKey("ArcolPatch_1"));
  ASSERT_TRUE(patch);
  step("the motif-analysis plug-in", {"ArcolPatchOmbrette", "ArcolPatchDocument"}, [&] {
    bool ended = false;
    patch->performStepsUntil(1);
    patch->afterSteps([&](const StepsReport&) { ended = true; });
    while (!ended) QApplication::processEvents();
    patch->myWindow()->makeKeyAndOrderFront();
  });
  step("its panels", {}, [&] {
    // The buttons are reached through the plug-in's own table of outlets: outlet to cell, cell to
    // Qt control, then a click as a person would make it. Both panels open in one step and are
    // measured by the same sweep.
    const ns::Ref<ns::Object> outlets = patch->perform("windowController")->perform("outlets");
    for (const char* button : {"motifFilterPanelButton", "detailsButton"})
      qobject_cast<QAbstractButton*>(
          ns::as<ns::Cell>(ns::as<ns::Dictionary>(outlets.get())->objectForKey(button))->control())
          ->click();
  });

  // The inspector on each kind of object.
  auto* inspector = ns::as<ObjectInspectorDriver>(distributor->globalInspector());
  ASSERT_TRUE(inspector);
  // Walks down the example's own data: the score, its value at index 1 as a part, the part's last
  // entry as a note, and the note's first value as the onset. Each level gives the inspector a
  // different kind of object.
  auto* score = ns::as<CompoundPredicate>(doc->scorePredicate()->getValueAt(0));
  auto* part = ns::as<CompoundPredicate>(score->getValueAt(1));
  auto* note = ns::as<CompoundPredicate>(part->getValueAt(part->count() - 1));
  auto* onset = ns::as<GenericPredicate>(note->getValueAt(0));
  const std::tuple<const char*, const char*, ns::Object*> patients[] = {
      {"a score", "ListInspector", score},
      {"a value", "ValueInspector", onset},
      {"a list form", "CompoundFormInspector", score->form()},
      {"a value form", "SimpleFormInspector", onset->form()},
      {"a weight", "WeightInspector", driver->weight()},
  };
  for (auto [what, layout, patient] : patients)
    step("the inspector on " + std::string(what), {layout}, [&] {
      inspector->perform("setSelectedObject:", {ns::Ref<ns::Object>(patient)});
      // Shown anew for each patient, since the sweep after the previous one hid the panel.
      inspector->showInspectorPanel(nullptr);
    });
  // A performance score, an operator and a field operator, each in its
  // inspector; the operator dialogs are checked while they run.
  auto root = ns::make<LocalGestura>();
  // Two small events, (0, 60) and (2, 64), give the performance score a kernel before an operator
  // is attached to it.
  const double notes[2][2] = {{0, 60}, {2, 64}};
  auto kernel = ns::Array::mutableArray();
  for (const auto& n : notes) kernel->addObject(MatrixEvent::newFromPointerWithSpace(n, 3).get());
  root->setKernel(kernel.get());
  auto* op = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  // Must come before the table of scores below, which takes the field operator as the first
  // daughter of op.
  GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, op);
  // A new score is named after its class; a person names the ones shown.
  root->setNameString("Minuet");
  // Without a name of its own the operator would carry its class name, and a title containing
  // "PerformanceOperator" would be reported by internalNamesIn.
  op->setNameString("Tempo");
  const std::tuple<const char*, const char*, ns::Object*> scores[] = {
      {"a performance score", "LGInspector", root.get()},
      {"an operator", "PerformanceOperatorInspector", op},
      {"a field operator", "GenericFieldOperatorInspector", op->daughterAt(0)},
  };
  for (auto [what, layout, patient] : scores)
    step("the inspector on " + std::string(what), {layout}, [&] {
      inspector->perform("setSelectedObject:", {ns::Ref<ns::Object>(patient)});
      inspector->showInspectorPanel(nullptr);
    });
  for (const ns::Ref<GenericOperatorApplicator>& dialog :
       {ns::make<GenericOperatorApplicator>(),
        ns::Ref<GenericOperatorApplicator>(ns::make<PerformanceOperatorApplicator>()),
        ns::Ref<GenericOperatorApplicator>(ns::make<GenericSplitterApplicator>())}) {
    const std::string layout = dialog->className();
    step("the dialog " + layout, {}, [&] {
      // The dialog blocks inside runDialog, so the check cannot wait for the sweep after the step.
      // This answer is installed beforehand, measures the window while the dialog runs, then sends
      // cancel so that runDialog returns, with 0 expected for a cancelled dialog.
      ns::ScopedModalAnswer answer([&](ns::Window& window) {
        check(*window.widget(), "the dialog " + layout);
        ns::sendAction(dialog.get(), "cancel:", nullptr);
      });
      dialog->initFromLG(op);
      EXPECT_EQ(dialog->runDialog(), 0) << layout;
    });
    made.insert(layout);
  }
  step("the inspector on a chord", {"ChordInspector"}, [&] {
    auto* browser = ns::as<ns::Browser>(driver->perform("browser").get());
    // Selects the first entry of the first column, so that the inspector has a chord to show when
    // its panel opens.
    browser->userSelectsRowInColumn(0, 0);
    inspector->showInspectorPanel(nullptr);
  });
  step("an emancipated inspector", {"ResizableInspectorDriver"},
       [&] { inspector->perform("emancipatedCopyOfInspector:", {ns::Ref<ns::Object>()}); });

  step("a view put in a scroll view",
       {"TQScrollViewController", "TQScrollViewRulerController", "TQViewSizeController"}, [&] {
         ns::Ref<ns::Object> view = driver->perform("weightView");
         // The view has to be inside a scroll view controller before that controller can be shown,
         // so the order of these two calls matters.
         view->perform("putInTQScrollViewController:", {ns::Ref<ns::Object>()});
         view->perform("showTQScrollViewController:", {ns::Ref<ns::Object>()});
       });
  step("a table's text", {"TQTableViewTextController"}, [&] {
    auto table = ns::make<TQTableDataViewController>();
    table->showTableViewTextController(nullptr);
  });
  // Made outside the step, so the driver owning the windows is still alive while they are swept.
  auto plain = ns::make<OmbretteDriver>();
  step("a plug-in without a layout", {"DefaultOmbrette"}, [&] {
    auto names = ns::Dictionary::mutableDictionary();
    // The driver is named as the layout's owner, which is how its window and info panel come to be
    // set for the two calls after the load.
    names->setObjectForKey(plain.get(), "NSOwner");
    ns::NibRegistry::loadNibFromBundle("Ombrette", "DefaultOmbrette", *names);
    plain->myWindow()->orderFront();
    plain->myInfoPanel()->orderFront();
  });

  // What the tour does not reach is made on its own, its windows shown.
  for (auto kind : {ns::NibRegistry::BundleKind::Framework,
                    ns::NibRegistry::BundleKind::Application, ns::NibRegistry::BundleKind::PlugIn})
    for (const std::string& bundle : ns::NibRegistry::bundlesOfKind(kind))
      for (const std::string& layout : ns::NibRegistry::nibsOfBundle(bundle)) {
        // Layouts noted by the tour were met with real content and are not made a second time. A
        // layout newly added to a bundle is picked up here without any change to the test.
        if (made.count(layout)) continue;
        auto names = ns::Dictionary::mutableDictionary();
        // A bare object stands in as owner, since nothing is driven here. It and the array of
        // top-level objects live to the end of the pass, past the sweep that measures the windows.
        auto owner = ns::make<ns::Object>();
        auto objects = ns::Array::mutableArray();
        names->setObjectForKey(owner.get(), "NSOwner");
        names->setObjectForKey(objects.get(), "NSTopLevelObjects");
        // Loading does not hand back the windows it makes, so they are found by comparing the
        // top-level widgets before and after.
        const QWidgetList before = QApplication::topLevelWidgets();
        ns::NibRegistry::loadNibFromBundle(bundle, layout, *names);
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (!before.contains(w) && !qobject_cast<QMenu*>(w)) {
            // Shown whether or not the layout would open it by itself, because sweep passes over
            // hidden windows.
            w->show();
            ++shown;
          }
        // A layout that makes only views or menus would otherwise slip through with nothing
        // measured.
        EXPECT_GT(shown, 0) << "the layout " << layout << " of " << bundle
                            << " made no window on its own: give it a step of the tour";
        sweep("the layout " + layout);
      }
  // Reported last, once every layout has been loaded, so that the list also covers those made in
  // the closing pass.
  for (const std::string& line : unanswered) ADD_FAILURE() << line;
}

}  // namespace
