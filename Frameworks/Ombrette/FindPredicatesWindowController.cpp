/*
 * Builds the find panel in code and reports the search the user has stated in it. The registered
 * loader makes the window and controls, hands them over through connectLayout and then runs
 * awakeFromNib, which writes the values kept so far into the controls and informs the delegate.
 * Afterwards the pop-ups and switches call back through the selectors registered at the top,
 * changing a field or a member, while the push buttons pass their request on through tellDelegate.
 * Before loading, the outlets are null, which is why the accessors test them.
 */
#include "Frameworks/Ombrette/FindPredicatesWindowController.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

// Actions are looked up under these names, so a selector given to popUp, checkBox or buttonCell
// has to be listed here with the same spelling, colon included.
NS_REGISTER_CLASS_WITH(FindPredicatesWindowController, ns::WindowController, 0, [](ns::Class& c) {
  using C = FindPredicatesWindowController;
  c.addProtocol("FindPredicateSpecification");
  NS_OPERATION(c, "delegate", &C::delegate);
  NS_OPERATION(c, "setDelegate:", &C::setDelegate);
  NS_OPERATION(c, "findString", &C::findString);
  NS_OPERATION(c, "setFindString:", &C::setFindString);
  NS_OPERATION(c, "findWhat", &C::findWhat);
  NS_OPERATION(c, "findHow", &C::findHow);
  NS_OPERATION(c, "findSource", &C::findSource);
  NS_OPERATION(c, "setFindSource:", &C::setFindSource);
  NS_OPERATION(c, "findLevels", &C::findLevels);
  NS_OPERATION(c, "setFindLevels:", &C::setFindLevels);
  NS_OPERATION(c, "cascadeSearch", &C::cascadeSearch);
  NS_OPERATION(c, "setCascadeSearch:", &C::setCascadeSearch);
  NS_OPERATION(c, "readOmbretteDataIfBecomeKey", &C::readOmbretteDataIfBecomeKey);
  NS_OPERATION(c, "setReadOmbretteDataIfBecomeKey:", &C::setReadOmbretteDataIfBecomeKey);
  NS_OPERATION(c, "writeOmbretteDataIfResignKey", &C::writeOmbretteDataIfResignKey);
  NS_OPERATION(c, "setWriteOmbretteDataIfResignKey:", &C::setWriteOmbretteDataIfResignKey);
  NS_OPERATION(c, "importTableView", &C::importTableView);
  NS_OPERATION(c, "changeFindSource:", &C::changeFindSource);
  NS_OPERATION(c, "changeFindLevels:", &C::changeFindLevels);
  NS_OPERATION(c, "cascadeSearchToggle:", &C::cascadeSearchToggle);
  NS_OPERATION(c, "readWriteToggle:", &C::readWriteToggle);
  NS_OPERATION(c, "newPressed:", &C::newPressed);
  NS_OPERATION(c, "doSearch:", &C::doSearch);
  NS_OPERATION(c, "readOmbretteData:", &C::readOmbretteData);
  NS_OPERATION(c, "writeOmbretteData:", &C::writeOmbretteData);
})

namespace {

using Controller = FindPredicatesWindowController;

Ref<ns::PopUpButton> popUp(Controller* owner, const char* action,
                           std::initializer_list<std::pair<const char*, std::int64_t>> items) {
  auto button = ns::make<ns::PopUpButton>();
  for (auto [title, tag] : items) button->addItem(title, "", tag);
  // Without an action the choice is not reported; findWhat and findHow read it from the pop-up
  // when asked.
  if (action) ns::bindAction(*button, owner, action);
  return button;
}

// A button cell whose clicks send the action with the cell as sender.
Ref<ns::Cell> buttonCell(QAbstractButton* button, Controller* owner, const char* action) {
  auto cell = ns::make<ns::Cell>(button);
  // Weak on both sides, so the connection, which lasts as long as the button, keeps neither the
  // controller nor the cell alive.
  ns::Weak<Controller> target(owner);
  ns::Weak<ns::Cell> sender(cell.get());
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [target, sender, action = ns::checkedAction(owner, action)] {
                     ns::sendAction(target.get(), action, sender.get());
                   });
  return cell;
}

Ref<ns::Cell> checkBox(const char* title, Controller* owner, const char* action) {
  return buttonCell(new QCheckBox(title), owner, action);
}

std::string decimal(std::int64_t n) { return std::to_string(n); }

