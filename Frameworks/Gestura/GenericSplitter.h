#pragma once
// An operator that divides a score's kernel between two daughters: the
// events inside a split box and all the others. Both daughters are
// operators with neutral settings; one that would receive no event is not
// kept. A splitter also keeps only the events inside its own frame whenever
// its kernel is replaced, so a split stays split when the mother's kernel
// changes.
//
// The split box comes from the splitter's dialog: per dimension an origin
// and an end, each used only when its switch is on. Archive: the operator's
// items, then the two activation masks as "cc" (kept, never used here).

#include <cstdint>
#include <vector>

#include "Frameworks/Gestura/PerformanceOperator.h"

class GenericSplitter : public PerformanceOperator {
  NS_CLASS(GenericSplitter)
 public:
  GenericSplitter() : GenericSplitter(staticClass()) {}

  using PerformanceOperator::applyTo;
  // apply:to: with a splitter dialog or none.
  static ns::Class* applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score);
  // The split itself: the daughters made and kept (numbered 1 and 2).
  static std::vector<ns::Ref<LocalGestura>> split(ns::Class& cls, const SplitterDialog* dialog,
                                                  LocalGestura* score);
  static ns::Class* applicatorClass();
  static const char* inspectorNibFile() { return PerformanceOperator::inspectorNibFile(); }

  // The events inside the frame; the frame stays.
  LocalGestura* setKernel(ns::Object* list) override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  explicit GenericSplitter(ns::Class& cls) : PerformanceOperator(cls) {}
  void assignCopyOf(const LocalGestura& source) override;

 private:
  std::uint8_t myInitialActivation = 0;
  std::uint8_t myFinalActivation = 0;
};
