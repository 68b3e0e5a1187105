#include "Frameworks/Ombrino/ObjectInspectorDriver.h"

#include <QTabBar>
#include <QVBoxLayout>
#include <filesystem>

#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Frameworks/Ombrino/GlobalInspectorHolder.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"

using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(ObjectInspectorDriver, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setObjectInspector:", &ObjectInspectorDriver::setObjectInspector);
  NS_OPERATION(c, "setSelectedObject:", &ObjectInspectorDriver::setSelectedObject);
  NS_OPERATION(c, "deselect:", &ObjectInspectorDriver::deselect);
  NS_OPERATION(c, "displayPatient:", &ObjectInspectorDriver::displayPatient);
  NS_OPERATION(c, "patient", &ObjectInspectorDriver::patient);
  NS_OPERATION(c, "update", &ObjectInspectorDriver::update);
  NS_OPERATION(c, "setPatientEdited:", &ObjectInspectorDriver::setPatientEdited);
  NS_OPERATION(c, "revert:", &ObjectInspectorDriver::revert);
  NS_OPERATION(c,
               "debugSelectInspectorSubview:", &ObjectInspectorDriver::debugSelectInspectorSubview);
  NS_OPERATION(c, "showInspectorSubview:", &ObjectInspectorDriver::showInspectorSubview);
  NS_OPERATION(c, "showInspectorPanel:", &ObjectInspectorDriver::showInspectorPanel);
  NS_OPERATION(c, "windowWillClose:", &ObjectInspectorDriver::windowWillClose);
  NS_OPERATION(c, "windowShouldClose:", &ObjectInspectorDriver::windowShouldClose);
  NS_OPERATION(c,
               "showKVBrowserWithSelection:", &ObjectInspectorDriver::showKVBrowserWithSelection);
  NS_OPERATION(c, "setShortInfo:", &ObjectInspectorDriver::setShortInfo);
  NS_OPERATION(c, "setManager:", &ObjectInspectorDriver::setManager);
  NS_OPERATION(c, "emancipatedCopyOfInspector:",
               static_cast<void (ObjectInspectorDriver::*)(Object*)>(
                   &ObjectInspectorDriver::emancipatedCopyOfInspector));
})

namespace {

std::string inspectorNibFileOf(Object* o) {
  if (!o || !o->respondsTo("inspectorNibFile")) return {};
  auto name = ns::as<ns::String>(o->perform("inspectorNibFile"));
  return name ? name->str() : std::string();
}

// The driver layouts: the global one and the resizable copy.
bool loadDriverLayout(ns::NibLoading& nib, bool resizable) {
  auto driver = ns::make<ObjectInspectorDriver>();
  driver->setOwner(resizable ? nullptr : nib.owner());
  driver->makePanel(resizable);
  bool connected = nib.connect(nib.owner(), "globalInspector", driver.get());
  driver->awakeFromNib();
  return connected;
}

// The default inspector: one page that says the object has no inspector of its own.
bool loadDefaultInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<GenericObjectInspector>();
  auto* container = new QWidget;
  container->setLayout(new QVBoxLayout);
  auto* page = new QGroupBox("Object", container);
  page->setLayout(new QVBoxLayout);
  page->layout()->addWidget(new QLabel("No inspector for this object"));
  container->layout()->addWidget(page);
  inspector->setSubviewContainer(container);
  inspector->awakeFromNib();
  return nib.connect(nib.owner(), "objectInspector", inspector.get());
}

}  // namespace

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "InspectorDriver",
                [](ns::NibLoading& nib) { return loadDriverLayout(nib, false); })
NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "ResizableInspectorDriver",
                [](ns::NibLoading& nib) { return loadDriverLayout(nib, true); })
NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "DefaultInspector",
                [](ns::NibLoading& nib) { return loadDefaultInspector(nib); })

ObjectInspectorDriver::ObjectInspectorDriver() = default;

ObjectInspectorDriver::~ObjectInspectorDriver() {
  if (inspectorPanel_) inspectorPanel_->setDelegate(nullptr);
}

namespace {
// The box's size while it shows nothing, and the least it ever is.
constexpr QSize boxLeastSize{280, 320};
}  // namespace

void ObjectInspectorDriver::makePanel(bool resizable) {
  inspectorPanel_ = ns::make<ns::Window>();
  inspectorPanel_->setTitle("Inspector");
  inspectorPanel_->setDelegate(this);
  auto* layout = static_cast<QVBoxLayout*>(inspectorPanel_->contentView()->layout());
  shortInfoTextField_ = new QLabel;
  inspectorMenuBtn_ = ns::make<ns::PopUpButton>();
  inspectorBox_ = new QGroupBox;
  inspectorBox_->setLayout(new QVBoxLayout);
  inspectorBox_->setMinimumSize(boxLeastSize);
  tabView_ = new QTabWidget(inspectorPanel_->widget());
  // The page menu chooses the pages: the tab view shows no tabs of its own.
  tabView_->tabBar()->hide();
  tabView_->hide();
  layout->addWidget(shortInfoTextField_);
  layout->addWidget(inspectorMenuBtn_->widget());
  layout->addWidget(inspectorBox_, 1);
  inspectorPanel_->setShowsResizeIndicator(resizable);
}

