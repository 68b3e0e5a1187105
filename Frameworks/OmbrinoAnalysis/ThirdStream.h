#pragma once
// A chain of stacked thirds on a basis pitch class: an entry of the
// third-chain table. Its elements are the basis and then, step by step, the
// previous element plus a minor or major third, mod 12. Archived as its table
// index and basis, so a stream is as stable as the table's order.

#include <cstdint>
#include <span>

#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"

class ThirdStream : public TqRefCountObject {
  NS_CLASS(ThirdStream)
 public:
  // Entry 0 (a single pitch class) on basis 0.
  ThirdStream() = default;
  ThirdStream(int basis, int entry);

  // Uses table entry i mod 211.
  void setThirdList(int i);
  int thirdListIndex() const { return myThirdIndex; }
  void setBasis(int basis) { myBasis = modTwelve(basis); }
  int basis() const { return myBasis; }
  int length() const { return myThirdList.length; }
  int thirdBitList() const { return myThirdList.steps; }

  // The element at position i mod (length + 1).
  int pitchClassAt(int i) const;
  // The set of all elements; the set of the last element only.
  int pitchClasses() const;
  int top() const;

  // The sum over the elements p, taken relative to the tonic, of
  // exp(0.5 * scale[f][p]) where that scale value is nonzero. The scale is
  // row-major with `columns` pitch classes per function; entries outside it
  // count as 0.
  double riemannWeightWithFunctionScaleAtFunctionAndTonic(std::span<const double> scale,
                                                          int columns, int f, int t) const;

  // A stream is never copied.
  ns::Ref<ns::Object> copy() const override;
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  // The element after p, a third above it by step k.
  int stepFrom(int p, int k) const { return (p + 3 + ((myThirdList.steps >> k) & 1)) % 12; }

  ThirdChainEntry myThirdList = theBigThirdList[0];
  int myThirdIndex = 0;
  std::uint8_t myBasis = 0;
};
