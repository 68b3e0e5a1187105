/*
 * Connects the melodic plug-in's fields, browser and panels to its stored data, its weight and its
 * point, motif and weight lists. Reading carries values from the plug-in data or the weight into
 * the fields and lists, and writing takes them back under the same names, with the base class
 * doing its part first. A search empties the motif list and forgets the settings it was made with,
 * so weightSettings falls back on the fields. The browser asks this class for its rows and cells,
 * and the flag browserValid, lowered around a validation, makes it ask again.
 */
#include "Ombrettes/ArcolOmbrette/ArcolOmbretteDriver.h"

#include <QApplication>
#include <QColumnView>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Ombrettes/ArcolOmbrette/ArcolData.h"
#include "Platform/AppKit/Image.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

using ns::Object;
using ns::Ref;

// The strings are the selectors by which buttons, menu items and scripts reach these methods, so a
// renamed one must change wherever it is spelled out, such as "doMakeAllMotifs:" in the layout or
// "loadWeight:" in insertCustomMenuCells. Each colon stands for one argument:
// "browser:willDisplayCell:atRow:column:" takes four and "makePredList" none.
NS_REGISTER_CLASS_WITH(ArcolOmbretteDriver, OmbretteDriver, 0, [](ns::Class& c) {
  using D = ArcolOmbretteDriver;
  describeOmbrette<D>(c);
  NS_OPERATION(c, "closeOmbretteWindows", &D::closeOmbretteWindows);
  NS_OPERATION(c, "customAwakeFromNib", &D::customAwakeFromNib);
  NS_OPERATION(c, "setNeighbourhood:span:cardinality:group:paradigm:",
               &D::setNeighbourhoodSpanCardinalityGroupParadigm);
  NS_OPERATION(c, "makePredList", &D::makePredList);
  NS_OPERATION(c, "doMakeAllMotifs:", &D::doMakeAllMotifs);
  NS_OPERATION(c, "makeMotifList", &D::makeMotifList);
  NS_OPERATION(c, "doCalculateMotifWeights:", &D::doCalculateMotifWeights);
  NS_OPERATION(c, "calculateMotifListWeights", &D::calculateMotifListWeights);
  NS_OPERATION(c, "doCalculateWeight:", &D::doCalculateWeight);
  NS_OPERATION(c, "calculateWeight", &D::calculateWeight);
  NS_OPERATION(c, "showWeightText", &D::showWeightText);
  NS_OPERATION(c, "weightTextString", &D::weightTextString);
  NS_OPERATION(c, "makeWeightList", &D::makeWeightList);
  NS_OPERATION(c, "readMotifList", &D::readMotifList);
  NS_OPERATION(c, "writeMotifList", &D::writeMotifList);
  NS_OPERATION(c, "readWeightList", &D::readWeightList);
  NS_OPERATION(c, "writeWeightList", &D::writeWeightList);
  NS_OPERATION(c, "loadWeight:", &D::loadWeight);
  NS_OPERATION(c, "setSelectedCell:", &D::setSelectedCell);
  NS_OPERATION(c, "updateFieldsWithBrowser:", &D::updateFieldsWithBrowser);
  NS_OPERATION(c, "setSelectedMotif:", &D::setSelectedMotif);
  NS_OPERATION(c, "browser", &D::browser);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &D::browserNumberOfRowsInColumn);
  NS_OPERATION(c, "browser:willDisplayCell:atRow:column:", &D::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &D::browserIsColumnValid);
  NS_OPERATION(c, "weightView", &D::weightView);
  NS_OPERATION(c, "motifView", &D::motifView);
})