void ObjectInspectorDriver::awakeFromNib() {
  if (isAwake_) return;
  isAwake_ = true;
  if (inspectorPanel_) {
    inspectorPanel_->setFrameUsingName(className());
    inspectorPanel_->setBecomesKeyOnlyIfNeeded(true);
  }
  if (inspectorMenuBtn_) ns::bindAction(*inspectorMenuBtn_, this, "debugSelectInspectorSubview:");
  loadDefaultInspector();
  if (objectInspector_) {
    objectInspector_->setOwner(this);
    objectInspector_->setUpMenu();
    selectInspectorSubview(nullptr);
  }
}

void ObjectInspectorDriver::setManager(Object* manager) {
  if (manager == manager_.get() || manager == this) return;
  manager_ = manager;
}

Object* ObjectInspectorDriver::patient() const {
  return objectInspector_ ? objectInspector_->patient() : nullptr;
}

Object* ObjectInspectorDriver::savedPatient() const {
  return objectInspector_ ? objectInspector_->savedPatient() : nullptr;
}

void ObjectInspectorDriver::setPatientEdited(bool edited) {
  if (objectInspector_) objectInspector_->setPatientEdited(edited);
}

QWidget* ObjectInspectorDriver::boxContentView() const {
  if (!inspectorBox_) return nullptr;
  for (QObject* child : inspectorBox_->children())
    if (auto* w = qobject_cast<QWidget*>(child)) return w;
  return nullptr;
}

void ObjectInspectorDriver::setBoxContentView(QWidget* view) {
  if (!inspectorBox_) return;
  if (QWidget* old = boxContentView(); old && old != view) {
    // The panel keeps what leaves the box until its page takes it back.
    old->hide();
    old->setParent(inspectorPanel_ ? inspectorPanel_->widget() : nullptr);
  }
  if (view) {
    // The page keeps its size, centred in the box, and the panel grows to
    // hold it.
    view->setMinimumSize(view->sizeHint());
    inspectorBox_->layout()->addWidget(view);
    inspectorBox_->layout()->setAlignment(view, Qt::AlignCenter);
    view->show();
    inspectorBox_->setMinimumSize(boxLeastSize.expandedTo(inspectorBox_->minimumSizeHint()));
    if (QWidget* panel = inspectorPanel_ ? inspectorPanel_->widget() : nullptr) {
      panel->layout()->activate();
      const QSize fits = panel->size().expandedTo(panel->minimumSizeHint());
      if (inspectorPanel_->showsResizeIndicator())
        panel->resize(fits);
      else
        inspectorPanel_->setFrame({panel->pos(), fits});
    }
  }
}

void ObjectInspectorDriver::setSelectedObject(Object* object) {
  if (object && !object->respondsTo("inspectorNibFile")) return showKVBrowserForObject(object);
  // The old selection may be the only owner of the patient compared below.
  Ref<Object> previous = std::move(selected_);
  selected_ = object;
  GenericObjectInspector* inspector = objectInspector_.get();
  Object* current = inspector ? inspector->patient() : nullptr;
  if (object != current && (!inspector || !current || !inspector->patientNew())) {
    inspectorChanged_ =
        !current || !object || inspectorNibFileOf(object) != inspectorNibFileOf(current);
    loadInspectorFor(object);
    if (objectInspector_) objectInspector_->setPatient(object);
  }
  if (objectInspector_) objectInspector_->savePatient();
  displayPatient(this);
}

void ObjectInspectorDriver::loadInspectorFor(Object* object) {
  if (!inspectorChanged_) return;
  if (objectInspector_ && !objectInspector_->useTabView())
    objectInspector_->saveCurrentViewContent(boxContentView());
  setBoxContentView(nullptr);
  objectInspector_ = nullptr;
  std::string name = inspectorNibFileOf(object);
  if (!name.empty()) {
    ns::Bundle& bundle = ns::Bundle::bundleForClass(object->classObject());
    bool absolute = std::filesystem::path(name).is_absolute();
    std::string lookedIn = absolute ? name : bundle.bundlePath();
    bool loaded = loadLayoutFromBundle(name, bundle, this);
    if (!loaded && !absolute) {
      lookedIn += " and " + ns::Bundle::mainBundle().bundlePath();
      loaded = loadLayoutFromBundle(name, ns::Bundle::mainBundle(), this);
    }
    if (!loaded) ns::log::error("Could not find " + name + ". Looked in " + lookedIn);
  }
  if (!objectInspector_) loadDefaultInspector();
  if (objectInspector_) {
    objectInspector_->setOwner(this);
    objectInspector_->setUpMenu();
  }
  selectInspectorSubview(nullptr);
  inspectorChanged_ = false;
}

void ObjectInspectorDriver::loadDefaultInspector() {
  loadLayoutFromBundle("DefaultInspector.nib", ns::Bundle::mainBundle(), this);
}

