// Building weights gives the weights it always gave, to the bit: the order
// of the events, the statistics and the evaluation of varied weights are
// compared with digests taken of the code that held every coordinate in an
// entry object, and an archive written by that code reads and writes the
// same bytes.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "Frameworks/Ombrette/Weight/WeightFile.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Archiver.h"
#include "WeightFixtures.h"

using ns::Ref;

namespace {

// FNV-1a over the bits of every number added.
class Digest {
 public:
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
  void add(std::uint64_t bits) {
    for (int i = 0; i < 8; ++i) h_ = (h_ ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3u;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325u;
};

// Coordinates on an uneven grid, with repeats, both zeros, duplicate events
// (refused) and, in one dimension, a NaN onset; added in a scattered order,
// appended then sorted or into a weight sorted first.
Ref<Weight> variedWeight(std::uint8_t space, bool sortFirst, int count = 3000) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  if (sortFirst) w->sort();
  for (int k = 0; k < count; ++k) {
    const int i = (k * 7919 + 13) % (count - count / 8);
    double x = std::floor(i / 3.0) * 0.25 + (i % 11 == 0 ? 0.125 : 0.0);
    if (i % 97 == 0) x = i % 2 ? -0.0 : 0.0;
    const double y = 40 + (i * 37) % 29 + (i % 13 == 0 ? -0.0 : 0.0);
    const double value = std::sin(i * 0.7) * (i % 5 == 0 ? 100 : 1);
    if (space == 1) {
      w->addWeightAtEHLDGC(value, x, 0, 0, 0, 0, 0);
    } else {
      w->addEvent(point(space, {x, y}, value).get());
    }
  }
  if (space == 1)
    w->addWeightAtEHLDGC(0.5, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0);
  w->sort();
  w->setTolerance(0.3);
  return w;
}

std::uint64_t digestOf(const Weight& w) {
  Digest d;
  d.add(w.count());
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    const MatrixEvent* e = w.eventAt(i);
    d.add(std::uint64_t{e->space()});
    for (std::uint32_t k = 0; k < e->rows(); ++k) d.add(e->coordinate(k));
    d.add(e->doubleValue());
  }
  for (double v : {w.minWeight(), w.maxWeight(), w.meanWeight(), w.minCoordinate(0),
                   w.maxCoordinate(0), w.minCoordinate(1), w.maxCoordinate(1)})
    d.add(v);
  for (int k = 0; k < 3000; ++k) {
    const auto p = point(w.space(), {std::fmod(k * 0.6180339887, 1.0) * 220 - 1,
                                     39 + std::fmod(k * 0.4142135623, 1.0) * 31});
    d.add(w.splineAt(p.get()));
    d.add(w.partialOfSplineAt(1, p.get()));
    if (w.space() != 1) d.add(w.partialOfSplineAt(2, p.get()));
    d.add(w.splineAtDeformation(p.get(), 0.4));
  }
  return d.value();
}

std::vector<char> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(WeightBuilding, VariedWeightsOrderAndEvaluateAsBefore) {
  const struct {
    std::uint8_t space;
    bool sortFirst;
    std::uint64_t digest;
  } cases[] = {
      {1, false, 7965125559823589370u},
      {1, true, 156633048476761351u},
      {3, false, 1181207564583567200u},
      {3, true, 10382967355531756665u},
  };
  for (const auto& c : cases) {
    const auto w = variedWeight(c.space, c.sortFirst);
    EXPECT_EQ(digestOf(*w), c.digest)
        << "space " << int{c.space} << ", sorted first " << c.sortFirst;
    // Once entry objects exist (read as a matrix), nothing changes.
    for (std::uint32_t i = 0; i < w->count(); ++i) w->eventAt(i)->entries();
    EXPECT_EQ(digestOf(*w), c.digest) << "with entry objects";
  }
}

TEST(WeightBuilding, AnArchiveOfTheCodeBeforeReadsAndWritesTheSameBytes) {
  const std::filesystem::path path = std::filesystem::path(TQ_SOURCE_DIR) /
                                     "tests/Frameworks/Ombrette/Weight/fixtures/varied.weight";
  const std::vector<char> before = bytesOf(path);
  ASSERT_FALSE(before.empty());
  const auto asBytes = [](const ns::Data& data) {
    return std::vector<char>(data.bytes().begin(), data.bytes().end());
  };
  // The same weight built now writes the same bytes.
  const auto built = variedWeight(3, false, 40);
  EXPECT_EQ(asBytes(*WeightFile::encode(&ns::Archiver::staticClass(), *built)), before);
  // Read and written again, it keeps them, and evaluates as built.
  auto data = ns::Data::with(before.data(), before.size());
  auto read = ns::as<Weight>(WeightFile::decode(&TQNXCompatibleUnarchiver::staticClass(), *data));
  ASSERT_TRUE(read);
  EXPECT_EQ(asBytes(*WeightFile::encode(&ns::Archiver::staticClass(), *read)), before);
  EXPECT_EQ(digestOf(*read), digestOf(*built));
}