bool loadFindPredicatesPanel(ns::NibLoading& nib) {
  auto* owner = ns::as<Controller>(nib.owner());
  if (!owner) return false;
  auto window = ns::make<ns::Window>(true);
  window->setTitle("Find Predicates");
  Controller::Outlets o;
  auto* findField = new QLineEdit;
  auto* levelsField = new QLineEdit;
  // Read-only, since findLevels answers from levels_: typed text would not reach that member.
  levelsField->setReadOnly(true);
  auto* sourceField = new QLineEdit;
  o.findNameTextField = ns::make<ns::Cell>(findField);
  o.findLevelsTextField = ns::make<ns::Cell>(levelsField);
  o.findSourceTextField = ns::make<ns::Cell>(sourceField);
  // The tags are what findWhat answers: with "Form Name" chosen it gives 4.
  o.findWhatPopUpButton =
      popUp(owner, nullptr, {{"Name", 0}, {"Type", 2}, {"Form Name", 4}, {"Form", 6}});
  o.findHowPopUpButton = popUp(owner, nullptr, {{"Is", 0}, {"Contains", 1}});
  // A choice here writes its tag into the source field, "Grandparent" putting -2 there. The field
  // stays open for typing, and findSource reads the field, not the menu.
  o.findSourceMenu = popUp(
      owner, "changeFindSource:", {{"This Document", 0}, {"Parent", -1}, {"Grandparent", -2}});
  o.findLevelsMenu = popUp(
      owner, "changeFindLevels:", {{"Unlimited", -2}, {"None", 0}, {"1", 1}, {"2", 2}, {"3", 3}});
  o.cascadeSearchButton = checkBox("Search in Last Result", owner, "cascadeSearchToggle:");
  o.readOmbretteDataIfBecomeKeySwitch = checkBox("Read Data on Key", owner, "readWriteToggle:");
  o.writeOmbretteDataIfResignKeySwitch =
      checkBox("Write Data on Resign Key", owner, "readWriteToggle:");
  o.importTableView = ns::make<ns::TableView>();

  auto* form = new QFormLayout;
  form->addRow("Find", findField);
  form->addRow("What", o.findWhatPopUpButton->widget());
  form->addRow("How", o.findHowPopUpButton->widget());
  auto* source = new QHBoxLayout;
  source->addWidget(sourceField);
  source->addWidget(o.findSourceMenu->widget());
  form->addRow("Source", source);
  auto* levels = new QHBoxLayout;
  levels->addWidget(levelsField);
  levels->addWidget(o.findLevelsMenu->widget());
  form->addRow("Levels", levels);
  form->addRow(o.cascadeSearchButton->control());
  form->addRow(o.readOmbretteDataIfBecomeKeySwitch->control());
  form->addRow(o.writeOmbretteDataIfResignKeySwitch->control());
  auto* buttons = new QHBoxLayout;
  // These cells have no outlet, and their click handlers refer to them weakly, so they are
  // collected here and given to the nib as top-level objects.
  std::vector<Ref<ns::Cell>> buttonCells;
  for (auto [title, action] :
       {std::pair{"New", "newPressed:"}, std::pair{"Search", "doSearch:"},
        std::pair{"Read", "readOmbretteData:"}, std::pair{"Write", "writeOmbretteData:"}}) {
    buttonCells.push_back(buttonCell(new QPushButton(title), owner, action));
    buttons->addWidget(buttonCells.back()->control());
  }
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(o.importTableView->widget());
  window->setContentView(content);
  o.contentView = content;
  nib.addTopLevelObject(window.get());
  for (const auto& cell : buttonCells) nib.addTopLevelObject(cell.get());
  // The outlets have to be in place before awakeFromNib, whose setters write to the controls
  // through them.
  owner->connectLayout(window.get(), std::move(o));
  owner->awakeFromNib();
  return true;
}

}  // namespace

// The name has to match findPredicatesPanelNibName, which the constructor hands to the base class.
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "FindPredicatesPanel",
                loadFindPredicatesPanel)

FindPredicatesWindowController::FindPredicatesWindowController()
    : ns::WindowController(findPredicatesPanelNibName()) {}

FindPredicatesWindowController::~FindPredicatesWindowController() = default;

void FindPredicatesWindowController::connectLayout(ns::Window* window, Outlets outlets) {
  setWindow(window);
  outlets_ = std::move(outlets);
}

// Passing each setter its own stored value changes no member but brings the new control into line
// with it. The source has no member, so its field starts empty and findSource answers 0. The
// delegate hears of the panel last, when the controls already show their values.
void FindPredicatesWindowController::awakeFromNib() {
  setFindLevels(levels_);
  setCascadeSearch(cascadeSearch_);
  setReadOmbretteDataIfBecomeKey(readIfBecomeKey_);
  setWriteOmbretteDataIfResignKey(writeIfResignKey_);
  setFindString(findString_);
  tellDelegate("didLoadFindPredicatesWindowController:");
}

QWidget* FindPredicatesWindowController::importView() {
  // Called for its effect of loading the layout. contentView is a QPointer, so the answer is null
  // once that widget has been destroyed.
  window();
  return outlets_.contentView;
}

// Typing changes the field and not findString_, so the member counts only while there is no field.
std::string FindPredicatesWindowController::findString() const {
  return outlets_.findNameTextField ? outlets_.findNameTextField->stringValue() : findString_;
}

void FindPredicatesWindowController::setFindString(const std::string& text) {
  findString_ = text;
  if (outlets_.findNameTextField) outlets_.findNameTextField->setStringValue(text);
}

