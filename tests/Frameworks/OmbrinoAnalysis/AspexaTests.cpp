// Mark shaping: the band map, lookups by onset, cleaning and the three
// weights from small lists of marks with the default preferences.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/Aspexa.h"
#include "Platform/Foundation/Log.h"

namespace {

using ns::Ref;

// Turns hand-made marks into weights with real Aspexa objects and reads the results back as plain
// numbers. mark() and note() make the events, list() gathers them, a setter hands the list over, a
// make call cleans it and returns a Weight, and pointsOf() flattens that into points of onset,
// pitch and value for expectPoints(). Cleaning edits the list it is given, so a test that looks at
// the list afterwards sees dropped marks, cut spans and added holds. A dynamic mark's value is an
// index, not a level: 8 becomes 57 and 10 becomes 71, and the expected points hold the levels.
struct Point {
  double e, h, w;
};

// A mark at onset e with a value, a span when given.
Ref<MatrixEvent> mark(double e, double value, std::optional<double> span = {}) {
  // Bit i of the space mask switches on coordinate i: 1 is the onset alone, and 9 (1 + 8) adds the
  // span at index 3.
  auto m = ns::make<MatrixEvent>();
  m->initWithSpace(span ? 9 : 1);
  m->setDoubleValueAtIndex(e, 0);
  if (span) m->setDoubleValueAtIndex(*span, 3);
  m->setDoubleValue(value);
  return m;
}

Ref<MatrixEvent> note(double e, double h, double value, std::optional<double> span = {}) {
  auto n = ns::make<MatrixEvent>();
  // The same masks with the pitch bit added: 3 is onset and pitch, 11 (1 + 2 + 8) has the span
  // too.
  n->initWithSpace(span ? 11 : 3);
  n->setDoubleValueAtIndex(e, 0);
  n->setDoubleValueAtIndex(h, 1);
  if (span) n->setDoubleValueAtIndex(*span, 3);
  n->setDoubleValue(value);
  return n;
}

Ref<OrderedList> list(std::initializer_list<Ref<MatrixEvent>> marks) {
  auto l = OrderedList::arrayWithCapacity(0);
  for (const auto& m : marks) l->myArray()->addObject(m.get());
  return l;
}

std::vector<Point> pointsOf(const Weight& w) {
  std::vector<Point> p;
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    // Dynamics and tempo events have no pitch coordinate; it reads as 0, which is why their
    // expected points have h = 0.
    const MatrixEvent* e = w.eventAt(i);
    p.push_back({e->doubleValueAtIndex(0), e->doubleValueAtIndex(1), e->doubleValue()});
  }
  return p;
}

// (onset, value) of a list's marks, in list order.
std::vector<std::pair<double, double>> marksOf(const OrderedList& l) {
  std::vector<std::pair<double, double>> m;
  for (const auto& o : *l.myArray()) {
    auto* e = ns::as<MatrixEvent>(o.get());
    m.emplace_back(e->doubleValueAtIndex(0), e->doubleValue());
  }
  return m;
}

void expectPoints(const Weight& w, const std::vector<Point>& want, const std::string& what) {
  const auto got = pointsOf(w);
  // The assertion leaves only this helper, which keeps the loop from indexing past a shorter
  // result; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].e, want[i].e, 1e-9) << what << " point " << i;
    EXPECT_NEAR(got[i].h, want[i].h, 1e-9) << what << " point " << i;
    EXPECT_NEAR(got[i].w, want[i].w, 1e-9) << what << " point " << i;
  }
}

class AspexaMarks : public ::testing::Test {
 protected:
  void SetUp() override { ax->setPrefs(prefs.get()); }
  Ref<AspexaPreferences> prefs = ns::make<AspexaPreferences>();
  Ref<Aspexa> ax = ns::make<Aspexa>();
  // Declared before the sink that writes to it, so it is built first and destroyed last.
  std::vector<std::string> log;
  ns::log::ScopedSink sink{[this](ns::log::Level, std::string_view m) { log.emplace_back(m); }};
};

