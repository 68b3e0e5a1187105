/*
 * Base for tool drivers whose user interface comes from a layout. The class operation makes the
 * driver, gives it its key, loads the layout with the driver as owner and only then tells it that
 * it is awake. Names are asked of the class at run time, so a subclass can supply them as class
 * operations. Menus are built on first use, and the weight parameter calls go on to the tool's
 * object.
 */
#include "Frameworks/Ombrette/NibDrivenOmbretteDriver.h"

#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

namespace {
// The key-value names of two fields whose accessors are named otherwise.
Object* owner(const NibDrivenOmbretteDriver& driver) { return driver.distributor(); }
bool myDataChanged(const NibDrivenOmbretteDriver& driver) { return driver.dataChanged(); }
}  // namespace

// Each key listed by attributeKeys and toOneRelationshipKeys has an operation of the same name
// here, so a key added there needs one as well. The instance operations nibFileName and
// ombretteName answer with what the class operations of those names return.
NS_REGISTER_CLASS_WITH(NibDrivenOmbretteDriver, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol("OmbretteBundlePrincipalClass");
  c.addProtocol("ExtendedOmbretteDriver");
  c.addProtocol("OmbretteDriver");
  describeOmbrette<NibDrivenOmbretteDriver>(c);
  NS_CLASS_OPERATION(c, "initializeBundle:withDistributor:display:",
                     &NibDrivenOmbretteDriver::initializeBundleWithDistributorDisplay);
  NS_CLASS_OPERATION(c, "attributeKeys", &NibDrivenOmbretteDriver::attributeKeys);
  NS_CLASS_OPERATION(c, "toOneRelationshipKeys", &NibDrivenOmbretteDriver::toOneRelationshipKeys);
  NS_OPERATION(c, "nibFileName", &NibDrivenOmbretteDriver::nibFileName);
  NS_OPERATION(c, "ombretteName", &NibDrivenOmbretteDriver::ombretteName);
  NS_OPERATION(c, "setUpMenu", &NibDrivenOmbretteDriver::setUpMenu);
  NS_OPERATION(c, "ombretteMenu", &NibDrivenOmbretteDriver::ombretteMenu);
  NS_OPERATION(c, "toolMenuItem", &NibDrivenOmbretteDriver::toolMenuItem);
  NS_OPERATION(c, "ombretteKey", &NibDrivenOmbretteDriver::ombretteKey);
  NS_OPERATION(c, "setOmbretteKey:", &NibDrivenOmbretteDriver::setOmbretteKey);
  NS_OPERATION(c, "prediBase", &NibDrivenOmbretteDriver::prediBase);
  NS_OPERATION(c, "setPrediBase:", &NibDrivenOmbretteDriver::setPrediBase);
  NS_OPERATION(c, "ombretteChanged:", &NibDrivenOmbretteDriver::ombretteChanged);
  NS_OPERATION(c, "distributor", &NibDrivenOmbretteDriver::distributor);
  NS_OPERATION(c, "ombretteObjectClass", &NibDrivenOmbretteDriver::ombretteObjectClass);
  NS_OPERATION(c, "ombretteObject", &NibDrivenOmbretteDriver::ombretteObject);
  NS_OPERATION(c, "setOmbretteObject:", &NibDrivenOmbretteDriver::setOmbretteObject);
  NS_OPERATION(c, "readWeightParameters", &NibDrivenOmbretteDriver::readWeightParameters);
  NS_OPERATION(c, "writeWeightParameters", &NibDrivenOmbretteDriver::writeWeightParameters);
  NS_OPERATION(c, "writeOmbretteDataOnToolChange",
               &NibDrivenOmbretteDriver::writeOmbretteDataOnToolChange);
  NS_OPERATION(c, "setWriteOmbretteDataOnToolChange:",
               &NibDrivenOmbretteDriver::setWriteOmbretteDataOnToolChange);
  NS_OPERATION(c, "dataChanged", &NibDrivenOmbretteDriver::dataChanged);
  NS_OPERATION(c, "setDataChanged:", &NibDrivenOmbretteDriver::setDataChanged);
  NS_OPERATION(c, "writeOmbretteData", &NibDrivenOmbretteDriver::writeOmbretteData);
  NS_OPERATION(c, "owner", &owner);
  NS_OPERATION(c, "myDataChanged", &myDataChanged);
})

NibDrivenOmbretteDriver::NibDrivenOmbretteDriver() = default;
NibDrivenOmbretteDriver::~NibDrivenOmbretteDriver() = default;

