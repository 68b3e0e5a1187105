#pragma once
// Events, scores, stand-in dialogs and archive helpers for the tests of the
// performance scores.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Gestura/GenericSplitter.h"
#include "Frameworks/Gestura/StemmaArchive.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Unarchiver.h"

constexpr std::uint8_t E = 1, H = 2, L = 4, D = 8, G = 16, C = 32;

inline ns::Ref<MatrixEvent> event(std::uint8_t space, std::vector<double> coords,
                                  double value = 0) {
  auto e = MatrixEvent::newFromPointerWithSpace(coords.data(), space);
  e->setDoubleValue(value);
  return e;
}

inline ns::Ref<ns::Array> events(std::uint8_t space, std::vector<std::vector<double>> rows) {
  auto a = ns::Array::mutableArray();
  for (auto& r : rows) a->addObject(event(space, r));
  return a;
}

// A root over these events.
inline ns::Ref<LocalGestura> rootOver(ns::Array* kernel) {
  auto root = ns::make<LocalGestura>();
  root->setKernel(kernel);
  return root;
}

inline std::vector<double> coordinatesOf(const MatrixEvent* e) {
  std::vector<double> x;
  for (std::int32_t k = 0; k < e->dimension(); ++k)
    x.push_back(e->coordinate(static_cast<std::uint32_t>(k)));
  return x;
}

// A dialog answering the values a person entered; runDialog answers the
// code given (0: cancelled) and counts its runs.
class StandInDialog : public ns::Object, public SplitterDialog {
  NS_CLASS(StandInDialog)
 public:
  void initFromLG(LocalGestura* s) override { score = s; }
  std::int32_t runDialog() override {
    ++runs;
    return code;
  }
  const char* nameString() const override { return name.c_str(); }
  std::uint8_t space() const override { return direction; }
  double fieldTranslationAt(std::int32_t i) const override { return translation[i]; }
  double fieldDilatationAt(std::int32_t i) const override { return dilatation[i]; }
  bool initialActivationAt(std::int32_t i) const override { return initialOn >> i & 1; }
  bool finalActivationAt(std::int32_t i) const override { return finalOn >> i & 1; }
  double splitOriginAt(std::int32_t i) const override { return origin[i]; }
  double splitEndAt(std::int32_t i) const override { return end[i]; }

  // The dialog the next applyTo: makes, and how it is answered.
  static inline std::int32_t code = 1;
  static inline int runs = 0;
  static inline std::string name;
  static inline std::uint8_t direction = 0;
  static inline std::array<double, 6> translation{};
  static inline std::array<double, 6> dilatation{1, 1, 1, 1, 1, 1};
  static inline std::uint8_t initialOn = 0, finalOn = 0;
  static inline std::array<double, 6> origin{}, end{};
  static inline LocalGestura* score = nullptr;
  static void reset() {
    code = 1;
    runs = 0;
    name.clear();
    direction = initialOn = finalOn = 0;
    translation = origin = end = {};
    dilatation = {1, 1, 1, 1, 1, 1};
    score = nullptr;
  }
};

// Operators of the tests, whose applicatorClass is the stand-in dialog.
class DialogOperator : public PerformanceOperator {
  NS_CLASS(DialogOperator)
 public:
  DialogOperator() : PerformanceOperator(staticClass()) {}
  static ns::Class* applicatorClass() { return &StandInDialog::staticClass(); }
};
class DialogSplitter : public GenericSplitter {
  NS_CLASS(DialogSplitter)
 public:
  DialogSplitter() : GenericSplitter(staticClass()) {}
  static ns::Class* applicatorClass() { return &StandInDialog::staticClass(); }
};

// A mother whose field at an event is given by a function of its
// coordinates (one factor per dimension, in position order).
class FieldMother : public LocalGestura {
  NS_CLASS(FieldMother)
 public:
  static inline std::function<std::vector<double>(const std::vector<double>&)> field;
  PerformanceField calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e) override {
    const std::vector<double> f = field(coordinatesOf(e));
    for (std::size_t k = 0; k < f.size(); ++k) v[k] = f[k];
    return v;
  }
};

// Writes an object of a registered class in a layout given by the test,
// under the class versions given for the time of the write.
class LayoutWriter : public ns::Object {
  NS_CLASS(LayoutWriter)
 public:
  ns::Class* as = nullptr;
  std::function<void(ns::Coder&, const ns::Object* self)> write;
  ns::Class& classForCoder() const override { return *as; }
  void encodeWithCoder(ns::Coder& coder) const override { write(coder, this); }
};

// An archive of one object of class cls written by write (which is given
// the object, for references to it), with these classes at these versions.
inline ns::Ref<ns::Data> archiveOfLayout(
    ns::Class& cls, std::vector<std::pair<ns::Class*, int>> versions,
    std::function<void(ns::Coder&, const ns::Object* self)> write) {
  std::vector<int> kept;
  for (auto& [c, v] : versions) {
    kept.push_back(c->version());
    c->setVersion(v);
  }
  auto writer = ns::make<LayoutWriter>();
  writer->as = &cls;
  writer->write = std::move(write);
  ns::Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(writer.get());
  for (std::size_t i = 0; i < versions.size(); ++i) versions[i].first->setVersion(kept[i]);
  return data;
}

// An archive read back with the classes a stemma may hold.
inline ns::Ref<ns::Object> readBack(const ns::Data& data) {
  return ns::Unarchiver::unarchiveObjectWithData(data, stemmaClasses());
}
template <class T>
ns::Ref<T> roundTrip(const ns::Object* o) {
  return ns::as<T>(readBack(*ns::Archiver::archivedDataWithRootObject(o)));
}
