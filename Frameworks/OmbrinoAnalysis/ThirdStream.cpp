#include "Frameworks/OmbrinoAnalysis/ThirdStream.h"

#include <cmath>

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS(ThirdStream, TqRefCountObject, 0)

ThirdStream::ThirdStream(int basis, int entry) {
  setBasis(basis);
  setThirdList(entry);
}

void ThirdStream::setThirdList(int i) {
  myThirdIndex = mod(i, TonvelThirdChainCount);
  myThirdList = theBigThirdList[myThirdIndex];
}

int ThirdStream::pitchClassAt(int i) const {
  const int position = mod(i, length() + 1);
  int p = myBasis;
  for (int k = 0; k < position; ++k) p = stepFrom(p, k);
  return p;
}

int ThirdStream::pitchClasses() const {
  int set = 1 << myBasis;
  for (int k = 0, p = myBasis; k < length(); ++k) set |= 1 << (p = stepFrom(p, k));
  return set;
}

int ThirdStream::top() const { return 1 << pitchClassAt(length()); }

double ThirdStream::riemannWeightWithFunctionScaleAtFunctionAndTonic(std::span<const double> scale,
                                                                     int columns, int f,
                                                                     int t) const {
  auto term = [&](int p) {
    if (f < 0 || p >= columns) return 0.0;
    const std::size_t at = static_cast<std::size_t>(f) * columns + p;
    const double v = at < scale.size() ? scale[at] : 0.0;
    return v != 0 ? std::exp(0.5 * v) : 0.0;
  };
  int p = mod(myBasis - t, 12);
  double sum = term(p);
  for (int k = 0; k < length(); ++k) {
    p = stepFrom(p, k);
    sum += term(p);
  }
  return sum;
}

ns::Ref<ns::Object> ThirdStream::copy() const {
  ns::Exception::raise(ns::InternalInconsistencyException, "a ThirdStream is never copied");
}

void ThirdStream::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeValue<std::int32_t>("i", myThirdIndex);
  coder.encodeValue("C", myBasis);
}

ns::Ref<ns::Object> ThirdStream::initWithCoder(ns::Coder& coder) {
  setThirdList(coder.decodeValue<std::int32_t>("i"));
  setBasis(coder.decodeValue<std::uint8_t>("C"));
  return ns::Ref<ns::Object>(this);
}