TEST(DynAdjust, KeepsTheBandAndItsEnds) {
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, 1, 52), 52);                              // k = 1
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, -1, 60), 60);                             // |c|
  EXPECT_NEAR(dynAdjust(57, 10, 1.6, 57), 57 + 10 * 0.6 / 2.6, 1e-12);         // x = m
  EXPECT_NEAR(dynAdjust(57, 10, 1.6, 57) - 57, 2.31, 0.005);                   // the rise
  // The band is 57 ± 10 and its ends don't belong to it: an x of 47 and an x of 70 both fall back
  // to the middle, 57.
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, 1.6, 47), 57);                            // band's end
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, 1.6, 70), 57);                            // outside
  EXPECT_DOUBLE_EQ(dynAdjust(57, 0, 1.6, 57), 57);                             // no band
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, 0, 58), 47);                              // factor 0
  EXPECT_DOUBLE_EQ(dynAdjust(57, 10, INFINITY, 58), 67);                       // infinite
  // A half-width of 10 around 5 would reach down to -5. It is capped at 4.9999, which leaves the
  // band's lower end at 0.0001, still above zero.
  EXPECT_NEAR(dynAdjust(5, 10, 3, 1), dynAdjust(5, 5 - 0.0001, 3, 1), 1e-12);  // e = m - 0.0001
  // Repeated marks compose and never leave the band.
  double x = 57;
  // x carries over from step to step, with the factor 0.3 at i = 0, 3, 6 and so on, and 2 in
  // between. The bounds are strict: even many pushes one way may only approach 47 or 67.
  for (int i = 0; i < 50; ++i) {
    x = dynAdjust(57, 10, i % 3 ? 2.0 : 0.3, x);
    EXPECT_GT(x, 47);
    EXPECT_LT(x, 67);
  }
}

TEST_F(AspexaMarks, LooksUpOnsetsInListsOrderedListsAndWeights) {
  auto marks = list({mark(0, 3), mark(2, 4), mark(2.5, 5)});
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(1);
  // The value comes first here and the onset second, the reverse of mark().
  weight->addWeightAtEHLDGC(3, 0, 0, 0, 0, 0, 0);
  weight->addWeightAtEHLDGC(4, 2, 0, 0, 0, 0, 0);
  weight->addWeightAtEHLDGC(5, 2.5, 0, 0, 0, 0, 0);
  weight->sort();
  // The lookups take a plain object and find out themselves what kind of list it is, so all three
  // containers must give the same indices.
  for (ns::Object* l :
       {static_cast<ns::Object*>(marks.get()), static_cast<ns::Object*>(marks->myArray()),
        static_cast<ns::Object*>(weight.get())}) {
    EXPECT_EQ(ax->successorInForOnset(l, -1), 0);
    // The successor is strictly later: for 2 it is the mark at 2.5, index 2, and not the mark at 2
    // itself. Past the last mark it is the count, 3.
    EXPECT_EQ(ax->successorInForOnset(l, 2), 2);
    EXPECT_EQ(ax->successorInForOnset(l, 9), 3);
    EXPECT_EQ(ax->predecessorInForOnset(l, -1), -1);
    EXPECT_EQ(ax->predecessorOnsetInForOnset(l, -1), 0);  // outside: 0
    EXPECT_EQ(ax->predecessorValueInForOnset(l, -1), 0);
    EXPECT_EQ(ax->predecessorOnsetInForOnset(l, 2.2), 2);
    EXPECT_EQ(ax->predecessorValueInForOnset(l, 2.2), 4);
  }
  // An object that is no list is answered like a null one, with notFound and not with an index
  // that could be mistaken for a position.
  auto text = ns::String::with("marks");
  EXPECT_EQ(ax->successorInForOnset(text.get(), 0), Aspexa::notFound);
  EXPECT_EQ(ax->successorInForOnset(nullptr, 0), Aspexa::notFound);

  auto rel = list({mark(-1, 2, 1), mark(-0.5, 2, 1), mark(3, 2, 1)});
  auto abs = list({mark(0, 8), mark(2, 9), mark(4, 10), mark(5, 10)});
  // The marks at -1 and -0.5 lie before the first absolute mark at 0, so the relative list splits
  // at index 2.
  EXPECT_EQ(ax->separatorIndex(rel.get(), abs.get()), 2);
  // An absolute mark is isolated when no relative mark lies between it and the next absolute one.
  // The last mark has no next one and an index of -1 has no mark, so both give false.
  EXPECT_FALSE(ax->isIsolatedFromInAbsListAtIndex(rel.get(), abs.get(), 1));  // 3 in (2, 4]
  EXPECT_TRUE(ax->isIsolatedFromInAbsListAtIndex(rel.get(), abs.get(), 0));
  EXPECT_TRUE(ax->isIsolatedFromInAbsListAtIndex(rel.get(), abs.get(), 2));
  EXPECT_FALSE(ax->isIsolatedFromInAbsListAtIndex(rel.get(), abs.get(), 3));  // the last
  EXPECT_FALSE(ax->isIsolatedFromInAbsListAtIndex(rel.get(), abs.get(), -1));
}

