// The homology calculator: program input and output texts, the in-process
// engine, the outside program through the stand-ins, and the polynomials.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Figurel/HomologyCalculator.h"
#include "Figurel/HomologyInfo.h"
#include "Figurel/TQPolynom.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

namespace {

ns::Ref<ns::Number> num(long long v) { return ns::Number::withLongLong(v); }

ns::Ref<ns::Array> facet(std::initializer_list<long long> vs) {
  auto a = ns::Array::mutableArray();
  for (long long v : vs) a->addObject(num(v));
  return a;
}

ns::Ref<ns::Array> complex(std::initializer_list<std::initializer_list<long long>> facets) {
  auto a = ns::Array::mutableArray();
  for (auto f : facets) a->addObject(facet(f));
  return a;
}

// A null array gives an empty vector, so a comparison with V{} can't tell null from empty.
std::vector<long long> values(const ns::Array* a) {
  std::vector<long long> out;
  if (a)
    for (const auto& n : *a) out.push_back(ns::as<ns::Number>(n.get())->longLongValue());
  return out;
}

// Runs the callback and hands back the reason of the ns::Exception it raises. An empty result
// means that nothing was raised, and an exception of another type passes through and fails the
// test.
std::string reasonOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    return e.reason();
  }
  return "";
}

using V = std::vector<long long>;

// Tone numbers from 0, as the motif complexes have them.
ns::Ref<ns::Array> projectivePlane() {
  // Six vertices, ten triangles and 10 * 3 / 2 = 15 edges, since each edge lies in two triangles.
  // The tests below expect these counts as 6, 15, 10.
  return complex({{0, 1, 3},
                  {0, 1, 5},
                  {0, 2, 4},
                  {0, 2, 5},
                  {0, 3, 4},
                  {1, 2, 3},
                  {1, 2, 4},
                  {1, 4, 5},
                  {2, 3, 5},
                  {3, 4, 5}});
}

ns::Ref<ns::String> text(std::string_view s) { return ns::String::with(s); }

// With WNOHANG, waitpid gives 0 while a child still runs and a process id for one that ended
// unreaped. Only -1 with ECHILD means that the calculator has waited for what it started. A false
// answer may itself have reaped the child.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

}  // namespace

TEST(HomologyCalculator, ProgramInputListsSortedFacets) {
  // The set is filled out of order, and the facet beside it is a descending array. Both kinds of
  // collection have to come out ascending in the text.
  auto set = ns::Set::mutableSet();
  for (int v : {2, 0, 1}) set->addObject(num(v));
  auto facets = ns::Array::with({set, facet({3, 1})});
  EXPECT_EQ(HomologyCalculator::homologyProgramInputFromProKomplex(facets)->str(),
            "{0,1,2},\n{1,3}\n");
  // With the caller's own separator nothing follows the last facet, while the default form ends in
  // a newline, even for an empty list.
  EXPECT_EQ(
      HomologyCalculator::homologyProgramInputFromProKomplexFaceSeparator(facets, text(","))->str(),
      "{0,1,2},{1,3}");
  EXPECT_EQ(HomologyCalculator::homologyProgramInputFromProKomplex(ns::Array::with({}))->str(),
            "\n");
}

TEST(HomologyCalculator, FacetListOperations) {
  auto facets = complex({{3, 1}, {1, 2}, {4}});
  // Sorting works inside a facet and leaves the order of the list alone: {3,1} becomes {1,3} but
  // stays ahead of {1,2}.
  EXPECT_EQ(HomologyCalculator::sortedFacetArrayFromFacetArray(facets)->description(),
            complex({{1, 3}, {1, 2}, {4}})->description());
  EXPECT_EQ(HomologyCalculator::filteredFacetArrayFromFacetArrayContainsElement(facets, num(1))
                ->description(),
            complex({{3, 1}, {1, 2}})->description());
  // Elements come in the order of their first appearance. The 1 occurs in two facets and is listed
  // once.
  EXPECT_EQ(values(HomologyCalculator::allElementsOfFacetArray(facets)->allObjects()),
            (V{3, 1, 2, 4}));
}

