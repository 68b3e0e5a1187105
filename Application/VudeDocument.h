#pragma once
// The program's document: a predicate base of the type "PrediBase", read
// and written as a directory.

#include "Frameworks/Predicates/PrediBaseDocument.h"

class VudeDocument : public PrediBaseDocument {
  NS_CLASS(VudeDocument)
};
