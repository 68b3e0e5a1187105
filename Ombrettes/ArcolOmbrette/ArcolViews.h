#pragma once
// The melodic plug-in's plots. ArcolMotifView draws one motif from its first
// onset, its pitches above a pitch low over a pitch span, the points joined
// in light grey; ArcolWeightView draws the weight list, a line up to each
// point and a circle filled by its weight (the heaviest in the fill colour,
// weight 0 in the background's). Both keep copies of what they show, so a
// list freed or remade behind them is never drawn.

#include <QLineEdit>
#include <QPointer>

#include "Frameworks/Ombrette/WeightViews/WeightyView.h"
#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"

class ArcolMotifView : public WeightyView {
  NS_CLASS(ArcolMotifView)
 public:
  static constexpr double kPitchSpan = 128, kPitchLow = 0;

  // Shows the motif's content, presence, weight and first onset in the
  // fields and redraws.
  void displayMotif(M2DMotif motif);
  const M2DMotif& motif() const { return theMotif.get(); }
  // From a sender answering a double value; anything else is ignored.
  void takePitchSpanFrom(ns::Object* sender);
  void takePitchLowFrom(ns::Object* sender);
  void setPitchSpanTo(double span);
  void setPitchLowTo(double low);
  void doMotifRedraw(ns::Object* sender) { doRedraw(sender); }

  void calcDrawSize() override;
  void drawContent() override;
  std::uint64_t weightCount() override { return theMotif->length; }

  struct Fields {
    QPointer<QLineEdit> span, presence, content, weight, onset;
  };
  void setFields(const Fields& fields) { fields_ = fields; }
  const Fields& fields() const { return fields_; }
  double pitchSpan = kPitchSpan, pitchLow = kPitchLow;

 private:
  M2DMotifOwner theMotif;
  Fields fields_;
};

class ArcolWeightView : public WeightyView {
  NS_CLASS(ArcolWeightView)
 public:
  static constexpr double kLargest = 2147483647;

  void displayWeightList(M2DWeightList list);
  const M2DWeightList& weightList() const { return theWeightList.get(); }
  void doWeightRedraw(ns::Object* sender) { doRedraw(sender); }

  void calcDrawSize() override;
  void drawContent() override;
  std::uint64_t weightCount() override { return theWeightList->length; }

 private:
  M2DWeightListOwner theWeightList;
};