TEST(HomologyCalculator, InProcessArraysAndRefusals) {
  auto calculator = ns::make<HomologyCalculator>();
  calculator->setArraysFromProKomplex(projectivePlane());
  EXPECT_EQ(values(calculator->faces()), (V{6, 15, 10}));
  // These are reduced Betti numbers, so a connected complex has 0 in dimension 0. The Z_2 in
  // dimension 1 leaves no trace in this array.
  EXPECT_EQ(values(calculator->homologies()), (V{0, 0, 0}));

  // The engine takes facets in ascending order only; a failed run gives no
  // dimension.
  calculator->setArraysFromFacetsOffset(complex({{0, 2}, {2, 1}}), 1);
  // The arrays of the successful run above had three entries each. Finding them empty shows that
  // the failed run replaced them instead of leaving old results in place.
  EXPECT_EQ(calculator->faces()->count(), 0u);
  EXPECT_EQ(calculator->homologies()->count(), 0u);

  // The offset is added before the range check: -1 + 1 = 0 and 0 + 0 = 0 are both refused, because
  // 0 ends a facet in the engine, and 4294967295 + 1 = 2^32 no longer fits an unsigned 32-bit
  // slot. The long facet has 17 vertices, one above MaxN.
  const struct {
    ns::Ref<ns::Array> facets;
    std::int32_t offset;
    const char* refusal;
  } refused[] = {
      {ns::Array::mutableArray(), 1, "(facets!=nil)&&(c>0)"},
      {nullptr, 1, "(facets!=nil)&&(c>0)"},
      {complex({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}), 1, "c2<=MaxN"},
      {complex({{-1, 2}}), 1, "placeNumber>0"},
      {complex({{0, 2}}), 0, "placeNumber>0"},
      {complex({{1, 4294967295LL}}), 1, "placeNumber<=UINT32_MAX"},
  };
  for (const auto& c : refused) {
    ns::Ref<ns::Array> faces, homologies;
    EXPECT_EQ(reasonOf([&] {
                HomologyCalculator::computeHomologyOffset(0, 0, c.facets, &faces, &homologies,
                                                          c.offset);
              }),
              std::string("Invalid parameter not satisfying: ") + c.refusal);
  }
  ns::Ref<ns::Array> faces, homologies;
  HomologyCalculator::computeHomologyOffset(
      0, 0, complex({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}), &faces, &homologies,
      1);
  // Sixteen vertices are the largest facet accepted. It has dimensions 0 to 15, and the last of
  // them holds one face, the simplex itself.
  EXPECT_EQ(faces->count(), 16u);
  EXPECT_EQ(values(faces).back(), 1);
}