void ObjectInspectorDriver::displayPatient(Object* sender) {
  if (objectInspector_) loadInspectorFor(objectInspector_->patient());
  GenericObjectInspector* inspector = objectInspector_.get();
  if (inspector && (inspector->patientChanged() || inspector->patientEdited())) {
    inspector->displayPatient(sender);
    showClass();
    if (manager_ && manager_->respondsTo("invalidate")) manager_->perform("invalidate");
  }
  if (inspectorPanel_) inspectorPanel_->widget()->update();
}

void ObjectInspectorDriver::update() {
  if (objectInspector_) objectInspector_->displayPatient(this);
  if (inspectorPanel_) inspectorPanel_->widget()->update();
}

void ObjectInspectorDriver::selectInspectorSubview(Object* sender) {
  GenericObjectInspector* inspector = objectInspector_.get();
  if (!inspector) return;
  bool tabs = inspector->useTabView() && tabView_;
  if (tabs && !boxContentView()) setBoxContentView(tabView_);
  if (!tabs) inspector->saveCurrentViewContent(boxContentView());
  inspector->selectInspectorSubview(sender);
  QWidget* page = tabs ? static_cast<QWidget*>(tabView_) : inspector->inspectorSubview();
  if (page) setBoxContentView(page);
  if (inspectorBox_) inspectorBox_->update();
}

void ObjectInspectorDriver::updateMenuButton() {
  if (!inspectorMenuBtn_) return;
  ns::MenuItem* item = inspectorMenuBtn_->selectedItem();
  inspectorMenuBtn_->setTitle(item ? item->title() : "");
}

void ObjectInspectorDriver::revert(Object* sender) {
  if (!ns::runAlertPanel("Revert", "Revert predicate to previous state?", {"Revert", "Cancel"}))
    return;
  if (objectInspector_) objectInspector_->revert(sender);
  displayPatient(this);
}

// The panel names what it shows, never a class: the document the selection
// belongs to, else the inspected object by its name.
void ObjectInspectorDriver::showClass() {
  if (!inspectorPanel_) return;
  auto textOf = [](Object* o, const char* selector) {
    const Ref<Object> answer = o && o->respondsTo(selector) ? o->perform(selector) : nullptr;
    return answer ? answer->description() : std::string();
  };
  std::string shown = textOf(manager_.get(), "displayName");
  if (shown.empty()) shown = textOf(patient(), "nameString");
  inspectorPanel_->setTitle(shown.empty() ? "Inspector" : "Inspector \u2014 " + shown);
}

void ObjectInspectorDriver::debugSelectInspectorSubview(Object* sender) {
  selectInspectorSubview(sender);
  showInspectorPanel(sender);
}

void ObjectInspectorDriver::showInspectorPanel(Object*) {
  if (inspectorPanel_) inspectorPanel_->orderFront();
}

Ref<ObjectInspectorDriver> ObjectInspectorDriver::emancipatedCopyOfInspector() {
  auto holder = ns::make<GlobalInspectorHolder>();
  loadLayoutFromBundle("ResizableInspectorDriver.nib", ns::Bundle::mainBundle(), holder);
  Ref<ObjectInspectorDriver> copy(ns::as<ObjectInspectorDriver>(holder->globalInspector()));
  if (!copy) return nullptr;
  copy->setManager(manager_);
  copy->setSelectedObject(selected_);
  copy->showInspectorPanel(nullptr);
  copy->emancipateFromWindow(inspectorPanel_);
  copy->keptAlive_ = copy;
  return copy;
}

void ObjectInspectorDriver::emancipateFromWindow(ns::Window* window) {
  owner_ = nullptr;
  if (!inspectorPanel_) return;
  inspectorPanel_->setShowsResizeIndicator(true);
  if (window) inspectorPanel_->cascadeTopLeftFromPoint(window->frame().x(), window->frame().y());
}

void ObjectInspectorDriver::windowWillClose(Object*) {
  if (owner_ || !keptAlive_) return;
  if (inspectorPanel_) inspectorPanel_->setDelegate(nullptr);
  // The closing panel keeps itself until its close event is over.
  Ref<ObjectInspectorDriver> last = std::move(keptAlive_);
}

bool ObjectInspectorDriver::windowShouldClose(Object*) {
  if (inspectorPanel_) inspectorPanel_->saveFrameUsingName(className());
  return true;
}

void ObjectInspectorDriver::showKVBrowserForObject(Object* object) {
  ns::Class* browser = ns::Class::named(kvBrowserClassName);
  if (!browser || !object || !browser->respondsToClassOperation(kvBrowserOperation)) return;
  DistributorProtocol* global = DistributorProtocol::ofApplication();
  Object* interpreter = global ? global->interpreter() : nullptr;
  const Ref<Object> args[] = {Ref<Object>(object), Ref<Object>(interpreter)};
  browser->performClassOperation(kvBrowserOperation, args);
}

void ObjectInspectorDriver::setShortInfo(const std::string& text) {
  if (shortInfoTextField_) shortInfoTextField_->setText(QString::fromStdString(text));
}

std::string ObjectInspectorDriver::shortInfo() const {
  return shortInfoTextField_ ? shortInfoTextField_->text().toStdString() : std::string();
}
