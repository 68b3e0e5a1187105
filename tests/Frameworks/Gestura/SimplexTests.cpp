// Simplices: construction, closest points (the figures of a segment, walls
// against the box face they span, projection against the active-set solve),
// degenerate simplices, lines, the cache and the archive.
#include <random>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

ns::Ref<Simplex> simplexOf(std::uint8_t space, std::vector<std::vector<double>> points) {
  auto s = ns::make<Simplex>();
  s->initWithSpaceAndDimension(space, 0);
  s->removePointAt(0);  // refused: a simplex keeps its last point
  s->replacePointAtWith(0, event(space, points[0]).get());
  for (std::size_t i = 1; i < points.size(); ++i) s->addPoint(event(space, points[i]).get());
  return s;
}

std::vector<double> baryOf(const MathMatrix* m) {
  std::vector<double> b;
  for (std::uint32_t i = 0; i < m->rows(); ++i) b.push_back(m->doubleValueAt(i));
  return b;
}

std::vector<double> pointOf(const Simplex& s, std::int32_t i) {
  return coordinatesOf(s.pointAt(i).get());
}

}  // namespace

TEST(Simplex, UnitVectorsGiveThePointsAndTheDimensionRuleTheRegularity) {
  struct Case {
    std::uint8_t space;
    std::uint32_t k;
    std::vector<std::vector<double>> points;
    bool regular;
  } cases[] = {
      {E | H, 1, {{1, 0}, {0, 1}}, true},
      {E | H, 3, {{1, 0}, {0, 1}, {0, 1}, {0, 1}}, false},
      {E | H | L, 2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
      {E | H, 0xFFFFFFFF, {}, false},
  };
  for (const Case& c : cases) {
    auto s = ns::make<Simplex>();
    s->initWithSpaceAndDimension(c.space, c.k);
    ASSERT_EQ(s->pointCount(), static_cast<std::int32_t>(c.points.size()));
    for (std::size_t i = 0; i < c.points.size(); ++i)
      EXPECT_EQ(pointOf(*s, static_cast<std::int32_t>(i)), c.points[i]);
    EXPECT_EQ(s->regularity(), c.regular) << int(c.space) << " " << c.k;
  }
}

TEST(Simplex, ClosestPointsOfASegment) {
  const auto segment = simplexOf(E | H, {{0, 0}, {2, 0}});
  struct Case {
    std::vector<double> x, bary;
    double distance;
    bool near;
  } cases[] = {
      {{1, 3}, {0.5, 0.5}, 9, false},
      {{3, 1}, {0, 1}, 2, false},
      {{-1, 0}, {1, 0}, 1, false},
      {{1, 0.0005}, {0.5, 0.5}, 2.5e-7, true},
  };
  for (const Case& c : cases) {
    const auto x = event(E | H, c.x);
    const Ref<MathMatrix> closest = segment->minimalSimplexPointTo(x.get());
    ASSERT_TRUE(closest);
    EXPECT_EQ(baryOf(closest.get()), c.bary) << c.x[0] << " " << c.x[1];
    EXPECT_NEAR(closest->doubleValue(), c.distance, 1e-18);
    EXPECT_EQ(segment->isVeryNearTo(x.get()), c.near);
  }
  const auto outside = event(E | H, {3, 1});
  EXPECT_EQ(baryOf(segment->orthoBaryCoordinatesOf(outside.get()).get()),
            (std::vector<double>{-0.5, 1.5}));
  EXPECT_EQ(coordinatesOf(segment->simplexComponentOf(outside.get()).get()),
            (std::vector<double>{3, 0}));
  EXPECT_FALSE(segment->contains(outside.get()));
  EXPECT_TRUE(segment->contains(event(E | H, {1, 0.0005}).get()));
  EXPECT_FALSE(segment->minimalSimplexPointTo(event(E, {1}).get()));
  EXPECT_FALSE(segment->isVeryNearTo(event(E | L, {1, 0}).get()));
}

TEST(Simplex, APointInsideAFullSimplexIsAtDistanceZero) {
  const auto triangle = simplexOf(E | H, {{0, 0}, {4, 0}, {0, 4}});
  const Ref<MathMatrix> closest = triangle->minimalSimplexPointTo(event(E | H, {1, 1.3}).get());
  EXPECT_EQ(closest->doubleValue(), 0.0);
  EXPECT_DOUBLE_EQ(baryOf(closest.get())[1], 0.25);
}

// The corners of a wall span a face of the frame box, whose nearest point
// clamps each coordinate: an oracle for simplices of up to 32 dependent
// points, solved by the active-set method (by the faces for 3 dimensions).
TEST(Simplex, WallsMeetTheBoxFaceTheySpan) {
  auto score = ns::make<LocalGestura>();
  Frame frame;
  for (std::int32_t i = 0; i < 6; ++i) frame[i] = {-1.0 - i, 2.0 + 0.5 * i};
  score->initWithLGFrame(frame);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-6, 6);
  for (std::uint8_t space : {E | H | L, E | H | L | D, E | H | L | D | G, 63}) {
    const std::int32_t n = dimensionOfSpace(space);
    for (std::int32_t w = 1; w <= n; ++w) {
      const Ref<LGInitialSet> wall = LGInitialSet::newWallForLGInSpaceAt(score.get(), space, w);
      Simplex* s = wall->simplex();
      ASSERT_EQ(s->pointCount(), 1 << (n - 1));
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<double> x(static_cast<std::size_t>(n));
        double expected = 0;
        for (std::int32_t j = 1; j <= n; ++j) {
          const auto d = static_cast<std::size_t>(s->indexOfDimension(j));
          x[j - 1] = coordinate(random);
          const double lo = frame[d].origin, hi = j == w ? lo : frame[d].end;
          const double gap = x[j - 1] < lo ? lo - x[j - 1] : x[j - 1] > hi ? x[j - 1] - hi : 0;
          expected += gap * gap;
        }
        const Ref<MathMatrix> closest = s->minimalSimplexPointTo(event(space, x).get());
        EXPECT_NEAR(closest->doubleValue(), expected, 1e-9 * (1 + expected))
            << int(space) << " wall " << w;
        double sum = 0;
        for (double b : baryOf(closest.get())) {
          EXPECT_GE(b, 0);
          sum += b;
        }
        EXPECT_NEAR(sum, 1, 1e-12);
      }
    }
  }
}