TEST_F(AspexaMarks, CleaningSortsByOnsetDropsRepeatsAndShortSpansAndCutsSpans) {
  // Marks with and without a span sort by onset alone.
  auto abs = list({mark(8, 10, 1), mark(0, 8), mark(0, 9), mark(4, 3, 0.0001), mark(6, 2)});
  // Of the two marks at 0 the first in the list stays, so 8 wins over 9. The mark at 4 goes
  // because its span is only 0.0001.
  ax->sortAndCleanAXList(abs.get());
  EXPECT_EQ(marksOf(*abs), (std::vector<std::pair<double, double>>{{0, 8}, {6, 2}, {8, 10}}));

  auto rel = list({mark(5, 1, 1), mark(1, 2, 10), mark(2.5, 3, 0.5)});
  auto two = list({mark(0, 8), mark(2, 10), mark(9, 12)});
  // Sorting puts the relative marks at 1, 2.5 and 5. The first would run to 11 but is cut at 2;
  // the others end at 3 and 6, well before the 9.
  ax->cleanAXRelListWithAbsList(rel.get(), two.get());
  std::vector<double> spans;
  for (const auto& o : *rel->myArray())
    spans.push_back(ns::as<MatrixEvent>(o.get())->doubleValueAtIndex(3));
  EXPECT_EQ(spans, (std::vector<double>{1, 0.5, 1}));  // at the absolute 2, kept, kept
  // A relative mark lies after each absolute mark but the last: no hold.
  EXPECT_EQ(marksOf(*two).size(), 3u);
}