namespace {

// Selects the first item that matches. Without a match the selection stays as it was, so an
// unknown stored tag or title does not clear the pop-up.
void select(ns::PopUpButton* popUp, auto matches) {
  if (!popUp) return;
  for (std::size_t i = 0; i < popUp->numberOfItems(); ++i)
    if (matches(*popUp->itemAtIndex(i))) return popUp->selectItemAtIndex(i);
}

void selectTag(ns::PopUpButton* popUp, std::int64_t tag) {
  select(popUp, [tag](const ns::MenuItem& item) { return item.tag() == tag; });
}

void selectTitle(ns::PopUpButton* popUp, const std::string& title) {
  select(popUp, [&](const ns::MenuItem& item) { return item.title() == title; });
}

// Gives the title of the item that carries this tag, which need not be the item selected now: the
// weight may have been made with a choice the user has since changed.
std::string selectedTitle(ns::PopUpButton* popUp, std::int64_t tag) {
  if (popUp)
    for (std::size_t i = 0; i < popUp->numberOfItems(); ++i)
      if (popUp->itemAtIndex(i)->tag() == tag) return popUp->itemAtIndex(i)->title();
  return "";
}

// Gives 0 when there is no pop-up or no selection. The layout numbers its items from 1, so 0
// matches none of them.
std::int64_t selectedTag(ns::PopUpButton* popUp) {
  ns::MenuItem* item = popUp ? popUp->selectedItem() : nullptr;
  return item ? item->tag() : 0;
}

std::string text(const QLineEdit* field) {
  return field ? field->text().toStdString() : std::string();
}

void setText(QLineEdit* field, const std::string& value) {
  if (field) field->setText(QString::fromStdString(value));
}

// A stored or parameter number as a field shows it.
std::string shown(double v) { return ns::format("%g", v); }

}  // namespace

// Calls the helper and not closeOmbretteWindows, because only this class's own panels are to be
// closed here; the base part has its own destructor.
ArcolOmbretteDriver::~ArcolOmbretteDriver() { closeOmbretteWindows1(); }

void ArcolOmbretteDriver::setViews(ArcolWeightView* weightView, ArcolMotifView* motifView,
                                   ns::TextView* text) {
  myWeightView = weightView;
  myMotifView = motifView;
  myArcolWeightText = text;
}

// The panel pointers are read while the menu is built, so the layout must have set the panels
// before; an item added earlier would get a null target.
void ArcolOmbretteDriver::insertCustomMenuCells() {
  struct Item {
    const char* title;
    const char* action;
    int panel;  // -1: the driver is the target
  };
  static constexpr Item items[] = {
      {"Weight Function", "orderFront:", WeightFunction},
      {"Weight View", "orderFront:", WeightViewPanel},
      {"Load Weight", "loadWeight:", -1},
      {"Save Weight As", "saveWeightAs:", -1},
      {"Melodic Motifs", "orderFront:", MotifViewPanel},
      {"Graphic Preferences", "orderFront:", GraphicPrefs},
  };
  for (const Item& item : items) {
    // The cast gives both branches the type Object*, which the conditional needs since a window
    // and the driver are different classes.
    Object* target = item.panel >= 0 ? static_cast<Object*>(panels_[item.panel].get()) : this;
    ombretteMenu()->addItemWithTitle(item.title, item.action, "", target);
  }
}

// Each panel is moved out of its slot before it closes. A second run, as when the destructor
// follows closeOmbretteWindows, then finds the slot empty and does not close the panel twice.
void ArcolOmbretteDriver::closeOmbretteWindows1() {
  for (Panel p : {WeightFunction, WeightViewPanel, MotifViewPanel, GraphicPrefs})
    if (Ref<ns::Window> panel = std::move(panels_[p])) panel->performClose(this);
}

void ArcolOmbretteDriver::closeOmbretteWindows() {
  closeOmbretteWindows1();
  OmbretteDriver::closeOmbretteWindows();
}

void ArcolOmbretteDriver::customAwakeFromNib() {
  for (Panel p : {WeightFunction, WeightViewPanel, GraphicPrefs, MotifViewPanel})
    if (ns::Window* panel = panels_[p].get()) {
      // The title doubles as the name under which the frame was saved, so changing a panel's title
      // in the layout also loses its remembered place.
      panel->setFrameUsingName(panel->title());
      panel->setBecomesKeyOnlyIfNeeded(true);
    }
}