TEST(Simplex, TheProjectionAndTheActiveSetSolveAgree) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-3, 3);
  auto some = [&] {
    return std::vector<double>{coordinate(random), coordinate(random), coordinate(random)};
  };
  for (int trial = 0; trial < 200; ++trial) {
    const auto projected = simplexOf(E | H | L, {some(), some(), some()});
    ASSERT_TRUE(projected->regularity());
    const auto solved = ns::as<Simplex>(projected->copy());
    solved->setRegularity(false);
    const auto x = event(E | H | L, some());
    const std::vector<double> a = baryOf(projected->minimalSimplexPointTo(x.get()).get());
    const std::vector<double> b = baryOf(solved->minimalSimplexPointTo(x.get()).get());
    EXPECT_NEAR(projected->curMinimalPoint()->doubleValue(),
                solved->curMinimalPoint()->doubleValue(), 1e-9);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6);
  }
}

TEST(Simplex, DependentPointsGoOverTheirFacesAndTiesKeepTheEarlierFace) {
  // Flagged regular by the dimension rule, but a zero-length edge: no projection.
  const auto point = simplexOf(E | D, {{2, 0}, {2, 0}});
  point->setRegularity(true);
  EXPECT_FALSE(point->orthoBaryCoordinatesOf(event(E | D, {0, 0}).get()));
  EXPECT_EQ(point->minimalSimplexPointTo(event(E | D, {0, 0}).get())->doubleValue(), 4);
  EXPECT_EQ(point->rank(), 0);

  // Three points on a line, the middle one last: it is met by the faces
  // (p1 p2) and (p0 p2), the midpoint of (p0 p1) at the same distance; the
  // first face answers.
  const auto line = simplexOf(E | H, {{0, 0}, {2, 0}, {1, 0}});
  line->setRegularity(true);
  const Ref<MathMatrix> closest = line->minimalSimplexPointTo(event(E | H, {1, 1}).get());
  EXPECT_EQ(baryOf(closest.get()), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(closest->doubleValue(), 1);
}

TEST(Simplex, LinesPassAtTheirTime) {
  const auto segment = simplexOf(E | H, {{0, 0}, {0, 2}});
  const auto x = event(E | H, {3, 1}), v = event(E | H, {-1, 0});
  EXPECT_DOUBLE_EQ(segment->minimalSimplexParameterToIn(x.get(), v.get()), 3);
  EXPECT_DOUBLE_EQ(segment->minimalSimplexPointToIn(x.get(), v.get())->doubleValue(), 0);
  EXPECT_DOUBLE_EQ(segment->cosineFactorOfIn(x.get(), v.get()), -3);
  const auto zero = event(E | H, {0, 0});
  EXPECT_FALSE(segment->minimalSimplexPointToIn(x.get(), zero.get()));
  EXPECT_EQ(segment->minimalSimplexParameterToIn(x.get(), zero.get()), 0);
  EXPECT_EQ(segment->cosineFactorOfIn(x.get(), zero.get()), 0);
  EXPECT_EQ(segment->cosineFactorOfIn(event(E, {1}).get(), v.get()), 0);

  const Ref<Simplex> ray = Simplex::simplexOfLineInFrom(v.get(), x.get());
  EXPECT_EQ(pointOf(*ray, 1), (std::vector<double>{2, 1}));
  EXPECT_TRUE(ray->regularity());
  EXPECT_FALSE(Simplex::simplexOfLineInFrom(zero.get(), x.get())->regularity());
  EXPECT_FALSE(Simplex::simplexOfLineInFrom(event(E, {1}).get(), x.get()));
}

TEST(Simplex, ResultsAreKeptForTheSameEventObjectOnly) {
  const auto segment = simplexOf(E | H, {{0, 0}, {2, 0}});
  const auto x = event(E | H, {1, 3});
  const Ref<MathMatrix> first = segment->minimalSimplexPointTo(x.get());
  EXPECT_EQ(segment->minimalSimplexPointTo(x.get()), first);
  EXPECT_FALSE(segment->calculateForEvent(x.get()));
  const auto equal = event(E | H, {1, 3});
  EXPECT_NE(segment->minimalSimplexPointTo(equal.get()), first);
  segment->replacePointAtWith(1, event(E | H, {4, 0}).get());
  EXPECT_TRUE(segment->calculateForEvent(equal.get()));
}

TEST(Simplex, PointsAndSpaceChangeAsAsked) {
  auto s = simplexOf(E | H, {{1, 2}});
  s->removePointAt(0);
  EXPECT_EQ(s->pointCount(), 1);
  EXPECT_FALSE(s->face(0));
  s->addPoint(event(E | L, {5, 5}).get());          // another space
  s->insertPointAt(event(E | H, {3, 4}).get(), 2);  // past k + 1
  EXPECT_EQ(s->pointCount(), 1);
  s->insertPointAt(event(E | H, {3, 4}).get(), 0);
  EXPECT_EQ(pointOf(*s, 0), (std::vector<double>{3, 4}));
  EXPECT_EQ(pointOf(*s->face(0), 0), (std::vector<double>{1, 2}));
  s->setSpaceAtTo(2, true);
  EXPECT_EQ(pointOf(*s, 1), (std::vector<double>{1, 2, 0}));
  s->setSpaceTo(E | L);
  EXPECT_EQ(pointOf(*s, 0), (std::vector<double>{3, 0}));
  s->setSpaceTo(64 | E);
  EXPECT_EQ(s->space(), E | L);
  s->setDoubleValueOfPointAtAtIndex(7, 1, 2);
  EXPECT_EQ(s->doubleValueOfPointAtAtIndex(1, 2), 7);
  s->setNeighborhood(0);
  s->setNeighborhood(NAN);
  EXPECT_EQ(s->neighborhood(), 1e-6);
  s->setNeighborhood(-2e-6);
  EXPECT_EQ(s->neighborhood(), 2e-6);
}

TEST(SimplexArchive, KeepsPointsAndSettingsAndDropsTheCache) {
  auto s = simplexOf(E | H, {{0, 0}, {2, 0}});
  s->setNeighborhood(0.5);
  s->minimalSimplexPointTo(event(E | H, {1, 1}).get());
  const Ref<Simplex> read = roundTrip<Simplex>(s.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->space(), E | H);
  EXPECT_EQ(pointOf(*read, 1), (std::vector<double>{2, 0}));
  EXPECT_TRUE(read->regularity());
  EXPECT_EQ(read->neighborhood(), 0.5);
  EXPECT_FALSE(read->curMinimalPoint());
  EXPECT_EQ(roundTrip<Simplex>(ns::make<Simplex>().get())->pointCount(), 0);
}

TEST(SimplexArchive, RefusesWhatNoSimplexWrites) {
  auto points = [](std::vector<ns::Ref<MathMatrix>> entries) {
    auto m = ns::make<MathMatrix>();
    m->setCoeffClass(&MatrixEvent::staticClass());
    m->initRowsColsAndValueWithCoefficients(1, static_cast<std::int32_t>(entries.size()), 0, false);
    m->setCoefficients(MathMatrix::Entries(entries.begin(), entries.end()));
    return m;
  };
  struct Case {
    const char* what;
    ns::Ref<MathMatrix> points;
    std::int8_t space;
    double neighborhood;
    int version;
  } cases[] = {
      {"another space", points({event(E | L, {0, 0})}), E | H, 1e-6, 0},
      {"space above 63", points({event(E, {0})}), 65, 1e-6, 0},
      {"no matrix", nullptr, E, 1e-6, 0},
      {"neighbourhood", points({event(E, {0})}), E, NAN, 0},
      {"version", points({event(E, {0})}), E, 1e-6, 1},
  };
  for (const Case& c : cases) {
    const auto data =
        archiveOfLayout(Simplex::staticClass(), {{&Simplex::staticClass(), c.version}},
                        [&](ns::Coder& coder, const ns::Object*) {
                          coder.encodeObject(c.points.get());
                          const std::int8_t regular = 1;
                          coder.encodeValues("ccd", &c.space, &regular, &c.neighborhood);
                          for (int i = 0; i < 5; ++i) coder.encodeObject(nullptr);
                        });
    EXPECT_THROW(readBack(*data), ns::Exception) << c.what;
  }
}
