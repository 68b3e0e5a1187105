// The homology engine against known groups, a dense oracle, its protocol
// texts and its failures.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <numeric>
#include <set>
#include <string>

#include "Figurel/HomologySteps.h"
#include "tests/Figurel/HomologyTestSupport.h"

using namespace homology_test;

namespace {

// Moves each generator around the ring of n vertices. With n = 7 and i = 6, {0,1,3} becomes
// {6,0,2}: the facets come out unsorted, and runEngine and denseGroups sort them.
std::vector<Facet> cyclic(int n, std::initializer_list<Facet> generators) {
  std::vector<Facet> facets;
  for (int i = 0; i < n; ++i)
    for (const Facet& g : generators) {
      Facet f;
      for (int v : g) f.push_back((v + i) % n);
      facets.push_back(f);
    }
  return facets;
}

// The square grid of m x n cells, glued to a torus, or with a flip of x
// across the y seam to a Klein bottle.
std::vector<Facet> grid(int m, int n, bool flip) {
  auto vertex = [=](int x, int y) {
    // The flip must look at y before it is reduced, since the reduction removes the sign that the
    // seam was crossed. One crossing is the most that happens, because y is at most n.
    if (y >= n && flip) x = -x;
    y %= n;
    // The remainder of a negative number is negative in C++, hence the second step. On a 4 x 5
    // Klein grid, (1, 5) becomes x = -1, then 3, in row 0.
    x = ((x % m) + m) % m;
    return x + m * y;
  };
  std::vector<Facet> facets;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1), so neighbouring
      // cells meet along whole edges. A 4 x 4 grid has 16 vertices, 48 edges and 32 triangles.
      facets.push_back({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)});
      facets.push_back({vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1)});
    }
  return facets;
}

const std::vector<Facet> projectivePlane = {{1, 2, 4}, {1, 2, 6}, {1, 3, 5}, {1, 3, 6}, {1, 4, 5},
                                            {2, 3, 4}, {2, 3, 5}, {2, 5, 6}, {3, 4, 6}, {4, 5, 6}};

std::string clearing() { return std::string(79, ' ') + "\r"; }

}  // namespace