namespace {

// Answers 0 without a button or a selection, the same number as "Name" and "Is" carry. A tag
// beyond int is clamped, so 5000000000 would come out as 2147483647.
int selectedTag(const ns::PopUpButton* button) {
  const ns::MenuItem* item = button ? button->selectedItem() : nullptr;
  return item ? static_cast<int>(std::clamp<std::int64_t>(item->tag(), INT_MIN, INT_MAX)) : 0;
}

}  // namespace

int FindPredicatesWindowController::findWhat() const {
  return selectedTag(outlets_.findWhatPopUpButton.get());
}

int FindPredicatesWindowController::findHow() const {
  return selectedTag(outlets_.findHowPopUpButton.get());
}

int FindPredicatesWindowController::findSource() const {
  if (!outlets_.findSourceTextField) return 0;
  // Read as a control reads its integer: a leading number, else 0.
  const std::string text = outlets_.findSourceTextField->stringValue();
  // "-2" gives -2, "3x" gives 3 and "abc" gives 0. For a number too large strtol returns the limit
  // of long, which the clamp then brings into int range.
  const long n = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

// The source lives in its field alone, so a value set before the layout is loaded is not kept.
void FindPredicatesWindowController::setFindSource(int source) {
  if (outlets_.findSourceTextField) outlets_.findSourceTextField->setStringValue(decimal(source));
}

// The member holds the value and the field merely shows it, so this works before loading too;
// awakeFromNib fills the field later.
void FindPredicatesWindowController::setFindLevels(std::int32_t levels) {
  levels_ = levels;
  if (outlets_.findLevelsTextField) outlets_.findLevelsTextField->setStringValue(decimal(levels));
}

void FindPredicatesWindowController::setCascadeSearch(bool flag) {
  cascadeSearch_ = flag;
  if (outlets_.cascadeSearchButton) outlets_.cascadeSearchButton->setState(flag);
}

void FindPredicatesWindowController::setReadOmbretteDataIfBecomeKey(bool flag) {
  readIfBecomeKey_ = flag;
  if (outlets_.readOmbretteDataIfBecomeKeySwitch)
    outlets_.readOmbretteDataIfBecomeKeySwitch->setState(flag);
}

void FindPredicatesWindowController::setWriteOmbretteDataIfResignKey(bool flag) {
  writeIfResignKey_ = flag;
  if (outlets_.writeOmbretteDataIfResignKeySwitch)
    outlets_.writeOmbretteDataIfResignKeySwitch->setState(flag);
}

// Choosing "Parent" sends the pop-up with tag -1, and the field then reads -1. A sender that is no
// pop-up changes nothing.
void FindPredicatesWindowController::changeFindSource(Object* sender) {
  if (auto* menu = ns::as<ns::PopUpButton>(sender)) setFindSource(selectedTag(menu));
}

void FindPredicatesWindowController::changeFindLevels(Object* sender) {
  if (auto* menu = ns::as<ns::PopUpButton>(sender)) setFindLevels(selectedTag(menu));
}

void FindPredicatesWindowController::cascadeSearchToggle(Object* sender) {
  if (auto* button = ns::as<ns::Cell>(sender)) setCascadeSearch(button->state() != 0);
}

void FindPredicatesWindowController::readWriteToggle(Object* sender) {
  auto* button = ns::as<ns::Cell>(sender);
  if (!button) return;
  // The switches are told apart by address. The state is stored directly, as the clicked switch
  // already shows it.
  if (button == outlets_.readOmbretteDataIfBecomeKeySwitch.get())
    readIfBecomeKey_ = button->state() != 0;
  else if (button == outlets_.writeOmbretteDataIfResignKeySwitch.get())
    writeIfResignKey_ = button->state() != 0;
}

void FindPredicatesWindowController::newPressed(Object*) {
  tellDelegate("initSearchWithFindPredicateSpecification:");
}

void FindPredicatesWindowController::doSearch(Object*) {
  tellDelegate("doSearchWithFindPredicateSpecification:");
}

void FindPredicatesWindowController::readOmbretteData(Object*) { tellDelegate("readOmbretteData"); }

void FindPredicatesWindowController::writeOmbretteData(Object*) {
  tellDelegate("writeOmbretteData");
}

void FindPredicatesWindowController::tellDelegate(const char* selector) {
  // The strong reference keeps the delegate alive while it handles the message, although delegate_
  // holds it weakly.
  Ref<Object> d = delegate();
  if (!d || !d->respondsTo(selector)) return;
  // A trailing colon means one argument: "doSearchWithFindPredicateSpecification:" passes the
  // controller, "readOmbretteData" passes nothing. The selector must not be empty, as back() needs
  // a character.
  const bool takesController = std::string_view(selector).back() == ':';
  if (takesController)
    d->perform(selector, {Ref<Object>(this)});
  else
    d->perform(selector);
}