// Graphic Preferences is left out: it opens from its menu item only, although hideWindow puts it
// away with the others.
void ArcolOmbretteDriver::showWindow(Object* sender) {
  OmbretteDriver::showWindow(sender);
  for (Panel p : {WeightFunction, WeightViewPanel, MotifViewPanel})
    if (ns::Window* panel = panels_[p].get()) panel->orderFront();
}

void ArcolOmbretteDriver::hideWindow(Object* sender) {
  for (Panel p : {WeightFunction, WeightViewPanel, MotifViewPanel, GraphicPrefs})
    if (ns::Window* panel = panels_[p].get()) panel->orderOut();
  OmbretteDriver::hideWindow(sender);
}

// --- stored data --------------------------------------------------------------

CompoundPredicate* ArcolOmbretteDriver::results() const {
  // Falls back on the data itself when "Results" is absent or is not a compound predicate. The
  // result is null only without data, which is why the writers may dereference it once they have
  // checked ombretteData.
  CompoundPredicate* data = ombretteData();
  if (!data) return nullptr;
  auto* found = ns::as<CompoundPredicate>(data->getFirstPredicateOfNameString("Results"));
  return found ? found : data;
}

// The order matters: the single values fill the fields first, then readMotifList overwrites span
// and cardinality with those of the stored list. With a stored "Motif cardinality" of 3 and a list
// whose card is 4, the field ends up showing 4. The browser is refreshed last, when the lists it
// shows are in place.
void ArcolOmbretteDriver::readCustomData() {
  OmbretteDriver::readCustomData();
  CompoundPredicate* data = ombretteData();
  if (data) {
    auto value = [&](const char* name) { return data->getFirstPredicateOfNameString(name); };
    const Controls& c = controls_;
    if (GenericPredicate* v = value("Neighbourhood"))
      setText(c.neighbourhood, shown(v->floatValue()));
    if (GenericPredicate* v = value("Motif length")) setText(c.span, shown(v->floatValue()));
    if (GenericPredicate* v = value("Motif cardinality")) setText(c.card, shown(v->intValue()));
    if (GenericPredicate* v = value("Symmetry group")) selectTag(c.symmetry.get(), v->intValue());
    if (GenericPredicate* v = value("Gestalt paradigm")) selectTag(c.paradigm.get(), v->intValue());
  }
  makePredList();
  readMotifList();
  readWeightList();
  revalidateBrowser();
  updateFieldsWithBrowser(browser());
}

void ArcolOmbretteDriver::writeCustomData() {
  OmbretteDriver::writeCustomData();
  CompoundPredicate* data = ombretteData();
  OmbretteObject* model = ombretteObject();
  if (!data || !model) return;
  const arcol::Forms forms{*model->listForm(), *model->valueForm()};
  CompoundPredicate& parent = *results();
  auto value = [&](const char* name) -> GenericPredicate& {
    return arcol::valueNamed(*data, parent, name, forms);
  };
  const Controls& c = controls_;
  // Neighbourhood and span are stored as the text typed, while the cardinality goes through
  // fieldSettings to become an integer. The pop-ups are stored by tag, which readCustomData looks
  // up again with selectTag.
  value("Neighbourhood").setStringValue(ns::String::with(text(c.neighbourhood)).get());
  value("Motif length").setStringValue(ns::String::with(text(c.span)).get());
  value("Motif cardinality").setIntValue(fieldSettings().card);
  value("Symmetry group").setIntValue(std::int32_t(selectedTag(c.symmetry.get())));
  value("Gestalt paradigm").setIntValue(std::int32_t(selectedTag(c.paradigm.get())));
  writeMotifList();
  writeWeightList();
}

