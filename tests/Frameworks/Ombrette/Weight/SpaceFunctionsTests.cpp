#include <gtest/gtest.h>

#include <cmath>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"

TEST(SpaceFunctions, SubsetTestsCompareAllEightBits) {
  EXPECT_EQ(spaceOfIndex(0), 1);
  EXPECT_EQ(spaceOfIndex(5), 32);
  EXPECT_EQ(spaceOfIndex(6), 64);
  EXPECT_EQ(spaceOfIndex(8), 0);
  EXPECT_EQ(spaceOfIndex(-1), 0);
  EXPECT_FALSE(spaceInSpace(0, 3));
  EXPECT_TRUE(isSubspace(0, 3));
  EXPECT_TRUE(spaceInSpace(1, 3));
  EXPECT_FALSE(spaceInSpace(64, 63));
  EXPECT_TRUE(isSuperspace(11, 3));
  EXPECT_FALSE(isSuperspace(3, 11));
  EXPECT_TRUE(isStrictSubspace(3, 11));
  EXPECT_FALSE(isStrictSubspace(11, 11));
  EXPECT_TRUE(isSubSubspace(1, 3, 11));
  EXPECT_FALSE(isSubSubspace(4, 3, 11));
  EXPECT_TRUE(isSuperspaceFor(3, 11));
  EXPECT_TRUE(isSubspaceFor(11, 3));
  EXPECT_EQ(dimensionOfSpace(64), 0);
  EXPECT_EQ(dimensionOfSpace(0xFF), 6);
  EXPECT_EQ(dimensionOfSpace(11), 3);
}

TEST(SpaceFunctions, SplineAndMaxNorm) {
  EXPECT_EQ(spline(2, 1, 3, 5, 7, 3, 0.4), 2);
  EXPECT_EQ(spline(2, 0.5, 1, 5, -1, 3, 0), 2);
  EXPECT_NEAR(spline(2, 0.5, 1, 5, -1, 3, 2), 5, 1e-12);
  // Slope at the start is m0.
  const double h = 1e-7;
  EXPECT_NEAR((spline(2, 0.5, 1, 5, -1, 3, h) - 2) / h, 0.5, 1e-5);
  const double v[] = {-3, 2};
  EXPECT_EQ(maxNorm(2, v), 3);
  EXPECT_EQ(maxNorm(0, v), 3);
}

TEST(SpaceFunctions, CubeIsAFlatSmoothStep) {
  EXPECT_EQ(cube(0, 2, 1, 4, -1), 2);
  EXPECT_EQ(cube(0, 2, 1, 4, 0), 2);
  EXPECT_EQ(cube(0, 2, 1, 4, 1), 4);
  EXPECT_EQ(cube(0, 2, 1, 4, 0.5), 3);
  // x <= x0 wins even when x1 <= x0 too.
  EXPECT_EQ(cube(1, 2, 0, 4, 0.5), 2);
  EXPECT_DOUBLE_EQ(cube(-0.5, 1, 0, 0.8, -0.25), 0.9);
  EXPECT_EQ(Dcube(0, 2, 1, 4, 0), 0);
  EXPECT_EQ(Dcube(0, 2, 1, 4, 1), 0);
  EXPECT_EQ(Dcube(0, 2, 1, 4, 0.5), 3);
}

TEST(SpaceFunctions, ReciprocIntegratesTheReciprocalRate) {
  EXPECT_EQ(reciproc(0, 1, 0, 2), 1);
  EXPECT_EQ(reciproc(0, 1, 2, 0), 1);
  EXPECT_EQ(reciproc(1, 3, 4, 4), 0.5);
  EXPECT_DOUBLE_EQ(reciproc(0, 1, 1, 2), std::log(2.0));
}

TEST(SpaceFunctions, SupportsArePlateausWithRamps) {
  EXPECT_EQ(support(0, 0, 1, 0.5), 0);
  EXPECT_EQ(support(2, 1, 1, 1), 0);
  EXPECT_EQ(support(2, 0, 1, 0.5), 1);
  EXPECT_EQ(support(-2, 0, 1, 0.25), support(2, 0, 1, 0.25));
  EXPECT_EQ(support(4, 0, 1, 0.125), 0.5);
  EXPECT_EQ(support(2, 0, 1, 1.5), 0);

  EXPECT_EQ(tol1Dsupport(2, 1, 0, 1, 0.5), 0);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 0, 0.5), 0);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 1, 0.5), 2);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 1, 0), 2);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, -1, 1), 2);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 1, -0.001), 0);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 1, 1.001), 0);
  EXPECT_GT(tol1Dsupport(2, 0, 1, 1, -0.0005), 0);
  EXPECT_EQ(tol1Dsupport(2, 0, 1, 1, NAN), 0);
  EXPECT_EQ(tol2Dsupport(-2, 0, 1, 0, 1, 1, 0.5, 0.5), 4);
}

TEST(SpaceFunctions, DeformKeepsZeroAndOneFixed) {
  EXPECT_EQ(deform(0.3, 0), 0.3);
  EXPECT_EQ(deform(0, 0.7), 0);
  EXPECT_EQ(deform(1, 0.7), 1);
  EXPECT_LT(deform(0.5, 0.7), 0.5);
  EXPECT_GT(deform(0.5, -0.7), 0.5);
  EXPECT_EQ(derDeform(0.4, 0), 1);
  const double e = std::exp(1.4);
  EXPECT_DOUBLE_EQ(derDeform(0.4, 0.7), e / ((e + 0.4 - e * 0.4) * (e + 0.4 - e * 0.4)));
  EXPECT_EQ(supported1DDeform(0.5, 0.7, 0, 1, 1, 2), 0.5);
  EXPECT_EQ(supported1DDeform(0.5, 0.7, 0, 1, 1, 0.5), deform(0.5, 0.7));
  // Inside the rectangle the strength is v*v: a negative v bends like a positive one.
  EXPECT_EQ(supported2DDeform(0.5, -0.7, 0, 1, 0, 1, 1, 0.5, 0.5), deform(0.5, 0.49));
}

TEST(SpaceProtocol, DimensionNumbersAndIndices) {
  auto e = ns::make<MatrixEvent>();
  e->setSpaceTo(9);  // E and D
  EXPECT_EQ(e->dimension(), 2);
  EXPECT_EQ(e->indexOfDimension(0), -1);
  EXPECT_EQ(e->indexOfDimension(2), 3);
  EXPECT_EQ(e->indexOfDimension(3), -1);
  EXPECT_EQ(e->dimensionOfIndex(1), -1);
  EXPECT_EQ(e->dimensionOfIndex(3), 2);
  EXPECT_EQ(e->dimensionAtIndex(-1), 0);
  EXPECT_EQ(e->dimensionAtIndex(2), 1);
  EXPECT_EQ(e->dimensionAtIndex(40), 2);
  EXPECT_FALSE(e->spaceAt(6));
  EXPECT_TRUE(e->directionAt(3));
  EXPECT_TRUE(e->isSubspaceFor(11));
  EXPECT_FALSE(e->isSubspaceFor(3));
  EXPECT_TRUE(e->isSuperspaceFor(8));
}
