#pragma once
// Mark shaping: five lists of marks as events (absolute and relative
// dynamics, absolute and relative tempo, articulated notes) become the
// weights "AX Dynamics" and "AX Tempo" over E and "AX Articulation" over
// E and H, every strength read from the preferences when a weight is made.
//
// A mark's onset is its E, its span its D, its strength its value (an index
// of its group, or beats per minute). Cleaning puts a pair of lists in onset
// order and changes them in place (spans cut, duplicates dropped, holds
// added), once until a list is set again. Marks with coordinates or values
// that are not finite, or a tempo of 0 or below, are left out with a log line.

#include <cstdint>
#include <limits>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/AspexaPreferences.h"
#include "Frameworks/TQFoundation/OrderedList.h"

extern "C" {
// The band map of relative dynamics: level x moved within the band of
// tolerance t around the target m by the factor |c| (1 leaves it, 0 gives the
// band's low end, an infinite factor its high end); outside the band, m.
double dynAdjust(double m, double t, double c, double x);
}

class Aspexa : public ns::Object {
  NS_CLASS(Aspexa)
 public:
  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();
  static constexpr double epsilon = 0.0001;
  // Marks with a span below this are dropped by cleaning.
  static constexpr double minimalSpan = 0.0002;

  Aspexa() = default;
  ~Aspexa() override;

  void setAbsDynEventList(OrderedList* list);
  void setRelDynEventList(OrderedList* list);
  void setAbsTpoEventList(OrderedList* list);
  void setRelTpoEventList(OrderedList* list);
  void setArtiEventList(OrderedList* list);
  OrderedList* absDynEventList() const { return myAbsDynList.get(); }
  OrderedList* relDynEventList() const { return myRelDynList.get(); }
  OrderedList* absTpoEventList() const { return myAbsTpoList.get(); }
  OrderedList* relTpoEventList() const { return myRelTpoList.get(); }
  OrderedList* artiEventList() const { return myArtiList.get(); }
  AspexaPreferences* prefs() const { return myPrefs.get(); }
  void setPrefs(AspexaPreferences* prefs) { myPrefs = prefs; }

  void setMakeArtiSpikes(bool on) { makeArtiSpikes_ = on; }
  bool makeArtiSpikes() const { return makeArtiSpikes_; }
  void setMakeArtiDuration(bool on) { makeArtiDuration_ = on; }
  bool makeArtiDuration() const { return makeArtiDuration_; }
  // From a control answering intValue (a switch); others leave it.
  void takeMakeArtiSpikesFrom(ns::Object* sender);
  void takeMakeArtiDurationFrom(ns::Object* sender);

  // In a list (an array, an OrderedList or a weight) in onset order: the
  // position of the first element with an onset above x (the count when
  // none has), the not-found index for any other object; the predecessor is
  // the position before it (-1: none at or before x), read as onset and
  // value 0 outside the list.
  std::int64_t successorInForOnset(ns::Object* list, double x) const;
  std::int64_t predecessorInForOnset(ns::Object* list, double x) const;
  double predecessorOnsetInForOnset(ns::Object* list, double x) const;
  double predecessorValueInForOnset(ns::Object* list, double x) const;
  // How many leading relative marks lie before the first absolute mark.
  std::int64_t separatorIndex(OrderedList* rel, OrderedList* abs) const;
  // Whether no relative mark lies after absolute mark i and at or before
  // mark i + 1 (0 <= i < count - 1).
  bool isIsolatedFromInAbsListAtIndex(OrderedList* rel, OrderedList* abs, std::int64_t i) const;

  OrderedList* sortAndCleanAXList(OrderedList* list);
  void cleanAXRelListWithAbsList(OrderedList* rel, OrderedList* abs);
  void cleanAXDynamics();
  void cleanAXAgogics();
  // Notes stay chords: a note goes only when an earlier one has its onset
  // and pitch, and a span is cut only at a later onset of its pitch.
  void cleanAXArticulation();

  // Each answers a new weight and keeps it as the last of its kind.
  Weight* makeDynWeight();
  Weight* makeTpoWeight();
  Weight* makeArtiWeight();
  Weight* dynWeight() const { return myDynWeight.get(); }
  Weight* tpoWeight() const { return myTpoWeight.get(); }
  Weight* artiWeight() const { return myArtiWeight.get(); }

 private:
  AspexaPreferences& preferences() const;
  ns::Ref<Weight> newWeight(const char* name, std::uint8_t space) const;

  ns::Ref<OrderedList> myAbsDynList, myRelDynList, myAbsTpoList, myRelTpoList, myArtiList;
  ns::Ref<AspexaPreferences> myPrefs;
  bool myDynIsClean = false, myTpoIsClean = false, myArtIsClean = false;
  bool makeArtiSpikes_ = false, makeArtiDuration_ = false;
  ns::Ref<Weight> myDynWeight, myTpoWeight, myArtiWeight;
};
