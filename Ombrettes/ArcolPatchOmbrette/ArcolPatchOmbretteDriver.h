#pragma once
// The motif-analysis patch plug-in's driver. Its evaluation view is the
// window of a document of its own (ArcolPatchDocument), made before the
// plug-in's layout "ArcolPatchOmbrette" (the information panel) is loaded;
// the framework then rebuilds that window into its tabs. Every search hands
// the import table to the window, and the window's result table becomes the
// current weight.

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchDocument.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbrette.h"

class FigurelWindowController;

class ArcolPatchOmbretteDriver : public OmbretteDriver {
  NS_CLASS(ArcolPatchOmbretteDriver)
 public:
  ArcolPatchOmbretteDriver();
  ~ArcolPatchOmbretteDriver() override;

  static std::string classNibFileName() { return "ArcolPatchOmbrette.nib"; }
  static const char* classOmbretteName() { return "ArcolPatch"; }
  static ns::Class* classOmbretteObjectClass() { return &ArcolPatchOmbrette::staticClass(); }

  void doSearchWithFindPredicateSpecification(FindPredicateSpecification* specification) override;
  void initSearchWithFindPredicateSpecification(FindPredicateSpecification* specification) override;
  // The import table's data to the window.
  void makePredList();
  ArcolPatchOmbrette* arcolPatchObject() const;
  // The plug-in object's weight of the table, shown in the name field.
  void exportWeightFromTableData(TQTableData* table);
  // The window's panels and the document's window go too.
  void closeOmbretteWindows() override;

  ArcolPatchDocument* patchDocument() const { return arcolPatchDocument.get(); }
  FigurelWindowController* windowController() const;

 private:
  ns::Ref<ArcolPatchDocument> arcolPatchDocument;
  ns::Weak<FigurelWindowController> arcolWindowController;
};