void ArcolOmbretteDriver::readMotifList() {
  arcol::StoredMotifList stored = arcol::readMotifList(ombretteData());
  myMotifList = std::move(stored.list);
  // The span field is left alone when the list brings no span text, but the cardinality field
  // takes the list's card in either case.
  if (!stored.spanText.empty()) setText(controls_.span, stored.spanText);
  setText(controls_.card, std::to_string(myMotifList->card));
}

void ArcolOmbretteDriver::writeMotifList() {
  CompoundPredicate* data = ombretteData();
  OmbretteObject* model = ombretteObject();
  if (!data || !model) return;
  arcol::writeMotifList(*data, *results(), myMotifList.get(),
                        {*model->listForm(), *model->valueForm()});
}

void ArcolOmbretteDriver::readWeightList() {
  myWeightList = arcol::readWeightList(ombretteData());
  showWeightList();
}

void ArcolOmbretteDriver::writeWeightList() {
  CompoundPredicate* data = ombretteData();
  OmbretteObject* model = ombretteObject();
  if (!data || !model) return;
  arcol::writeWeightList(*data, *results(), myWeightList.get(),
                         {*model->listForm(), *model->valueForm()});
}

// --- weights --------------------------------------------------------------------

void ArcolOmbretteDriver::readWeight() {
  OmbretteDriver::readWeight();
  if (!weight()) return;  // the stored weight list stands
  makeWeightList();
  showWeightList();
}

// Rebuilds the weight list only if the load really changed the weight; a load that gives nothing
// or leaves the same weight keeps the list as it is.
Object* ArcolOmbretteDriver::loadWeight(Object* sender) {
  // Holding a reference keeps the old weight alive through the load. Otherwise a new weight could
  // be placed at the freed address and the comparison below would take it for the old one.
  const Ref<Weight> before(weight());
  Object* loaded = OmbretteDriver::loadWeight(sender);
  if (!loaded || weight() == before.get()) return loaded;
  makeWeightList();
  showWeightList();
  return loaded;
}

// The weight names its group and paradigm by title, unlike the plug-in data, which uses tags;
// hence selectTitle here and selectTag in readCustomData.
void ArcolOmbretteDriver::readWeightParameters() {
  OmbretteDriver::readWeightParameters();
  Weight* w = weight();
  if (!w) return;
  const Controls& c = controls_;
  setText(c.neighbourhood, shown(w->doubleValueOfParameter("Neighbourhood")));
  setText(c.span, shown(w->doubleValueOfParameter("Motif length")));
  setText(c.card, std::to_string(w->intValueOfParameter("Motif cardinality")));
  if (const char* title = w->stringValueOfParameter("Symmetry group"))
    selectTitle(c.symmetry.get(), title);
  if (const char* title = w->stringValueOfParameter("Gestalt paradigm"))
    selectTitle(c.paradigm.get(), title);
}

void ArcolOmbretteDriver::writeWeightParameters() {
  OmbretteDriver::writeWeightParameters();
  Weight* w = weight();
  if (!w) return;
  // Takes the settings the motifs were made and weighed with, not simply the fields, so that edits
  // made since do not get recorded as the parameters of this weight.
  const Settings s = weightSettings();
  w->setParameterToDoubleValue("Neighbourhood", s.epsilon);
  w->setParameterToDoubleValue("Motif length", s.span);
  w->setParameterToIntValue("Motif cardinality", s.card);
  w->setParameterToStringValue("Symmetry group",
                               selectedTitle(controls_.symmetry.get(), s.group).c_str());
  w->setParameterToStringValue("Gestalt paradigm",
                               selectedTitle(controls_.paradigm.get(), s.paradigm).c_str());
}

void ArcolOmbretteDriver::setNeighbourhoodSpanCardinalityGroupParadigm(double epsilon, double span,
                                                                       int card, int group,
                                                                       int paradigm) {
  const Controls& c = controls_;
  setText(c.neighbourhood, shown(epsilon));
  setText(c.span, shown(span));
  setText(c.card, std::to_string(card));
  selectTag(c.symmetry.get(), group);
  selectTag(c.paradigm.get(), paradigm);
}

