#pragma once
// A ruler (NSRulerView) along a scroll view's side, measuring its client
// view in a unit. Units are registered for the whole process by name with
// an abbreviation, points per unit and the cycles in which marks subdivide
// when zooming in (step-down, factors below 1) and combine when zooming out
// (step-up, factors above 1); "Points", "Inches", "Centimeters" and "Picas"
// are there from the start. Marks are never closer than a device pixel, and
// choosing them ends for any factor and cycle: factors on the wrong side of
// 1 are left out.

#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/CustomView.h"

namespace ns {

class ScrollView;

struct RulerUnit {
  std::string abbreviation;
  double pointsPerUnit = 1;
  std::vector<double> stepUpCycle, stepDownCycle;
};

class RulerView : public CustomView {
  NS_CLASS(RulerView)
 public:
  enum class Orientation { Horizontal, Vertical };
  static constexpr double thickness = 18;

  explicit RulerView(ScrollView* scrollView = nullptr, Orientation o = Orientation::Horizontal);

  static void registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
      const std::string& name, const std::string& abbreviation, double pointsPerUnit,
      std::vector<double> stepUp, std::vector<double> stepDown);
  static std::optional<RulerUnit> unitNamed(const std::string& name);

  Orientation orientation() const { return orientation_; }
  ScrollView* scrollView() const { return scrollView_.get(); }
  View* clientView() const { return clientView_.get(); }
  void setClientView(View* v);
  double originOffset() const { return originOffset_; }
  void setOriginOffset(double offset);
  const std::string& measurementUnits() const { return unitName_; }
  // An unknown name leaves the unit as it was.
  void setMeasurementUnits(const std::string& name);

  // The distance of marks in device pixels along the ruler, and the units
  // they stand for, for the unit and the client's scale.
  struct Marks {
    double pixels, units;
  };
  Marks marks() const;

  void drawRect(const Rect& dirty) override;
  bool isFlipped() const override { return true; }

 private:
  // Device pixels per point of the client along the ruler.
  double clientScale() const;

  Weak<ScrollView> scrollView_;
  Orientation orientation_;
  Weak<View> clientView_;
  double originOffset_ = 0;
  std::string unitName_ = "Points";
};

}  // namespace ns