// Runs for the class it is handed, so a subclass gets an instance of itself. The local reference
// ends with the call: the driver lives on only if something else, such as its awake handler, keeps
// one.
void NibDrivenOmbretteDriver::initializeBundleWithDistributorDisplay(ns::Class& cls,
                                                                     ns::Bundle* bundle,
                                                                     Object* distributor, bool) {
  Ref<Object> made = cls.instantiate();
  auto* driver = ns::as<NibDrivenOmbretteDriver>(made.get());
  // A class that does not produce a driver is passed over silently, before any layout is loaded.
  if (!driver) return;
  // The key is set before loading, so that code run by the layout already finds it.
  driver->setOmbretteKey(driver->ombretteName());
  const std::string nib = driver->nibFileName();
  // A plug-in without a layout of that name gets the frameworks' one.
  if (!nib.empty() && !(bundle && loadLayoutFromBundle(nib, *bundle, driver)))
    loadLayoutFromBundle(nib, ns::Bundle::mainBundle(), driver);
  // The handler is looked up by selector, which makes it optional for subclasses. It comes after
  // loading and is where the driver receives the distributor.
  if (driver->respondsTo("wasAwakeFromNib:"))
    driver->perform("wasAwakeFromNib:", {Ref<Object>(distributor)});
}

// The returned pointer points into cache and holds only as long as that string is neither changed
// nor destroyed. An answer that is missing or not a string gives empty text, never null.
const char* NibDrivenOmbretteDriver::classText(std::string_view selector,
                                               std::string& cache) const {
  Ref<Object> answer = classObject().performClassOperation(selector);
  auto* text = ns::as<ns::String>(answer.get());
  cache = text ? text->str() : std::string();
  return cache.c_str();
}

std::string NibDrivenOmbretteDriver::nibFileName() const {
  std::string cache;
  // The text is copied into the returned string before the local cache is destroyed.
  return classText("nibFileName", cache);
}

// Each call refills nameCache_, so copy the text if it must outlast the next call.
const char* NibDrivenOmbretteDriver::ombretteName() const {
  return classText("ombretteName", nameCache_);
}

Ref<ns::Array> NibDrivenOmbretteDriver::attributeKeys() {
  return ns::Array::with({ns::String::with("ombretteKey"),
                          ns::String::with("writeOmbretteDataOnToolChange"),
                          ns::String::with("myDataChanged")});
}

Ref<ns::Array> NibDrivenOmbretteDriver::toOneRelationshipKeys() {
  return ns::Array::with({ns::String::with("owner"), ns::String::with("prediBase"),
                          ns::String::with("ombretteObject")});
}

// Builds the menu once; later calls return at once. The title takes the key as it stands on that
// first call, so the key should be set before. The driver itself is the target of the items added
// here.
void NibDrivenOmbretteDriver::setUpMenu() {
  if (myMenu_) return;
  myMenu_ = ns::Menu::withTitle(ombretteKey() + " - Ombrette");
  auto add = [this](std::string title, std::string action, std::string key) {
    return myMenu_->addItemWithTitle(std::move(title), std::move(action), std::move(key), this);
  };
  add("Info", "showOmbretteInfoPanel:", "");
  add("Help", "showOmbretteHelpPanel:", "R")->setEnabled(false);  // there is no help to show
  // Called at this point so that items a subclass appends come between Help and Show.
  insertCustomMenuCells();
  add("Show", "showWindow:", "");
  add("Hide", "hideWindow:", "");
  add("Close", "closeOmbrette:", "");
}

// Also made once. setUpMenu must run first, because the item takes the driver's menu as its
// submenu. The driver keeps the reference, and the caller gets a plain pointer.
ns::MenuItem* NibDrivenOmbretteDriver::toolMenuItem() {
  if (toolMenuItem_) return toolMenuItem_.get();
  setUpMenu();
  toolMenuItem_ = ns::MenuItem::with(ombretteKey());
  toolMenuItem_->setSubmenu(myMenu_.get());
  return toolMenuItem_.get();
}

// Does nothing by default, yet is registered above, so a sender can always deliver the message.
void NibDrivenOmbretteDriver::ombretteChanged(Object*) {}

// Without an object there is nothing to read, and the call has no effect; writeWeightParameters
// keeps the same rule.
void NibDrivenOmbretteDriver::readWeightParameters() {
  if (ombretteObject_) ombretteObject_->readWeightParameters();
}

void NibDrivenOmbretteDriver::writeWeightParameters() {
  if (ombretteObject_) ombretteObject_->writeWeightParameters();
}
