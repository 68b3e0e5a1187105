#pragma once
// The weights attached to one performance operator, combined into the one
// number by which the operator scales its field at an event. Each weight
// has its own factor, deformation, low and high norm, tolerance and
// inversion here, so one weight can enter several watchers differently.
//
// The value at an event is the sum (or product) of factor times deformed
// spline value over the weights whose space lies within the event's space;
// an exact 0 reads as 1. After every change the owner, a "LocalGestura"
// found by name at run time, is sent weightWatcherChanged. The owner is not
// retained. Archive version 5; older versions are read.

#include <cstdint>
#include <vector>

#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/Ombrette/Weight/Weight.h"

class WeightWatcher : public ns::Object, public SpaceProtocol {
  NS_CLASS(WeightWatcher)
 public:
  WeightWatcher();

  // Refused (null) when there is an owner already or the object is not a
  // LocalGestura (subclasses count); nothing is refused silently otherwise.
  WeightWatcher* setOwnerLG(ns::Object* owner);
  ns::Object* ownerLG() const { return myLG.get(); }

  // Refused unless a Weight not yet watched (by identity); it enters with
  // factor 1, deformation 0 and its own current norms, tolerance and inversion.
  WeightWatcher* addWeightObject(ns::Object* weight);
  ns::Ref<Weight> removeWeightObjectAt(std::uint32_t i);
  Weight* weightObjectAt(std::int32_t i) const;
  std::uint64_t count() const { return myWatchList->count(); }

  // Per-weight settings. The norm, range, tolerance and inversion setters
  // change the weight itself and keep the values it then has; indices past
  // the end change nothing, and the getters answer 0, 1 or false there.
  WeightWatcher* setLowNormAt(double x, std::int32_t i);
  WeightWatcher* setHighNormAt(double x, std::int32_t i);
  WeightWatcher* setRangeAt(double x, std::int32_t i);
  WeightWatcher* setToleranceAt(double x, std::int32_t i);
  WeightWatcher* setInversionAt(bool inverted, std::int32_t i);
  WeightWatcher* setBaryWeightAt(double x, std::uint32_t i);
  WeightWatcher* setDeformationAt(double x, std::uint32_t i);
  double lowNormAt(std::int64_t i) const;
  double highNormAt(std::int64_t i) const;
  double rangeAt(std::int64_t i) const;
  double toleranceAt(std::int64_t i) const;
  bool isInvertedAt(std::int64_t i) const;
  double baryWeightAt(std::int64_t i) const;
  double deformationAt(std::int64_t i) const;

  WeightWatcher* setProduct(bool product);
  bool isProduct() const { return myProductFlag; }

  // The union of the watched weights' spaces; the setters change nothing.
  WeightWatcher* setSpaceAtTo(std::int64_t, bool) override { return this; }
  WeightWatcher* setSpaceTo(std::uint8_t) override { return this; }
  std::uint8_t space() const override;

  // Evaluation is const: each weight is read under this watcher's settings
  // for it, and no weight changes.
  double weightSumAt(const MatrixEvent* p) const;
  // Makes every weight keep its boil-down to the dimension of an index, which
  // weightBDSumInAt then reads instead of reducing each weight at each call.
  void prepareBoilDownIn(std::int64_t index);
  // The combined boil-down value in the dimension of an index.
  double weightBDSumInAt(std::int64_t index, const MatrixEvent* p) const;
  // The partial by the event's coordinate number k (1 = its first).
  double partialOfWeightSumAt(std::int32_t k, const MatrixEvent* p) const;
  // A new column of the partials by each of the event's coordinates.
  ns::Ref<MathMatrix> gradientAt(const MatrixEvent* p) const;

  // Watchers are not copied: raises.
  ns::Ref<ns::Object> copy() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  struct Settings {
    double baryWeight = 1;
    double deformation = 0;
    double lowNorm = 0;
    double highNorm = 1;
    double tolerance = 1;
    bool inverted = false;
  };
  void changed();
  Weight& weight(std::size_t i) const { return static_cast<Weight&>(*myWatchList->items()[i]); }
  bool valid(std::int64_t i) const { return i >= 0 && static_cast<std::uint64_t>(i) < count(); }
  // Weight i's norms with entry i's settings applied by its own setters.
  WeightNorms normsOf(std::size_t i) const;
  // The weight's spline under entry i's settings at p projected to its space.
  double valueOf(std::size_t i, const MatrixEvent& p) const;
  double combined(double acc, double term) const { return myProductFlag ? acc * term : acc + term; }

  ns::Weak<ns::Object> myLG;
  ns::Ref<ns::Array> myWatchList;
  std::vector<Settings> mySettings;  // one per watched weight
  bool myProductFlag = false;
};
