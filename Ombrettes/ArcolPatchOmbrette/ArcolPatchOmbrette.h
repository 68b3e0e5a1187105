#pragma once
// The motif-analysis patch plug-in's object per document: version "0.01",
// space 3 (E and H), and the weight made from a result table.

#include "Frameworks/Ombrette/OmbretteObject.h"
#include "Frameworks/TQAppKit/TQTableData.h"

class ArcolPatchOmbrette : public OmbretteObject {
  NS_CLASS(ArcolPatchOmbrette)
 public:
  static constexpr int space = 3;
  static const char* classOmbretteVersion() { return "0.01"; }
  static int classOmbretteSpace() { return space; }

  // A new current weight ("no name", space 3, the plug-in as creator) with
  // one event per row: its "E" and "H", valued by its "W"; rows whose "W"
  // is "." give none.
  void exportWeightFromTableData(TQTableData* table);
};
