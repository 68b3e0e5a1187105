/*
 * Titles a matrix's scroll view in two layers: default names by index first, then the lists of a
 * harmonic space over them.
 */
#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"

#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/Foundation/String.h"

// The function is called with 0 up to count - 1, so it must have a name for each; a count of 0
// gives an empty array.
ns::Ref<ns::Array> titlesNamed(int count, const char* (*name)(int)) {
  auto titles = ns::Array::mutableArray();
  for (int i = 0; i < count; ++i) titles->addObject(ns::String::with(name(i)));
  return titles;
}

void setFunctionAndTonalityTitles(const ns::Matrix& matrix, const ns::Dictionary* space) {
  if (!space) return;
  TQTitledScrollView* view = tqTitledScrollView(matrix);
  if (auto* functions = ns::as<ns::Array>(space->objectForKey("Functions")))
    view->setVerticalTitles(functions);
  if (auto* tonalities = ns::as<ns::Array>(space->objectForKey("Tonalities")))
    view->setHorizontalTitles(tonalities);
}

void setDefaultFunctionAndTonalityTitles(const ns::Matrix& matrix, const ChordSequence& sequence) {
  tqTitledScrollView(matrix)->setHorizontalTitlesVerticalTitles(
      titlesNamed(sequence.tonalityCount(), pitchClassName).get(),
      titlesNamed(sequence.functionCount(), riemannFunctionName).get());
  // This comes last so the space's names win: a space with only "Tonalities" renames the columns
  // and leaves the default function names on the rows.
  setFunctionAndTonalityTitles(matrix, sequence.tonvelSpace());
}
