#pragma once
// The entry side of a plug-in driver: the bundle entry point that makes the
// driver and loads its layout with the driver as owner, the plug-in menu,
// the key, the predicate base and the per-document model object. Coordinator
// and predicate base are weak: a document or coordinator that goes first
// leaves the driver unbound.
//
// A driver class describes its plug-in with class operations ("nibFileName",
// "ombretteName", ...). A subclass that changes one declares the static
// member of the same name with the prefix "class" (classOmbretteName) and
// registers its class with describeOmbrette<Driver>(c); the instance
// operations answer the class operations of the object's own class.

#include <string>

#include "Frameworks/Ombrette/ExtendedOmbretteDriver.h"
#include "Frameworks/Ombrette/OmbretteObject.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

class NibDrivenOmbretteDriver : public ns::Object, public ExtendedOmbretteDriver {
  NS_CLASS(NibDrivenOmbretteDriver)
 public:
  NibDrivenOmbretteDriver();
  ~NibDrivenOmbretteDriver() override;

  // The class operation "initializeBundle:withDistributor:display:": an
  // instance of cls, its layout loaded from the bundle, awakened with the
  // coordinator. The flag is not used.
  static void initializeBundleWithDistributorDisplay(ns::Class& cls, ns::Bundle* bundle,
                                                     ns::Object* distributor, bool display);

  // Descriptions (class operations and their instance twins).
  static std::string classNibFileName() { return "DefaultOmbrette.nib"; }
  static const char* classOmbretteName() { return "Ombrette"; }
  std::string nibFileName() const;
  const char* ombretteName() const override;
  // Nothing here; OmbretteDriver answers its model class.
  virtual ns::Class* ombretteObjectClass() const { return nullptr; }
  static ns::Ref<ns::Array> attributeKeys();
  static ns::Ref<ns::Array> toOneRelationshipKeys();

  // The plug-in menu "<key> - Ombrette", built once.
  void setUpMenu();
  virtual void insertStandardMenuCells() {}
  // Plug-ins add their items to ombretteMenu() here.
  virtual void insertCustomMenuCells() {}
  ns::Menu* ombretteMenu() const { return myMenu_.get(); }
  // The item carrying the plug-in menu in the coordinator's tool menu.
  ns::MenuItem* toolMenuItem();

  // The coordinator's driver interface.
  std::string ombretteKey() const override { return ombretteKey_; }
  void setOmbretteKey(const std::string& key) override { ombretteKey_ = key; }
  ns::Object* prediBase() const override { return prediBase_.get(); }
  // Binds the model object of the document (its data are read and written
  // by OmbretteDriver).
  void setPrediBase(ns::Object* base) override;
  void ombretteChanged(ns::Object* activeDriver) override;

  ns::Object* distributor() const override { return owner_.get(); }
  OmbretteObject* ombretteObject() const { return ombretteObject_.get(); }
  void setOmbretteObject(OmbretteObject* object) { ombretteObject_ = object; }

  void readWeightParameters() override;
  void writeWeightParameters() override;
  std::uint8_t ombretteSpace() const override { return 0; }

  bool writeOmbretteDataOnToolChange() const { return writeOmbretteDataOnToolChange_; }
  void setWriteOmbretteDataOnToolChange(bool write) { writeOmbretteDataOnToolChange_ = write; }
  bool dataChanged() const override { return myDataChanged_; }
  void setDataChanged(bool changed) override { myDataChanged_ = changed; }
  virtual void writeOmbretteData() {}

 protected:
  void setOwner(ns::Object* owner) { owner_ = owner; }
  // Installs another plug-in menu and answers the one it replaces.
  ns::Ref<ns::Menu> exchangeOmbretteMenu(ns::Ref<ns::Menu> menu) {
    std::swap(menu, myMenu_);
    return menu;
  }
  // The text answered by the class operation, kept for the C texts above.
  const char* classText(std::string_view selector, std::string& cache) const;

 private:
  ns::Weak<ns::Object> owner_;
  std::string ombretteKey_;
  ns::Weak<ns::Object> prediBase_;
  ns::Ref<OmbretteObject> ombretteObject_;
  ns::Ref<ns::Menu> myMenu_;
  ns::Ref<ns::MenuItem> toolMenuItem_;
  bool writeOmbretteDataOnToolChange_ = true;
  bool myDataChanged_ = false;
  mutable std::string nameCache_;
};

// Registers Driver's class descriptions: its (or its nearest ancestor's)
// classNibFileName and classOmbretteName, and each of classOmbretteVersion,
// classOmbretteSpace, classOmbretteObjectClass and classOmbretteImportSpace
// that it declares or inherits, become the class operations without the
// prefix. What it leaves out is derived as OmbretteDriver says.
template <class Driver>
void describeOmbrette(ns::Class& c) {
  NS_CLASS_OPERATION(c, "nibFileName", &Driver::classNibFileName);
  NS_CLASS_OPERATION(c, "ombretteName", &Driver::classOmbretteName);
  if constexpr (requires { Driver::classOmbretteVersion(); })
    NS_CLASS_OPERATION(c, "ombretteVersion", &Driver::classOmbretteVersion);
  if constexpr (requires { Driver::classOmbretteSpace(); })
    NS_CLASS_OPERATION(c, "ombretteSpace", &Driver::classOmbretteSpace);
  if constexpr (requires { Driver::classOmbretteObjectClass(); })
    NS_CLASS_OPERATION(c, "ombretteObjectClass", &Driver::classOmbretteObjectClass);
  if constexpr (requires { Driver::classOmbretteImportSpace(); })
    NS_CLASS_OPERATION(c, "ombretteImportSpace", &Driver::classOmbretteImportSpace);
}
