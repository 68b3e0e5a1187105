#pragma once
// What applying an operator asks of its dialog. The class operation
// applyTo: makes an instance of the operator's applicatorClass, gives it the
// score (initFromLG), runs it modally (runDialog answers 0 when cancelled)
// and hands the confirmed dialog to apply:to:, which reads its values. The
// dialog classes adopt these interfaces; without a dialog apply:to: builds
// the daughters from the neutral values.

#include <cstdint>

class LocalGestura;

class OperatorDialog {
 public:
  virtual ~OperatorDialog() = default;
  virtual void initFromLG(LocalGestura* score) = 0;
  virtual std::int32_t runDialog() = 0;
  // The name for the new daughters; empty keeps their class name.
  virtual const char* nameString() const = 0;
};

// A performance operator's values: direction, translations, dilatations.
// The bases are virtual: a dialog class may extend another one and adopt
// the wider interface.
class PerformanceOperatorDialog : public virtual OperatorDialog {
 public:
  virtual std::uint8_t space() const = 0;
  virtual double fieldTranslationAt(std::int32_t i) const = 0;
  virtual double fieldDilatationAt(std::int32_t i) const = 0;
};

// A splitter's values besides: the split box, each edge used only when its
// switch is on.
class SplitterDialog : public virtual PerformanceOperatorDialog {
 public:
  virtual bool initialActivationAt(std::int32_t i) const = 0;
  virtual bool finalActivationAt(std::int32_t i) const = 0;
  virtual double splitOriginAt(std::int32_t i) const = 0;
  virtual double splitEndAt(std::int32_t i) const = 0;
};