TEST_F(AspexaMarks, TheSharedEdgeCasesAsOneTable) {
  struct Case {
    const char* what;
    std::function<Weight*(Aspexa&)> make;
    std::vector<Point> points;
  };
  // 0.625 is 1 / 1.6, the crescendo factor inverted: 57 - 10 x 0.375 / 1.625, about 54.69.
  const double dimmed = dynAdjust(57, 10, 0.625, 57);
  const std::vector<Case> cases = {
      {"p at 0, f at 8: a hold before the f",
       [](Aspexa& a) {
         // The added point at 8 - 0.0001 repeats 57, so the level stays flat up to the f and then
         // jumps.
         a.setAbsDynEventList(list({mark(0, 8), mark(8, 10)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}, {7.9999, 0, 57}, {8, 0, 71}}},
      {"a crescendo cut at the louder f adds no point of its own",
       [](Aspexa& a) {
         a.setAbsDynEventList(list({mark(0, 8), mark(8, 10)}));
         // The end at 2 + 10 = 12 is cut back to 8. The crescendo alone would reach about 59.31
         // there, below the f's 71, so the f's own point closes the rise.
         a.setRelDynEventList(list({mark(2, 2, 10)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}, {2, 0, 57}, {8, 0, 71}}},
      {"a diminuendo into the f: the p moved down just before it",
       [](Aspexa& a) {
         a.setAbsDynEventList(list({mark(0, 8), mark(8, 10)}));
         // Value 1 is the diminuendo. It is cut at 8 as well, but its end level of about 54.69 is
         // not on the way to 71 and needs a point of its own, 0.0001 before the f.
         a.setRelDynEventList(list({mark(2, 1, 10)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}, {2, 0, 57}, {7.9999, 0, dimmed}, {8, 0, 71}}},
      {"a crescendo ending before the f: its level held up to it",
       [](Aspexa& a) {
         a.setAbsDynEventList(list({mark(0, 8), mark(8, 10)}));
         // The end is at 2 + 3 = 5, at about 59.31, and the hold repeats that level, not the 57 of
         // the p.
         a.setRelDynEventList(list({mark(2, 2, 3)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57},
        {2, 0, 57},
        {5, 0, dynAdjust(57, 10, 1.6, 57)},
        {7.9999, 0, dynAdjust(57, 10, 1.6, 57)},
        {8, 0, 71}}},
      {"a crescendo before the first mark, shaped backwards from it",
       [](Aspexa& a) {
         a.setAbsDynEventList(list({mark(0, 8)}));
         // No level is known before the p, so 57 is taken as the end level at -4 + 2 = -2, and the
         // start is found with the inverse factor, about 54.69.
         a.setRelDynEventList(list({mark(-4, 2, 2)}));
         return a.makeDynWeight();
       },
       {{-4, 0, dynAdjust(57, 10, 1 / 1.6, 57)}, {-2, 0, 57}, {0, 0, 57}}},
      {"relative dynamics without an absolute mark add nothing",
       [](Aspexa& a) {
         a.setRelDynEventList(list({mark(2, 2, 3)}));
         return a.makeDynWeight();
       },
       {}},
      {"a ritardando after 120",
       [](Aspexa& a) {
         a.setAbsTpoEventList(list({mark(0, 120)}));
         // The ritardando runs from 4 to 4 + 2 = 6 and ends at 120 x 0.8 = 96.
         a.setRelTpoEventList(list({mark(4, 1, 2)}));
         return a.makeTpoWeight();
       },
       {{0, 0, 120}, {4, 0, 120}, {6, 0, 96}}},
      {"a fermata after 100",
       [](Aspexa& a) {
         a.setAbsTpoEventList(list({mark(0, 100)}));
         // The tempo halves to 50 within the delay of 0.05, stays there until 10 + 0.95 x 0.9999 =
         // 10.949905 and is back at 100 when the span ends at 11.
         a.setRelTpoEventList(list({mark(10, 4, 1)}));
         return a.makeTpoWeight();
       },
       {{0, 0, 100}, {10, 0, 100}, {10.05, 0, 50}, {10.949905, 0, 50}, {11, 0, 100}}},
      {"a tempo mark before the first tempo adds nothing; a tempo of 0 is none",
       [](Aspexa& a) {
         a.setAbsTpoEventList(list({mark(0, 120), mark(3, 0)}));
         a.setRelTpoEventList(list({mark(-2, 1, 1)}));
         return a.makeTpoWeight();
       },
       {{0, 0, 120}}},
      {"marks at one onset: the second goes; a mark of no index goes",
       [](Aspexa& a) {
         // The 10 goes as a repeat at onset 0 and the 8.5 because it is no whole index. Cleaning
         // must come before the holds, so that the p is held up to 6 and not to 4.
         a.setAbsDynEventList(list({mark(0, 8), mark(0, 10), mark(4, 8.5), mark(6, 12)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}, {5.9999, 0, 57}, {6, 0, 85}}},
      {"a hold would fall before its own mark: none",
       [](Aspexa& a) {
         // The hold would fall at 0.00005 - 0.0001 = -0.00005, ahead of the p it should prolong.
         a.setAbsDynEventList(list({mark(0, 8), mark(0.00005, 10)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}, {0.00005, 0, 71}}},
      {"a mark that is not finite is left out",
       [](Aspexa& a) {
         a.setAbsDynEventList(list({mark(0, 8), mark(NAN, 10), mark(INFINITY, 10)}));
         return a.makeDynWeight();
       },
       {{0, 0, 57}}},
      {"staccato 0.6, unmarked 1.0, 8.5 no index: 1.0",
       [](Aspexa& a) {
         a.setArtiEventList(
             list({note(0, 60, 1), note(1, 62, double(Aspexa::notFound)), note(2, 64, 8.5)}));
         return a.makeArtiWeight();
       },
       {{0, 60, 0.6}, {1, 62, 1}, {2, 64, 1}}},
      {"spikes and note ends",
       [](Aspexa& a) {
         a.setMakeArtiSpikes(true);
         a.setMakeArtiDuration(true);
         // Coordinate 4 shifts the pitch at the note's end: 60 + 1 = 61 at onset 0 + 2. Each end
         // gets its 1.2 and neighbours of weight 1 at 0.0001 above and below in pitch, plus one
         // outside the note in time.
         auto n = note(0, 60, 3, 2);
         n->setSpaceAtTo(4, true);
         n->setDoubleValueAtIndex(1, 4);
         a.setArtiEventList(list({n}));
         return a.makeArtiWeight();
       },
       {{-0.0001, 60, 1},
        {0, 59.9999, 1},
        {0, 60, 1.2},
        {0, 60.0001, 1},
        {2, 60.9999, 1},
        {2, 61, 1.2},
        {2, 61.0001, 1},
        {2.0001, 61, 1}}},
  };
  for (const Case& c : cases) {
    // A fresh Aspexa keeps one case's lists out of the next, and it stays in scope until the raw
    // Weight pointer has been read.
    auto a = ns::make<Aspexa>();
    a->setPrefs(prefs.get());
    Weight* w = c.make(*a);
    ASSERT_NE(w, nullptr) << c.what;
    expectPoints(*w, c.points, c.what);
  }
}

TEST_F(AspexaMarks, WeightsAreNamedAndCarryTheirValues) {
  ax->setAbsDynEventList(list({mark(0, 8)}));
  Weight* dyn = ax->makeDynWeight();
  EXPECT_STREQ(dyn->nameString(), "AX Dynamics");
  EXPECT_EQ(dyn->space(), 1);
  EXPECT_DOUBLE_EQ(dyn->doubleValueOfParameter("Crescendo Value"), 1.6);
  EXPECT_DOUBLE_EQ(dyn->doubleValueOfParameter("Absolute Dynamics Value 19"), 127);
  // The getter gives back the very object that the make call returned.
  EXPECT_EQ(ax->dynWeight(), dyn);
  Weight* tpo = ax->makeTpoWeight();
  EXPECT_STREQ(tpo->nameString(), "AX Tempo");
  EXPECT_DOUBLE_EQ(tpo->doubleValueOfParameter("Fermata Delay Value"), 0.05);
  Weight* arti = ax->makeArtiWeight();
  EXPECT_STREQ(arti->nameString(), "AX Articulation");
  EXPECT_EQ(arti->space(), 3);
  EXPECT_DOUBLE_EQ(arti->doubleValueOfParameter("Molto Legato Value"), 1.5);
}

TEST_F(AspexaMarks, ListsAreCleanedOncePerSetAndOutsideMarksAreLogged) {
  auto abs = list({mark(0, 8), mark(8, 10)});
  ax->setAbsDynEventList(abs.get());
  ax->makeDynWeight();
  ax->makeDynWeight();
  EXPECT_EQ(abs->count(), 3u);  // one hold
  // Setting the same list again makes it due for cleaning once more. It now has marks at 0, 7.9999
  // and 8, so another hold goes in at 7.9998.
  ax->setAbsDynEventList(abs.get());
  ax->makeDynWeight();
  EXPECT_EQ(abs->count(), 4u);  // cleaned again: the p holds up to the first hold too

  // Earlier messages are dropped so that the count covers this run alone; both unusable marks
  // share one message.
  log.clear();
  ax->setRelDynEventList(list({mark(2, 2), mark(3, 9, 1)}));  // no span; no index
  ax->makeDynWeight();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("2 relative dynamics marks left out"), std::string::npos) << log[0];
}

TEST_F(AspexaMarks, ArticulationCleaningKeepsChords) {
  // Notes are repeats only when onset and pitch both match, so one of the two 60s goes while 64
  // stays beside the other. The last note's span of 0.0001 is too short to keep, and the 67 keeps
  // its span of 2 because no later onset cuts it.
  auto notes = list({note(0, 64, 1, 4), note(0, 60, 1, 4), note(0, 60, 2, 1), note(1, 67, 0, 2),
                     note(1, 67, 0, 0.0001)});
  ax->setArtiEventList(notes.get());
  ax->cleanAXArticulation();
  std::vector<std::tuple<double, double, double>> got;
  for (const auto& o : *notes->myArray()) {
    auto* e = ns::as<MatrixEvent>(o.get());
    got.emplace_back(e->doubleValueAtIndex(0), e->doubleValueAtIndex(1), e->doubleValueAtIndex(3));
  }
  // The chord at 0 stays whole, its spans cut at the later onset 1.
  EXPECT_EQ(got,
            (std::vector<std::tuple<double, double, double>>{{0, 60, 1}, {0, 64, 1}, {1, 67, 2}}));
}

}  // namespace