TEST(HomologyCalculator, OutputIsReadByItsTwoKindsOfLines) {
  // Overwrites a progress line on a terminal: 79 blanks, then a return to the line's start. The
  // reader must find the results behind it.
  const std::string clearing = std::string(79, ' ') + "\r";
  // Results are appended in the order of their lines, not placed by the dimension they name, so a
  // lone H_1 line gives a one-element array. A line of either kind whose number can't be read
  // gives -1: no "=" or ":", a second one, a negative value, or 99999999999, which is above 32
  // bits. Torsion after the number is ignored, and so are progress lines such as "Faces of
  // dimension".
  const struct {
    std::string output;
    V faces, homologies;
  } cases[] = {
      {"Dimension  1:     45 faces\nH_1 = 0 + Z_2.\n", {45}, {0}},
      {"H_0 = 3\nH_1 4\nDimension  0 faces\n", {-1}, {3, -1}},
      {"Dimension  0: x\nH_0 = 99999999999.\nH_1 = -1.\n", {-1}, {-1, -1}},
      {clearing + "Faces of dimension  1: Processed   1000 of 5 facets\r" + clearing +
           "Dimension  1:   4500 faces\n" + clearing + "Torsion: Done 1 of 1 rows\r" + clearing +
           "H_1 = 7 + Z_2^3.\nComputing homology of complex of dimension 2 with 3 "
           "facets.\n",
       {4500},
       {7}},
      {"H_0 = 1 = 2\nDimension: 1: 2\n", {-1}, {-1}},
  };
  // One calculator serves all the cases, so values left over from the case before would show up as
  // extra entries.
  auto calculator = ns::make<HomologyCalculator>();
  for (const auto& c : cases) {
    calculator->setArraysFromOutput(text(c.output));
    EXPECT_EQ(values(calculator->faces()), c.faces) << c.output;
    EXPECT_EQ(values(calculator->homologies()), c.homologies) << c.output;
  }

  // H_0 to H_17 are 18 lines, one more than the 17 that are accepted.
  std::string eighteen;
  for (int i = 0; i < 18; ++i) eighteen += "H_" + std::to_string(i) + " = 0.\n";
  const struct {
    std::string output, reason;
  } refused[] = {
      {"", "the homology output holds no result"},
      {"dimension 1: 3\nh_1 = 2\n", "the homology output holds no result"},
      {eighteen, "the homology output reports more than 17 dimensions"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(reasonOf([&] { calculator->setArraysFromOutput(text(c.output)); }), c.reason);
    // The -1 comes from the last case of the loop above. A refused text must leave it there.
    EXPECT_EQ(values(calculator->faces()), (V{-1})) << "arrays are kept";
  }
}

TEST(HomologyCalculator, HomologyInfosCoverTheComplexAndEachStar) {
  auto infos = HomologyCalculator::allHomologyInfoForProKomplex(complex({{1, 0}, {1, 2}, {3}}));
  // Four vertices give four stars, and the whole complex is stored under the key -1.
  ASSERT_EQ(infos->count(), 5u);
  auto info = [&](int key) { return ns::as<HomologyInfo>(infos->objectForKey(num(key))); };
  // Four vertices and two edges form two components, the path 0-1-2 and the point 3. That makes
  // the reduced Betti number in dimension 0 equal to 1.
  EXPECT_EQ(values(info(-1)->faces()), (V{4, 2}));
  EXPECT_EQ(values(info(-1)->homologies()), (V{1, 0}));
  // The star of 1 consists of the facets that contain 1, here with their vertices sorted: {1,0} is
  // kept as {0,1}.
  EXPECT_EQ(info(1)->facets()->description(), complex({{0, 1}, {1, 2}})->description());
  EXPECT_EQ(values(info(1)->homologies()), (V{0, 0}));
  EXPECT_EQ(values(info(3)->faces()), (V{1}));
  EXPECT_EQ(info(3)->description(), "{facets = ((3)); faces = (1); homologies = (0); }");
}

TEST(HomologyCalculator, StarsOpenNoDescriptorEach) {
  // The directory iterator holds a descriptor of its own while it counts. It is included in both
  // counts alike and cancels out.
  auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  auto wheel = ns::Array::mutableArray();
  // Vertex 0 is the hub and 1 to 40 form the rim. The remainder closes the ring: v = 40 gives 40 %
  // 40 + 1 = 1.
  for (int v = 1; v <= 40; ++v) wheel->addObject(facet({0, v, v % 40 + 1}));
  // A first run before the count puts a descriptor that the engine opens once and keeps into the
  // baseline. Without it, the comparison below would take that one for a leak.
  HomologyCalculator::allHomologyInfoForProKomplex(complex({{0}}));
  const auto before = openDescriptors();
  auto infos = HomologyCalculator::allHomologyInfoForProKomplex(wheel);
  // 41 vertices and the whole complex.
  EXPECT_EQ(infos->count(), 42u);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(HomologyCalculator, PolynomTableEvaluatesEveryComplex) {
  auto infos = HomologyCalculator::allHomologyInfoForProKomplex(complex({{0, 1}}));
  auto points = ns::Array::with({num(1), ns::Number::withDouble(2.0)});
  // An edge has the face counts 2 and 1, so f(1) = 2 + 1 = 3 and f(2) = 2 + 2 = 4. Its two stars
  // are the whole edge again, hence three equal rows. The point given as a double has its value
  // written with five decimals, the integer point without.
  EXPECT_EQ(HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(infos, points,
                                                                                     nullptr)
                ->str(),
            "No\t1\t2\tPolynom\n"
            "-1\t3\t4.00000\tf(x) = 2x^0 + 1x^1\n"
            "0\t3\t4.00000\tf(x) = 2x^0 + 1x^1\n"
            "1\t3\t4.00000\tf(x) = 2x^0 + 1x^1\n");
  // Passing distributor values adds the Sum column ahead of the polynomial. The 40 characters
  // cover the header and the first row up to that point.
  EXPECT_EQ(HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(
                infos, points, ns::Array::with({ns::Number::withDouble(0.5)}))
                ->str()
                .substr(0, 40),
            "No\t1\t2\tSum\tPolynom\n-1\t3\t4.00000\t5.50000\t");
}

TEST(TQPolynom, EvaluatesAndWrites) {
  auto p = TQPolynom::polynomWithCoefficients(ns::Array::with({num(5), num(7), num(3)}));
  EXPECT_EQ(p->stringValue(), "f(x) = 5x^0 + 7x^1 + 3x^2");
  EXPECT_EQ(p->description(), p->stringValue());
  EXPECT_EQ(p->intValueWithParameter(2), 5 + 14 + 12);
  EXPECT_EQ(p->intValueWithParameter(-3), 5 - 21 + 27);
  EXPECT_DOUBLE_EQ(p->doubleValueWithParameter(0.5), 5 + 3.5 + 0.75);
  auto empty = TQPolynom::polynomWithCoefficients(ns::Array::with({}));
  EXPECT_EQ(empty->stringValue(), "f(x) = 0");
  EXPECT_EQ(empty->intValueWithParameter(9), 0);
  // Beyond 32 bits the value is exact, beyond 64 it saturates.
  EXPECT_EQ(p->intValueWithParameter(100000), 30000700005LL);
  // 3 * 2^80 is far above 64 bits. At -2^40 the square is positive again and outweighs the linear
  // term, so the upper limit is expected there too.
  EXPECT_EQ(p->intValueWithParameter(1LL << 40), INT64_MAX);
  EXPECT_EQ(p->intValueWithParameter(-(1LL << 40)), INT64_MAX);
  // x + x^3 at -2^30 is about -2^90. An odd leading power is needed to reach the lower limit.
  auto odd = TQPolynom::polynomWithCoefficients(ns::Array::with({num(0), num(1), num(0), num(1)}));
  EXPECT_EQ(odd->intValueWithParameter(-(1LL << 30)), INT64_MIN);
}

namespace {

struct StandInMode {
  explicit StandInMode(const char* mode) { ::setenv("HOMOLOGY_STAND_IN_MODE", mode, 1); }
  ~StandInMode() { ::unsetenv("HOMOLOGY_STAND_IN_MODE"); }
};

ns::Ref<HomologyCalculator> outsideCalculator() {
  auto calculator = ns::make<HomologyCalculator>();
  calculator->setProgram(text(HOMOLOGY_STAND_IN));
  return calculator;
}

}  // namespace

TEST(HomologyCalculator, OutsideProgramAgreesWithTheEngine) {
  // The last complex is a filled triangle with the ring 2-3-4 attached, which gives one hole in
  // dimension 1. Its facet {4,2} is descending, so the vertices must be sorted on the way to
  // either engine.
  const ns::Ref<ns::Array> complexes[] = {projectivePlane(), complex({{0}, {1}}),
                                          complex({{0, 1, 2}, {2, 3}, {3, 4}, {4, 2}})};
  for (const auto& facets : complexes) {
    auto outside = outsideCalculator();
    auto output =
        outside->outputForInput(HomologyCalculator::homologyProgramInputFromProKomplex(facets));
    EXPECT_NE(output->str().find("Dimension  0:"), std::string::npos);
    auto inside = ns::make<HomologyCalculator>();
    inside->setArraysFromProKomplex(facets);
    // outputForInput also fills the arrays of its calculator from the text it returns, which is
    // why no separate parsing call is needed.
    EXPECT_EQ(values(outside->faces()), values(inside->faces()));
    EXPECT_EQ(values(outside->homologies()), values(inside->homologies()));
  }
  EXPECT_TRUE(noChildLeft());
}

TEST(HomologyCalculator, OutsideProgramPathAndRemoteShell) {
  const std::string standIn = HOMOLOGY_STAND_IN;
  const std::string folder = standIn.substr(0, standIn.rfind('/'));
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", folder.c_str(), 1);
  auto local = ns::make<HomologyCalculator>();
  local->setProgram(text("~/HomologyStandIn"));
  local->outputForInput(text("{0,1}\n"));
  ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(values(local->faces()), (V{2, 1}));

  // The far side's shell gets a plain program path as one word; any other
  // path is refused before anything runs, since that shell would read it.
  const std::string plainName = testing::TempDir() + "homology-stand_in.1~";
  // create_symlink raises an error if the name exists, as it would after an interrupted earlier
  // run.
  std::filesystem::remove(plainName);
  std::filesystem::create_symlink(standIn, plainName);
  const std::string log = testing::TempDir() + "remote-shell.log";
  std::remove(log.c_str());
  ::setenv("REMOTE_SHELL_LOG", log.c_str(), 1);
  auto remote = ns::make<HomologyCalculator>();
  remote->setProgram(text(plainName));
  remote->setRshCmd(text(REMOTE_SHELL_STAND_IN));
  remote->setHost(text("compute.example"));
  remote->outputForInput(text("{0},\n{1}\n"));
  std::filesystem::remove(plainName);
  EXPECT_EQ(values(remote->homologies()), (V{1}));
  std::ifstream recorded(log);
  std::stringstream arguments;
  arguments << recorded.rdbuf();
  // The log holds one argument per line. The host comes first, then "--" to end the options, then
  // the program in single quotes.
  EXPECT_EQ(arguments.str(), "compute.example\n--\n'" + plainName + "'\n");
  // Blanks and quotes, a command separator, a letter outside ASCII, a leading "-" and the empty
  // path.
  const char* const refused[] = {"homology it's; \"odd\" $HOME", "/bin/homology;reboot",
                                 "/opt/h\u00e9", "-oProxyCommand=touch /tmp/x", ""};
  for (const char* program : refused) {
    // The log is deleted before each attempt, so its absence afterwards proves that the remote
    // shell was not started.
    std::remove(log.c_str());
    remote->setProgram(text(program));
    EXPECT_EQ(reasonOf([&] { remote->outputForInput(text("{0}\n")); }),
              "the homology program \"" + std::string(program) +
                  "\" is not a plain program path (letters, digits, \"/\", \".\", \"_\", "
                  "\"-\" and \"~\", not beginning with \"-\")");
    std::ifstream nothing(log);
    EXPECT_FALSE(nothing) << program;
  }
  ::unsetenv("REMOTE_SHELL_LOG");

  // Locally the program gets no arguments: the recording stand-in, run as
  // the program, writes nothing and fails for want of them.
  std::remove(log.c_str());
  ::setenv("REMOTE_SHELL_LOG", log.c_str(), 1);
  auto bare = ns::make<HomologyCalculator>();
  bare->setProgram(text(REMOTE_SHELL_STAND_IN));
  EXPECT_EQ(reasonOf([&] { bare->outputForInput(text("{0}\n")); }),
            std::string(REMOTE_SHELL_STAND_IN) + " failed with status 2");
  ::unsetenv("REMOTE_SHELL_LOG");
  std::ifstream none(log);
  // An absent log and an empty one both mean that no argument was recorded.
  EXPECT_TRUE(!none || none.peek() == std::ifstream::traits_type::eof());

  // Nor may the host pass for an option of the remote shell.
  remote->setProgram(text("/usr/bin/homology"));
  remote->setHost(text("-oProxyCommand=x"));
  EXPECT_EQ(reasonOf([&] { remote->outputForInput(text("{0}\n")); }),
            "the homology host \"-oProxyCommand=x\" is not a host name");
}

TEST(HomologyCalculator, OutsideFailuresRaiseAndKeepTheArrays) {
  // The limit is given in seconds and reported in milliseconds: 0.3 becomes 300 ms. The generous
  // 300 s keeps the other cases from ending by timeout. 67108864 bytes are 64 * 1024 * 1024.
  const struct {
    const char* mode;
    double timeLimit;
    std::string reason;
  } cases[] = {
      {"hang", 0.3, std::string(HOMOLOGY_STAND_IN) + " did not finish within 300 ms"},
      {"silent", 300, "the homology output holds no result"},
      {"fail", 300, std::string(HOMOLOGY_STAND_IN) + " failed with status 1"},
      {"oversized", 300, std::string(HOMOLOGY_STAND_IN) + " wrote more than 67108864 bytes"},
  };
  for (const auto& c : cases) {
    auto calculator = outsideCalculator();
    // Puts a recognizable value into the arrays, so that the check after the failure can tell kept
    // arrays from cleared ones.
    calculator->setArraysFromOutput(text("Dimension  0: 5 faces\n"));
    calculator->setTimeLimit(c.timeLimit);
    StandInMode mode(c.mode);
    EXPECT_EQ(reasonOf([&] { calculator->outputForInput(text("{0}\n")); }), c.reason);
    EXPECT_EQ(values(calculator->faces()), (V{5})) << c.mode;
    EXPECT_TRUE(noChildLeft()) << c.mode;
  }
  auto missing = ns::make<HomologyCalculator>();
  missing->setProgram(text("/nonexistent/homology"));
  EXPECT_EQ(reasonOf([&] { missing->outputForInput(text("{0}\n")); }),
            // The system's words, in the user's language.
            std::string("could not start /nonexistent/homology: ") + std::strerror(ENOENT));
}
