#pragma once
// A daughter score whose field is her mother's reshaped by analysis weights:
// in the dimensions of her direction the field is multiplied by the value of
// her weight watcher at the event, then dilated and translated. For a pair
// marked parallel (E with D, H with G, L with C) the field of the paired
// dimension is derived from its base's at the note's end point. Her
// performed events are her mother's.
//
// The operator owns its weight watcher and is its owner, so every change of
// the weights invalidates the operator and her subtree. A copy shares the
// watcher (watchers are not copied): its changes invalidate the original's
// subtree. Dimensions outside the hierarchy's top keep their field.
//
// Applied by the class operations applyTo: (through the dialog of
// applicatorClass) and apply:to: (from a dialog's values, or the neutral
// ones without one). Archive (class version 3): the score's items, then the
// watcher, index and direction as "ic", translations, dilatations, the
// parallel flags and the calculation direction; versions 0 to 2 are read.

#include <array>
#include <cstdint>

#include "Frameworks/Gestura/LocalGestura.h"
#include "Frameworks/Gestura/OperatorDialog.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"

class PerformanceOperator : public LocalGestura, public SpaceProtocol {
  NS_CLASS(PerformanceOperator)
 public:
  static constexpr std::uint8_t AllDimensions = 63;

  PerformanceOperator() : PerformanceOperator(staticClass()) {}

  // Class operations of the receiving class cls. applyTo: refuses (none) a
  // score that already has a daughter of exactly this class, else runs the
  // dialog; none when cancelled, cls after apply:to:.
  static ns::Class* applyTo(ns::Class& cls, LocalGestura* score);
  // apply:to: with a dialog of this operator's kind, or none.
  static ns::Class* applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score);
  static ns::Class* applicatorClass();
  // Binds a class's apply:to:, which acts for the receiving class.
  using Apply = ns::Class* (*)(ns::Class& cls, ns::Object* dialog, LocalGestura* score);
  static void bindApplyTo(ns::Class& c, Apply apply);
  static const char* inspectorNibFile() { return "PerformanceOperatorInspector.nib"; }

  // Field settings per dimension index 0 to 5 (others are ignored; the
  // getters answer the neutral 1.0, 0 and NO there). Values are stored as
  // their absolute value; values that are not finite are refused, and so is
  // a dilatation or translation of 0 where the other one is 0.
  PerformanceOperator* setFieldDilatationAtTo(std::int32_t i, double x);
  double fieldDilatationAt(std::int32_t i) const;
  PerformanceOperator* setFieldTranslationAtTo(std::int32_t i, double x);
  double fieldTranslationAt(std::int32_t i) const;
  // Both address the flag of the pair of i (i mod 3).
  PerformanceOperator* setFieldIsParallelAtTo(std::int32_t i, bool flag);
  bool fieldIsParallelAt(std::int32_t i) const;
  std::uint8_t calcDirection() const { return myCalcDirection; }

  // Accepted only while there is none and the watcher takes the operator as
  // its owner.
  PerformanceOperator* setWeightWatcher(WeightWatcher* watcher);
  WeightWatcher* weightWatcher() const { return myWeightWatcher.get(); }
  void weightWatcherChanged() { invalidate(); }

  void setOperatorIndex(std::int32_t index) override { myOperatorIndex = index; }
  std::int32_t operatorIndex() const override { return myOperatorIndex; }
  ns::Class* scoreOperator() const override { return &classObject(); }

  // The direction.
  PerformanceOperator* setSpaceAtTo(std::int64_t index, bool flag) override;
  PerformanceOperator* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySpace; }

  PerformanceField calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e) override;
  // Called on every new daughter of apply:to:; changes nothing here.
  virtual void adjustHierarchy() {}
  const char* stringValue() const { return "(x)"; }
  // The mother's in one more pair of parentheses.
  const char* operatorString() override;
  const char* versionString();

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  // Names the new operator after its class cls and gives it a new watcher.
  explicit PerformanceOperator(ns::Class& cls);
  void assignCopyOf(const LocalGestura& source) override;
  // The dialog of the kind a class operation reads (null for none); raises
  // for another object.
  template <class Dialog>
  static const Dialog* dialogOf(ns::Object* dialog);

 private:
  bool directs(std::int32_t index) const { return (mySpace >> index & 1u) != 0; }
  // Sets values[i] (a dilatation or translation) beside the other kind's others[i].
  PerformanceOperator* setFieldValue(std::array<double, 6>& values,
                                     const std::array<double, 6>& others, std::int32_t i, double x);

  std::int32_t myOperatorIndex = 0;
  ns::Ref<WeightWatcher> myWeightWatcher;
  ns::Ref<StringConverter> myConverter;
  std::uint8_t myCalcDirection = AllDimensions;
  std::uint8_t mySpace = 0;
  std::array<double, 6> fieldTranslation{};
  std::array<double, 6> fieldDilatation{1, 1, 1, 1, 1, 1};
  std::array<bool, 3> fieldIsParallel{};
};

template <class Dialog>
const Dialog* PerformanceOperator::dialogOf(ns::Object* dialog) {
  if (!dialog) return nullptr;
  if (auto* d = dynamic_cast<const Dialog*>(dialog)) return d;
  ns::Exception::raise(ns::InvalidArgumentException,
                       "no operator dialog of this kind: " + dialog->className());
}