// An empty or missing field reads as 0, since there is no number to parse.
ArcolOmbretteDriver::Settings ArcolOmbretteDriver::fieldSettings() const {
  const Controls& c = controls_;
  auto number = [](const QLineEdit* field) { return ns::strtodC(text(field).c_str(), nullptr); };
  Settings s;
  // In single precision, as the stored values and parameters read them.
  s.epsilon = double(float(number(c.neighbourhood)));
  s.span = double(float(number(c.span)));
  const double K = number(c.card);
  // Converting a double outside int's range is undefined, so big values are pinned first. "3.7"
  // gives 3, "1e12" gives INT32_MAX and "-1e12" gives INT32_MIN. A NaN fails all three comparisons
  // and also ends as INT32_MIN.
  s.card = K >= -1e9 && K <= 1e9 ? int(K) : K > 0 ? INT32_MAX : INT32_MIN;
  s.group = int(selectedTag(c.symmetry.get()));
  s.paradigm = int(selectedTag(c.paradigm.get()));
  return s;
}

ArcolOmbretteDriver::Settings ArcolOmbretteDriver::weightSettings() const {
  // Say the motifs were made with span 2 and K 3, and the fields were then edited to 5 and 4.
  // Before weighing, this gives span 2 and K 3 with the rest from the fields. After weighing, the
  // recorded settings replace the fields and their K stands, while the span is still the one the
  // motifs were made with.
  Settings s = weighedWith_.value_or(fieldSettings());
  if (madeSpan_) s.span = *madeSpan_;
  if (madeCard_ && !weighedWith_) s.card = *madeCard_;
  return s;
}

// --- search ---------------------------------------------------------------------

void ArcolOmbretteDriver::initSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  // Lowered for the whole search, so that a validation in between, or the one below, reloads
  // columns and does not keep rows of the previous result.
  browserValid = false;
  OmbretteDriver::initSearchWithFindPredicateSpecification(specification);
  // A null sender counts as no selection and sets selPredIndex back to notFound.
  updateFieldsWithBrowser(nullptr);
  makePredList();
  M2D_resizeMotifList(&myMotifList.get(), 0);
  madeSpan_.reset();
  madeCard_.reset();
  weighedWith_.reset();
  if (ns::Browser* b = browser()) {
    b->loadColumnZero();
    b->validateVisibleColumns();
  }
  browserValid = true;
}

void ArcolOmbretteDriver::doSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  browserValid = false;
  OmbretteDriver::doSearchWithFindPredicateSpecification(specification);
  // The cache goes too: a cached layer of the last notes would come back.
  M2D_resizeMotifList(&myMotifList.get(), 0);
  // Cleared before the weight is calculated again, or weightSettings would go on reporting the
  // span and K of motifs that are gone.
  madeSpan_.reset();
  madeCard_.reset();
  weighedWith_.reset();
  doCalculateWeight(nullptr);
  if (ns::Browser* b = browser()) b->validateVisibleColumns();
  showWeightList();
  browserValid = true;
}

// --- the browser ------------------------------------------------------------------

void ArcolOmbretteDriver::revalidateBrowser() {
  // The flag is down only during the call, so it works because the browser asks
  // browserIsColumnValid from within validateVisibleColumns.
  browserValid = false;
  if (ns::Browser* b = browser()) b->validateVisibleColumns();
  browserValid = true;
}

void ArcolOmbretteDriver::updateFieldsWithBrowser(Object* sender) {
  auto* b = ns::as<ns::Browser>(sender);
  const int column = b ? b->selectedColumn() : -1;
  if (column < 0) {
    selPredIndex = notFound;
    return;
  }
  selPredIndex = b->selectedRowInColumn(column);
  setSelectedMotif(b);
  revalidateBrowser();
}