TEST(HomologyEngine, KnownComplexesGiveTheirGroups) {
  // Betti numbers are reduced and listed from dimension 0. A torsion pair is a divisor with its
  // multiplicity, so {2, 1} stands for one Z_2.
  struct Case {
    const char* name;
    std::vector<Facet> facets;
    std::vector<int> betti;
    std::vector<Torsion> torsion;
  };
  const Case cases[] = {
      {"one vertex", {{0}}, {0}, {{}}},
      {"two vertices", {{0}, {1}}, {1}, {{}}},
      {"triangle boundary", {{1, 2}, {2, 3}, {1, 3}}, {0, 1}, {{}, {}}},
      {"projective plane", projectivePlane, {0, 0, 0}, {{}, {{2, 1}}, {}}},
      {"seven-vertex torus", cyclic(7, {{0, 1, 3}, {0, 2, 3}}), {0, 2, 1}, {{}, {}, {}}},
      {"grid torus", grid(4, 4, false), {0, 2, 1}, {{}, {}, {}}},
      {"Klein bottle", grid(4, 5, true), {0, 1, 0}, {{}, {{2, 1}}, {}}},
      {"2-sphere", {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}, {0, 0, 1}, {{}, {}, {}}},
      {"solid 16-vertex simplex",
       {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
       std::vector<int>(16, 0),
       std::vector<Torsion>(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EngineRun run = runEngine(c.facets);
    ASSERT_EQ(run.status, 0);
    const Groups groups = run.groups();
    EXPECT_EQ(groups.betti, c.betti);
    EXPECT_EQ(groups.torsion, c.torsion);
    // Leaves out the solid simplex, for which the dense oracle would need a matrix of 12870 by
    // 11440 between its faces of 8 and 7 vertices. The check also skips the single vertex.
    if (c.facets.size() > 1) {
      EXPECT_EQ(groups, denseGroups(c.facets));
    }
    // Engine entry k belongs to the faces with k vertices, that is to dimension k - 1. Entry 0 is
    // dimension -1, and its -1 marks a group that was not computed.
    EXPECT_EQ(run.betti[0], -1);
    // Above the complex's own dimension the answer is a known 0, not the -1 of an uncomputed
    // entry.
    for (int k = run.largest + 1; k <= MaxN; ++k) {
      EXPECT_EQ(run.faceCount[k], 0);
      EXPECT_EQ(run.betti[k], 0);
    }
  }
}

TEST(HomologyEngine, SumComplexesAgreeWithTheDenseOracleAndEuler) {
  struct Case {
    int n, k;
    std::set<int> sums;
  };
  const Case cases[] = {{5, 2, {0}},    {5, 3, {0, 1}}, {6, 3, {0}},    {6, 3, {1, 3}},
                        {7, 3, {0, 2}}, {7, 4, {0}},    {8, 3, {0, 1}}, {8, 4, {0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k);
    const auto facets = sumComplex(c.n, c.k, c.sums);
    const EngineRun run = runEngine(facets);
    ASSERT_EQ(run.status, 0);
    const Groups groups = run.groups();
    EXPECT_EQ(groups, denseGroups(facets));
    // The alternating sum of faces minus Betti numbers would be 0 for ordinary homology. Reduced
    // homology has one less in dimension 0, which leaves 1. The projective plane shows it: 6 - 15
    // + 10 = 1 with Betti numbers of 0.
    long euler = 0;
    for (std::size_t d = 0; d < groups.faces.size(); ++d)
      euler += (d % 2 ? -1 : 1) * static_cast<long>(groups.faces[d] - groups.betti[d]);
    EXPECT_EQ(euler, 1);
  }
}

// Needs nothing but the engine's own counts, so it works at sizes where no dense comparison is
// made. A wrong rank does not show here, since it changes two neighbouring Betti numbers by the
// same amount; a lost face would.
TEST(HomologyEngine, LargerSumComplexesKeepTheEulerCharacteristic) {
  for (int n : {11, 13}) {
    const EngineRun run = runEngine(sumComplex(n, 4, {0, 1}));
    ASSERT_EQ(run.status, 0);
    long euler = 0;
    for (int d = 0; d < run.largest; ++d)
      euler += (d % 2 ? -1 : 1) * static_cast<long>(run.faceCount[d + 1] - run.betti[d + 1]);
    EXPECT_EQ(euler, 1) << n;
  }
}

TEST(HomologyEngine, ProtocolOfOneVertexIsExact) {
  const std::string c = clearing();
  // Each of the three lines is preceded by the clearing sequence. The exact text matters because
  // the calculator reads its results from such lines.
  EXPECT_EQ(runEngine({{0}}).protocol,
            c + "Computing homology of complex of dimension 0 with 1 facets.\n" + c +
                "Dimension  0:      1 faces\n" + c + "H_0 = 0.\n");
}

TEST(HomologyEngine, ProtocolNamesTorsionAndQuickCheck) {
  const EngineRun plane = runEngine(projectivePlane);
  EXPECT_NE(plane.protocol.find("Dimension  1:     15 faces\n"), std::string::npos);
  EXPECT_NE(plane.protocol.find(clearing() + "H_1 = 0 + Z_2.\n"), std::string::npos);
  EXPECT_NE(plane.protocol.find("H_2 = 0.\n"), std::string::npos);
  // The ten triangles are independent, so the rank equals their number and H_2 is 0.
  EXPECT_NE(plane.protocol.find("Rank d2 = 10. Searching for torsion of rank <= 1.\n"),
            std::string::npos);

  const EngineRun triangle = runEngine({{1, 2}, {2, 3}, {1, 3}});
  // The boundary of a triangle gets its groups without the rank search, so that progress text must
  // not appear.
  EXPECT_EQ(triangle.protocol.find("Finding rank"), std::string::npos);
  EXPECT_NE(triangle.protocol.find("H_1 = 1.\n"), std::string::npos);
}

TEST(HomologyEngine, EqualAndContainedFacetsGiveEachFaceOnce) {
  // Holds a triangle three times, once reversed, with an edge and a vertex of it. Shared faces
  // must be merged: three vertices, three edges, one triangle.
  const EngineRun run = runEngine({{0, 1, 2}, {0, 1}, {2, 1, 0}, {1}, {0, 1, 2}});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.groups().faces, (std::vector<int>{3, 3, 1}));
  EXPECT_EQ(run.groups().betti, (std::vector<int>{0, 0, 0}));
}

TEST(HomologyEngine, EmptyFacetsAreTheComplexOfDimensionMinusOne) {
  const EngineRun run = runEngine({{}, {}});
  ASSERT_EQ(run.status, 0);
  // A facet without vertices has size 0, so entry 0 is the largest one. The single empty face
  // makes the Betti number in dimension -1 equal to 1.
  EXPECT_EQ(run.largest, 0);
  EXPECT_EQ(run.betti[0], 1);
  for (int k = 1; k <= MaxN; ++k) EXPECT_EQ(run.betti[k], 0);
  EXPECT_NE(run.protocol.find("dimension -1 with 2 facets.\n"), std::string::npos);
  EXPECT_NE(run.protocol.find("H_-1 = 1.\n"), std::string::npos);
}

TEST(HomologyEngine, SizeBoundsLimitTheDimensions) {
  // The upper bound 1 is the last dimension whose group is wanted. The 4 triangles are still
  // counted, because H_1 depends on the map from triangles to edges, but the solid tetrahedron is
  // not.
  const EngineRun high = runEngine({{0, 1, 2, 3}}, 0, 1);
  ASSERT_EQ(high.status, 0);
  EXPECT_EQ(high.groups().betti, (std::vector<int>{0, 0, -1, -1}));
  EXPECT_EQ(high.faceCount[3], 4);
  EXPECT_EQ(high.faceCount[4], -1);
  // An upper bound of 0 sets no limit. The vertices are not counted, so the rank of the map from
  // edges to vertices is unknown and H_1 has no Betti number.
  const EngineRun low = runEngine(projectivePlane, 2, 0);
  ASSERT_EQ(low.status, 0);
  EXPECT_EQ(low.faceCount[1], -1);
  EXPECT_EQ(low.groups().betti, (std::vector<int>{-1, -1, 0}));
  // The torsion of dimension 1 comes from the map from triangles to edges, which H_2 needs as
  // well. It is therefore known although the Betti number beside it is -1.
  EXPECT_EQ(low.torsion[2], (Torsion{{2, 1}}));
}

TEST(HomologyEngine, WritersFormatGroupsAndTables) {
  // The terms are linked through their first member, so six has to exist before two can point to
  // it.
  TorsionTerm six{nullptr, 6, 1};
  TorsionTerm two{&six, 2, 3};
  // Writing starts at entry 1 and leaves out entry 0. A negative value is written as "?", whether
  // it is -1 here or -3 in the table.
  HomologyEntry entries[3] = {{-1, nullptr}, {4, &two}, {-1, nullptr}};
  const int table[4] = {9, 1, -3, 7};
  struct Case {
    std::function<void(FILE*)> write;
    const char* text;
  };
  const Case cases[] = {
      {[&](FILE* f) { WriteTorsion(f, &two, 0); }, "Z_2^3 + Z_6"},
      {[&](FILE* f) { WriteTorsion(f, &two, 1); }, " + Z_2^3 + Z_6"},
      {[&](FILE* f) { WriteHomology(f, entries, 2); }, "(4 + Z_2^3 + Z_6, ?)"},
      {[&](FILE* f) { WriteTable(f, table, 3); }, "(1, ?, 7)"},
  };
  for (const Case& c : cases) {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    c.write(f);
    // The buffer and its size are valid only after a flush or close, so the stream is closed
    // before the text is read. The buffer then belongs to the caller, who frees it.
    std::fclose(f);
    EXPECT_EQ(std::string(text, size), c.text);
    std::free(text);
  }
}

TEST(HomologyEngine, FaceOrderComparesUpToTheTerminator) {
  // A zero slot ends a face. The 9 and the 5 behind it must not count, so a and a2 are the same
  // face, and a sorts before b because it ends earlier.
  const Face a{{1, 2, 0, 9}}, b{{1, 2, 3}}, c{{1, 3}}, a2{{1, 2, 0, 5}};
  EXPECT_TRUE(FaceLess(&a, &b));
  EXPECT_FALSE(FaceLess(&b, &a));
  EXPECT_TRUE(FaceLess(&b, &c));
  EXPECT_TRUE(FaceEqual(&a, &a2));
  EXPECT_FALSE(FaceLess(&a, &a2));
  EXPECT_EQ(FaceCount(&b), 3);
  Face full;
  // Fills the last slot too, so no terminator exists. The count must still stop at MaxN.
  for (int i = 0; i <= MaxN; ++i) full.slot[i] = i + 1;
  EXPECT_EQ(FaceCount(&full), MaxN);
}

TEST(HomologyEngine, GgtGivesBezoutAndAnnihilator) {
  const std::pair<int, int> cases[] = {{12, 18}, {-12, 18}, {7, -3}, {0, 5}, {5, 0}, {-4, -6}};
  for (auto [a, b] : cases) {
    int x, y, u, v;
    const int g = ggT(a, b, &x, &y, &u, &v);
    // std::gcd is never negative, so the result must be positive for negative arguments too. For
    // 12 and 18, x = -1 and y = 1 give 6, while u = 3 and v = -2 give 0.
    EXPECT_EQ(g, std::gcd(a, b)) << a << " " << b;
    EXPECT_EQ(x * a + y * b, g) << a << " " << b;
    EXPECT_EQ(u * a + v * b, 0) << a << " " << b;
    EXPECT_TRUE(u != 0 || v != 0);
  }
}

namespace {

// A row of (column, value) pairs, allocated as the engine does.
MatrixRow* row(std::initializer_list<SparsePair> pairs, MatrixRow* next = nullptr) {
  auto* r = static_cast<MatrixRow*>(std::malloc(sizeof(MatrixRow)));
  homology::NewSparseVector(&r->row, static_cast<std::int32_t>(pairs.size()));
  for (const SparsePair& p : pairs) r->row.pairs[r->row.count++] = p;
  GetMax(&r->row);
  r->pivot = r->row.pairs[0].column;
  r->next = next;
  return r;
}

}  // namespace

TEST(HomologyEngine, CoefficientsLeavingThirtyTwoBitsAreAnOverflow) {
  // gcd(3, 2) = 3 - 2 combines both rows' large entries.
  const int elimination = homology::runGuarded([] {
    homology::Echelon echelon;
    SparseVector r{};
    homology::NewSparseVector(&r, 2);
    // Releases the vector however the callback is left, including the overflow that this test
    // provokes.
    struct Free {
      SparseVector* v;
      ~Free() { DisposeSparseVector(v); }
    } release{&r};
    // Clearing column 0 takes 2 * 2^30 - 3 * 2^30. The difference would fit, but both products are
    // above 2^31 - 1.
    for (std::int32_t lead : {3, 2}) {
      r.pairs[0] = {0, lead};
      r.pairs[1] = {1, 1 << 30};
      r.count = 2;
      r.bound = 1 << 30;
      echelon.insert(&r);
    }
  });
  EXPECT_EQ(elimination, HomologyCoefficientOverflow);

  // All entries share 2^15; what is left after it has the divisor 2^30, so
  // the last divisor 2^45 leaves 32 bits though every entry fits.
  TorsionTerm* torsion = nullptr;
  const int divisor = homology::runGuarded([&] {
    homology::GetTorsion(row({{0, 1 << 30}, {1, 1 << 15}}, row({{1, 1 << 30}})), 2, &torsion);
  });
  EXPECT_EQ(divisor, HomologyCoefficientOverflow);
  // The failed call may already have stored the first divisor, so the list is released in this
  // case too.
  DisposeTorsion(torsion);

  torsion = nullptr;
  ASSERT_EQ(homology::runGuarded([&] {
              // The entries have the common divisor 2 and the determinant 16, so the second
              // divisor is 16 / 2 = 8. The list holds the smaller one first.
              homology::GetTorsion(row({{0, 4}, {1, 2}}, row({{1, 4}})), 2, &torsion);
            }),
            0);
  ASSERT_NE(torsion, nullptr);
  EXPECT_EQ(torsion->divisor, 2);
  ASSERT_NE(torsion->next, nullptr);
  EXPECT_EQ(torsion->next->divisor, 8);
  DisposeTorsion(torsion);
  EXPECT_EQ(runEngine(projectivePlane).groups().torsion[1], (Torsion{{2, 1}}));
}

TEST(HomologyEngine, EveryFailedAllocationGivesNinetyNineAndLeavesTheEngineClean) {
  const Groups expected = runEngine(projectivePlane).groups();
  // Zero switches the forced failure off. The run that follows counts how many requests a normal
  // computation makes.
  homology::failAllocationAt(0);
  runEngine(projectivePlane);
  const long requests = homology::allocationCount();
  ASSERT_GT(requests, 10);
  for (long n = 2; n <= requests; ++n) {
    homology::failAllocationAt(n);  // the first request is the caller's facet list
    const EngineRun failed = runEngine(projectivePlane);
    // Must come before the next run, which is expected to succeed and to give the same groups as
    // at the start. That shows that the failure left no state behind.
    homology::failAllocationAt(0);
    SCOPED_TRACE(n);
    ASSERT_EQ(failed.status, HomologyInternalError);
    for (int k = 0; k <= MaxN; ++k) {
      // A failed run reports -1 throughout, so a partial result can't be mistaken for an answer.
      EXPECT_EQ(failed.faceCount[k], -1);
      EXPECT_EQ(failed.betti[k], -1);
      EXPECT_TRUE(failed.torsion[k].empty());
    }
    EXPECT_EQ(homology::pendingFaces(), 0);
    EXPECT_EQ(runEngine(projectivePlane).groups(), expected);
  }
}

TEST(HomologyEngine, StreamIsAPrivateDuplicateOfTheDescriptor) {
  FILE* target = std::tmpfile();
  FILE* first = set_homology_stream_with_fd(fileno(target));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(fileno(first), fileno(target));
  EXPECT_TRUE(fcntl(fileno(first), F_GETFD) & FD_CLOEXEC) << "a child would inherit it";
  FILE* second = set_homology_stream_with_fd(fileno(target));
  ASSERT_NE(second, nullptr);
  Status();
  // The text sits in the stream's buffer until the flush, and the file would otherwise still look
  // empty. The 80 bytes are the 79 blanks and the carriage return of the clearing sequence.
  std::fflush(second);
  EXPECT_EQ(lseek(fileno(target), 0, SEEK_END), 80);
  // Each new stream closes the one made before: no descriptor piles up.
  std::set<int> descriptors;
  for (int i = 0; i < 20; ++i)
    descriptors.insert(fileno(set_homology_stream_with_fd(fileno(target))));
  EXPECT_LE(descriptors.size(), 2u);
  homology_stream = nullptr;
  EXPECT_EQ(runEngine({{0}}).status, 0);
  std::fclose(target);
}