void ArcolOmbretteDriver::setSelectedMotif(Object* sender) {
  auto* b = ns::as<ns::Browser>(sender);
  if (!b || b->selectedColumn() != 2 || !myMotifView) return;
  // The row in the second column is the layer's index itself, so rows 3 and 0 pick the first motif
  // of layer 3, shown as "Motif 1". Both are checked against the list because it may have shrunk
  // since the rows were selected.
  const int k = b->selectedRowInColumn(1), i = b->selectedRowInColumn(2);
  const M2DMotifList& list = myMotifList.get();
  if (k < 0 || std::uint64_t(k) >= list.length || i < 0 || std::uint64_t(i) >= list.layer[k].length)
    return;
  myMotifView->displayMotif(list.layer[k].M2D_motif[i]);
}

// The second column has one row per layer, starting at 0: a list of length 4 gives "0-Motifs" to
// "3-Motifs". The third depends on the row selected in the second and is empty without one.
std::int64_t ArcolOmbretteDriver::browserNumberOfRowsInColumn(ns::Browser* b, std::int64_t column) {
  const M2DMotifList& list = myMotifList.get();
  switch (column) {
    case 0: {
      CompoundPredicate* found = foundPredicates();
      return found ? std::int64_t(found->count()) : 0;
    }
    case 1:
      return std::int64_t(list.length);
    case 2: {
      const int k = b ? b->selectedRowInColumn(1) : -1;
      return k > 0 && std::uint64_t(k) < list.length ? std::int64_t(list.layer[k].length) : 0;
    }
    default:
      ns::log::debug(ns::format("unexpected column=%d", int(column)));
      return 0;
  }
}

void ArcolOmbretteDriver::browserWillDisplayCellAtRowColumn(ns::Browser*, ns::BrowserCell* cell,
                                                            std::int64_t row, std::int64_t column) {
  if (!cell || row < 0) return;
  const M2DMotifList& list = myMotifList.get();
  cell->setLoaded(true);
  switch (column) {
    case 0: {
      CompoundPredicate* found = foundPredicates();
      auto* p = found && std::uint64_t(row) < found->count()
                    ? ns::as<GenericPredicate>(found->getValueAt(std::uint32_t(row)))
                    : nullptr;
      if (!p) return;
      cell->setStringValue(p->nameString() ? p->nameString() : "");
      cell->setLeaf(false);
      const std::string type = p->typeString() ? p->typeString() : "";
      cell->setImage(ns::Image::imageNamed(type));
      // The highlighted picture is found by adding "H" to the type's name, so each pair of images
      // must follow that naming.
      cell->setAlternateImage(ns::Image::imageNamed(type + "H"));
      return;
    }
    case 1: {
      const std::uint64_t n = std::uint64_t(row) < list.length ? list.layer[row].length : 0;
      cell->setStringValue(std::to_string(row) + "-Motifs [" + std::to_string(n) + "]");
      // An empty layer is a leaf, so the browser offers no further column for it.
      cell->setLeaf(n == 0);
      return;
    }
    case 2:
      cell->setStringValue("Motif " + std::to_string(row + 1));
      cell->setLeaf(true);
      return;
    default:
      ns::log::debug(ns::format("unexpected column=%d", int(column)));
  }
}

// The column index is ignored and the answer holds for all columns. Focus inside the column view
// outweighs a lowered browserValid, so a refresh does not reload the columns under the user.
// isAncestorOf does not count the widget itself, so focus on the column view as such does not have
// this effect.
bool ArcolOmbretteDriver::browserIsColumnValid(ns::Browser* b, std::int64_t) const {
  // The column the user works in stays as it is.
  QWidget* focus = QApplication::focusWidget();
  if (b && focus && b->columnView() && b->columnView()->isAncestorOf(focus)) return true;
  return browserValid;
}
