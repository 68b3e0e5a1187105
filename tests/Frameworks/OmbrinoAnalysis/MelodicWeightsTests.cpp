/*
 * Checks how a melody of onset-pitch points is turned into layers of motifs, how the motifs are
 * weighed by their relations, and how those weights are gathered on the points. Layer k holds
 * motifs of k points within a time span: genPow makes the layers, weightedGenMotifList writes
 * weights into them, and arcolWeightList yields one weight per distinct point. The fast weighting
 * is compared with weightedMotif, which weighs one motif at a time by definition. Other tests
 * cover the geometry, the array helpers with their ownership and caching, and the melodic
 * functions that can be stopped midway. Views borrow a vector's storage, while the Owner types
 * hold what the functions allocate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Frameworks/OmbrinoAnalysis/MelodicRoad.h"
#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

// Found by argument lookup from std::vector's comparison.
bool operator==(const M2DPoint& a, const M2DPoint& b) { return a.E == b.E && a.H == b.H; }

namespace {

using Melody = std::vector<M2DPoint>;

// Borrows the vector's storage, so the motif must not outlive or free it, and resizing the vector
// invalidates it. The three trailing zeros clear the weight, presence and content.
M2DMotif view(Melody& m) { return {m.data(), m.size(), 0, 0, 0}; }

// Copies the points, so the result stays valid after the motif's owner is gone.
Melody pointsOf(const M2DMotif& m) { return Melody(m.M2D_comp, m.M2D_comp + m.length); }

// A motif list with layers 0..K made from the melody.
M2DMotifListOwner layers(Melody& melody, int K, double span) {
  M2DMotifListOwner list;
  // K + 1 places are needed because layers are indexed by their point count and layer 0 exists
  // too. Resizing comes first: genPow refuses a k the list has no place for.
  M2D_resizeMotifList(&list.get(), std::uint64_t(K) + 1);
  for (int k = 1; k <= K; ++k) genPow(&list.get(), k, span, view(melody));
  return list;
}

// Lists the weights layer by layer from 2 up, in the same order as byDefinition, so the two can be
// compared index by index. K may exceed the layers present.
std::vector<double> motifWeights(const M2DMotifList& list, int K) {
  std::vector<double> w;
  for (int k = 2; k <= K && std::uint64_t(k) < list.length; ++k)
    for (std::uint64_t i = 0; i < list.layer[k].length; ++i)
      w.push_back(list.layer[k].M2D_motif[i].weight);
  return w;
}

std::vector<double> listWeights(const M2DWeightList& list) {
  std::vector<double> w;
  for (std::uint64_t i = 0; i < list.length; ++i) w.push_back(list.M2D_wP[i].weight);
  return w;
}

// The weights by the definitions, motif by motif, on an unweighted list.
std::vector<M2DMotif> byDefinition(int paradigm, int group, int K, double epsilon,
                                   const M2DMotifList& list) {
  // Call this before the list is weighed: it takes the unweighted list as its input and returns
  // the weighed motifs in a separate vector.
  std::vector<M2DMotif> out;
  for (int k = 2; k <= K && std::uint64_t(k) < list.length; ++k)
    for (std::uint64_t i = 0; i < list.layer[k].length; ++i)
      out.push_back(weightedMotif(paradigm, group, K, epsilon, list.layer[k].M2D_motif[i], list));
  return out;
}

// The Part-sized melody of three rising steps.
Melody steps() { return {{0, 60}, {1, 62}, {2, 64}}; }

TEST(MelodicWeights, WeighsTheRisingStepsAsTheirDefinitionsDo) {
  struct Case {
    double span;
    int K;
    std::vector<double> motifs, points;
  };
  // A point's weight is the sum over the motifs that hold it. In the first case the pairs 0-1, 0-2
  // and 1-2 weigh 4, 1 and 4, so the points get 4 + 1 = 5, 4 + 4 = 8 and 1 + 4 = 5. With span 1
  // the pair 0-2 is too long, and without it no three-point motif exists either, although K is 3.
  const Case cases[] = {
      {10, 2, {4, 1, 4}, {5, 8, 5}},
      {10, 3, {6, 1.5, 6, 3.5}, {11, 15.5, 11}},
      {1, 3, {4, 4}, {4, 8, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("span " + std::to_string(c.span) + " K " + std::to_string(c.K));
    Melody melody = steps();
    M2DMotifListOwner list = layers(melody, c.K, c.span);
    const std::vector<M2DMotif> defined = byDefinition(M2DRigid, 1, c.K, 0.001, list.get());
    weightedGenMotifList(M2DRigid, 1, c.K, 0.001, list.get());
    EXPECT_EQ(motifWeights(list.get(), c.K), c.motifs);
    ASSERT_EQ(defined.size(), c.motifs.size());
    // Exact equality is meant: both ways must give the same doubles, not merely close ones.
    for (std::size_t i = 0; i < defined.size(); ++i) EXPECT_EQ(defined[i].weight, c.motifs[i]);
    M2DWeightListOwner weights(arcolWeightList(M2DRigid, 1, c.K, 0.001, view(melody), list.get()));
    EXPECT_EQ(listWeights(weights.get()), c.points);
  }
  // The three-point motif: presence 1, content 3.5.
  Melody melody = steps();
  M2DMotifListOwner list = layers(melody, 3, 10);
  weightedGenMotifList(M2DRigid, 1, 3, 0.001, list.get());
  EXPECT_EQ(list->layer[3].M2D_motif[0].presence, 1);
  EXPECT_EQ(list->layer[3].M2D_motif[0].content, 3.5);
  EXPECT_EQ(list->layer[1].M2D_motif[0].weight, 0);  // layer 1 is not weighed
}

// The neighbourhood is open, so with epsilon 0 a motif at distance 0 is not even related to itself
// and weighs nothing. An unknown paradigm or group, a negative epsilon and NaN have the same
// effect.
TEST(MelodicWeights, RelatesNothingWithoutANeighbourhoodOrAKnownParadigmAndGroup) {
  struct Case {
    int paradigm, group;
    double epsilon;
  };
  std::vector<Case> cases;
  for (int p = 1; p <= 3; ++p)
    for (int g = 1; g <= 4; ++g) cases.push_back({p, g, 0});
  cases.insert(cases.end(),
               {{0, 1, 1}, {4, 1, 1}, {3, 0, 1}, {3, 5, 1}, {3, 1, -1}, {3, 1, std::nan("")}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paradigm) + "/" + std::to_string(c.group));
    Melody melody = steps();
    M2DMotifListOwner list = layers(melody, 3, 10);
    weightedGenMotifList(c.paradigm, c.group, 3, c.epsilon, list.get());
    for (double w : motifWeights(list.get(), 3)) EXPECT_EQ(w, 0);
  }
}

// a rises, rises and falls back a step; its retrograde and inversion, moved.
TEST(MelodicWeights, EachParadigmFindsTheRetrogradeAndTheInversionUnderTheirGroups) {
  Melody a = {{0, 60}, {1, 62}, {2, 64}, {3, 63}};
  // The retrograde mirrors onsets about the last one, e to 2 * 3 - e, and reorders the points so
  // that onsets rise. The inversion mirrors pitches about the first, h to 2 * 60 - h.
  M2DMotifOwner r(midretrograde(view(a))), i(initinversion(view(a)));
  Melody retro = pointsOf(r.get()), inverse = pointsOf(i.get());
  EXPECT_EQ(retro, (Melody{{3, 63}, {4, 64}, {5, 62}, {6, 60}}));
  EXPECT_EQ(inverse, (Melody{{0, 60}, {1, 58}, {2, 56}, {3, 57}}));
  // Moving both partners in time and pitch shows that the relations ignore translation.
  for (M2DPoint& q : retro) q = add(q.E, q.H, 10, 5);
  for (M2DPoint& q : inverse) q = add(q.E, q.H, 20, -7);
  struct Case {
    Melody* partner;
    bool related[4];  // groups 1 to 4
  };
  // Group 1 knows translations only, group 2 adds the retrograde, group 3 the inversion, and group
  // 4 has both.
  const Case cases[] = {{&retro, {false, true, false, true}},
                        {&inverse, {false, false, true, true}}};
  for (int p = 1; p <= 3; ++p)
    for (const Case& c : cases)
      for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE("paradigm " + std::to_string(p) + " group " + std::to_string(g));
        EXPECT_EQ(epsilonRelation(p, g, 0.1, view(a), view(*c.partner)), c.related[g - 1]);
        EXPECT_TRUE(epsilonRelation(p, g, 0.1, view(a), view(a)));
      }
  // Through the named paradigms, and lengths that differ relate nothing.
  EXPECT_TRUE(diastemParadigm(2, 0.1, view(a), view(retro)));
  EXPECT_TRUE(elastParadigm(3, 0.1, view(a), view(inverse)));
  EXPECT_TRUE(rigidParadigm(4, 0.1, view(a), view(retro)));
  Melody shorter(a.begin(), a.end() - 1);
  // Unequal lengths are refused outright; no epsilon, however large, makes up for them.
  for (int p = 1; p <= 3; ++p) EXPECT_FALSE(epsilonRelation(p, 1, 1e9, view(a), view(shorter)));
  EXPECT_EQ(rigiDist(view(a), view(shorter)), std::numeric_limits<double>::infinity());
}

TEST(MelodicWeights, GestaltsAndDistancesReadAsDefined) {
  Melody a = {{0, 60}, {1, 62}, {3, 62}, {4, 61}};
  // One sign per step between neighbours, thus one entry fewer than points: up, level, down.
  M2DSignListOwner signs(diaGestalt(view(a)));
  EXPECT_EQ(std::vector<int>(signs->sign, signs->sign + signs->length),
            (std::vector<int>{1, 0, -1}));
  // Each entry holds the slope angle of a step in E and, in H, the next step's length divided by
  // its own. The steps here are (1, 2), (2, 0) and (1, -1) with lengths √5, 2 and √2, so the
  // ratios are 2/√5 and √2/2. The last step has no successor and carries -1.
  M2DMotifOwner elastic(elastGestalt(view(a)));
  ASSERT_EQ(elastic->length, 3u);
  EXPECT_DOUBLE_EQ(elastic->M2D_comp[0].E, std::atan(2.0));
  EXPECT_DOUBLE_EQ(elastic->M2D_comp[0].H, 2 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(elastic->M2D_comp[1].E, 0);
  EXPECT_DOUBLE_EQ(elastic->M2D_comp[1].H, std::sqrt(2.0) / 2);
  EXPECT_DOUBLE_EQ(elastic->M2D_comp[2].E, std::atan(-1.0));
  EXPECT_EQ(elastic->M2D_comp[2].H, -1);
  // rigiDist: what is left of b - a after the best translation.
  Melody b = {{5, 70}, {6.5, 71}, {8, 73}, {9, 70}};
  double dE[4], dH[4], mE = 0, mH = 0, plain = 0;
  // The inner assignment stores each difference before it is added to the running sum; mE and mH
  // are sums until divided by 4 below.
  for (int i = 0; i < 4; ++i) mE += dE[i] = b[i].E - a[i].E, mH += dH[i] = b[i].H - a[i].H;
  for (int i = 0; i < 4; ++i) plain += std::pow(dE[i] - mE / 4, 2) + std::pow(dH[i] - mH / 4, 2);
  // The distance is a sum of squares, with neither a root nor a division by the count: 0.1875 from
  // the onsets and 2.75 from the pitches make 2.9375. Swapping the motifs only flips signs that
  // the squares remove.
  EXPECT_NEAR(rigiDist(view(a), view(b)), plain, 1e-12);
  EXPECT_NEAR(rigiDist(view(b), view(a)), plain, 1e-12);
  // Below two points: nothing to compare; an empty motif's norms are 0.
  Melody one = {{0, 60}}, none;
  EXPECT_EQ(diaGestalt(view(one)).length, 0u);
  EXPECT_EQ(elastGestalt(view(one)).length, 0u);
  EXPECT_FALSE(elastParadigm(1, 1e9, view(one), view(one)));
  EXPECT_TRUE(diastemParadigm(1, 0.5, view(one), view(one)));  // d = 0
  EXPECT_EQ(compNorm(view(none)), 0);
  EXPECT_EQ(minDist(view(none)).E, 0);
  // The mean of E² + H² over the points, without a square root.
  EXPECT_EQ(compNorm(view(a)), (3600 + 1 + 3844 + 9 + 3844 + 16 + 3721) / 4.0);
  // Minus the mean onset, (0 + 1 + 3 + 4) / 4 = 2: the shift that centres the motif on 0.
  EXPECT_EQ(minDist(view(a)).E, -2);
  EXPECT_EQ(rigiDist(view(none), view(none)), 0);
  EXPECT_EQ(sig(1, 2), -1);
  EXPECT_EQ(sig(2, 2), 0);
  EXPECT_EQ(M2D_ptsqrtNorm(3, 4), 5);
  EXPECT_EQ(diff(5, 7, 1, 2).H, 5);
}

TEST(MelodicWeights, PointListsAnswerMembersSubmotifsAndDistinctPoints) {
  Melody m = {{0, 60}, {1, 62}, {0, 60}, {2, 64}, {1, 62}};
  // The search begins at the given index, inclusive. A point that is not found gives the length,
  // here 5, while a start outside the list gives -1, so callers must tell the two apart.
  EXPECT_EQ(ptMemberNumber(0, 1, 62, view(m)), 1);
  EXPECT_EQ(ptMemberNumber(2, 1, 62, view(m)), 4);
  EXPECT_EQ(ptMemberNumber(0, 9, 9, view(m)), 5);
  EXPECT_EQ(ptMemberNumber(5, 0, 60, view(m)), -1);
  EXPECT_EQ(ptMemberNumber(-1, 0, 60, view(m)), -1);
  EXPECT_TRUE(ptIndexMember(3, 2, 64, view(m)));
  EXPECT_FALSE(ptIndexMember(4, 2, 64, view(m)));
  Melody sub = {{1, 62}, {2, 64}}, reversed = {{2, 64}, {1, 62}}, none;
  // The points of the first motif must occur in the second in the same order, though not side by
  // side: here at indices 1 and 3. An empty motif is contained even in an empty one.
  EXPECT_TRUE(compMember(view(sub), view(m)));
  EXPECT_FALSE(compMember(view(reversed), view(sub)));
  EXPECT_TRUE(compMember(view(none), view(none)));
  EXPECT_FALSE(compMember(view(sub), view(none)));
  EXPECT_EQ(countSubmotifs(nullptr, 0, view(sub)), 0);
  // defaultList works on a copy; M2D_clean compacts in place.
  M2DWeightListOwner distinct(defaultList(view(m)));
  EXPECT_EQ(m.size(), 5u);
  ASSERT_EQ(distinct->length, 3u);
  EXPECT_EQ(distinct->M2D_wP[2].E, 2);
  // Only the returned length tells how many points count now. The vector still has five elements,
  // so m must not be read as a melody of three. This has to follow the defaultList check, which
  // needs the repeats.
  M2DMotif cleaned = M2D_clean(view(m));
  EXPECT_EQ(cleaned.M2D_comp, m.data());
  EXPECT_EQ(pointsOf(cleaned), (Melody{{0, 60}, {1, 62}, {2, 64}}));
  // mergeMotif adds a motif's weight to its points and skips one the list
  // lacks.
  Melody motif = {{1, 62}, {7, 70}};
  M2DMotif weighed = view(motif);
  weighed.weight = 2.5;
  mergeMotif(distinct->M2D_wP, distinct->length, weighed);
  EXPECT_EQ(listWeights(distinct.get()), (std::vector<double>{0, 2.5, 0}));
}

TEST(MelodicWeights, WeightArraysGrowByMergingEqualPoints) {
  M2DWeightListOwner list;
  // The function receives the held array and its result replaces it, so the old pointer must not
  // be used again. Adding (0, 60) a second time adds weights, 1 + 3 = 4, instead of a new entry.
  list.take([](M2DWeightList l) { return M2D_ExtWeightPoint(l.M2D_wP, l.length, {0, 60, 1}); });
  list.take([](M2DWeightList l) { return M2D_ExtWeightPoint(l.M2D_wP, l.length, {1, 62, 2}); });
  list.take([](M2DWeightList l) { return M2D_ExtWeightPoint(l.M2D_wP, l.length, {0, 60, 3}); });
  EXPECT_EQ(listWeights(list.get()), (std::vector<double>{4, 2}));
  // Repeats inside the added list merge as well: (2, 64) is appended once with 1 + 1 = 2, and (1,
  // 62) rises from 2 to 3. NaN compares unequal to everything, so that point gets an entry of its
  // own.
  const M2DWeightPoint other[] = {{2, 64, 1}, {1, 62, 1}, {2, 64, 1}, {NAN, 0, 1}};
  list.take([&](M2DWeightList l) { return M2D_ExtWeightList(l.M2D_wP, l.length, other, 4); });
  EXPECT_EQ(listWeights(list.get()).size(), 4u);  // a NaN point equals none
  EXPECT_EQ(list->M2D_wP[1].weight, 3);
  EXPECT_EQ(list->M2D_wP[2].weight, 2);
  // Lists 1 and 2 merged into list 0, which holds the answer.
  M2DWeightListArrayOwner lists(M2D_WeightDistributor(nullptr, 3));
  ASSERT_EQ(lists->length, 3u);
  EXPECT_EQ(lists->lists[1].M2D_wP, nullptr);
  lists->lists[1] = M2D_ExtWeightPoint(nullptr, 0, {5, 50, 1});
  lists->lists[2] = M2D_ExtWeightPoint(nullptr, 0, {5, 50, 2});
  // The answer is the array of list 0 itself, not a copy. It still belongs to the distributor's
  // owner and must not be freed separately.
  const M2DWeightList merged = M2D_UniDistributor(lists->lists, 3);
  EXPECT_EQ(merged.M2D_wP, lists->lists[0].M2D_wP);
  EXPECT_EQ(listWeights(merged), (std::vector<double>{3}));
  EXPECT_EQ(M2D_UniDistributor(nullptr, 0).length, 0u);
  // A null array gives an empty result even when the count says 5.
  EXPECT_EQ(BigArcolWeightList(nullptr, 5).length, 0u);
}

TEST(MelodicWeights, MotifsAreBuiltPointByPointWithinTheirSpan) {
  Melody p = {{1, 60}, {3, 62}};
  const M2DPoint inside{2, 64}, before{0, 59}, shared{3, 70}, far{9, 70};
  // Points go in by onset and the result is a new motif, so p stays at two points. The span is
  // inclusive: onset 0 before 3 still fits span 3. An onset already taken, an onset too far off or
  // an empty motif to insert into gives an empty result.
  M2DMotifOwner ins(insPoint(&inside, 2, view(p)));
  EXPECT_EQ(pointsOf(ins.get()), (Melody{{1, 60}, {2, 64}, {3, 62}}));
  M2DMotifOwner front(insPoint(&before, 3, view(p)));
  EXPECT_EQ(pointsOf(front.get()), (Melody{{0, 59}, {1, 60}, {3, 62}}));
  EXPECT_EQ(insPoint(&shared, 10, view(p)).length, 0u);
  EXPECT_EQ(insPoint(&far, 3, view(p)).length, 0u);
  Melody none;
  EXPECT_EQ(insPoint(&inside, 10, view(none)).length, 0u);
  // restList shares the points; preMotif puts a motif in front.
  const M2DMotif rest = restList(view(p));
  EXPECT_EQ(rest.M2D_comp, p.data() + 1);
  EXPECT_EQ(rest.length, 1u);
  M2DMotifOwner single(PtList(0, 0));
  EXPECT_EQ(restList(single.get()).M2D_comp, nullptr);
  M2DMotifLayerOwner layer;
  layer.take([](M2DMotifLayer l) { return preMotif(l.M2D_motif, l.length, PtList(1, 1)); });
  layer.take([](M2DMotifLayer l) { return preMotif(l.M2D_motif, l.length, PtList(2, 2)); });
  // An empty motif is not entered, so the length stays 2. The newest motif stands first.
  layer.take([](M2DMotifLayer l) { return preMotif(l.M2D_motif, l.length, M2DMotif{}); });
  ASSERT_EQ(layer->length, 2u);
  EXPECT_EQ(layer->M2D_motif[0].M2D_comp[0].E, 2);
  // inversion and retrograde about an axis.
  M2DMotifOwner inv(inversion(61, view(p))), ret(retrograde(0, view(p)));
  EXPECT_EQ(pointsOf(inv.get()), (Melody{{1, 62}, {3, 60}}));
  EXPECT_EQ(pointsOf(ret.get()), (Melody{{-3, 62}, {-1, 60}}));
}

TEST(MelodicWeights, GenPowRefusesCachesAndRemakesOnANewSpan) {
  Melody melody = steps(), none;
  M2DMotifListOwner list;
  // Four places mean layers 0 to 3, which makes k = 4 the first one out of range below.
  M2D_resizeMotifList(&list.get(), 4);
  struct Refusal {
    int k;
    double span;
    bool empty;
  };
  const Refusal refusals[] = {
      {1, -1, false}, {1, std::nan(""), false}, {0, 10, false}, {4, 10, false}, {1, 10, true}};
  for (const Refusal& r : refusals) {
    EXPECT_EQ(genPow(&list.get(), r.k, r.span, view(r.empty ? none : melody)).length, 0u);
    // A refusal leaves card, the highest layer made so far, at 0.
    EXPECT_EQ(list->card, 0);
  }
  EXPECT_EQ(genPow(nullptr, 1, 1, view(melody)).length, 0u);
  const M2DMotifLayer three = genPow(&list.get(), 3, 10, view(melody));
  EXPECT_EQ(three.length, 1u);
  EXPECT_EQ(list->card, 3);
  EXPECT_EQ(list->layer[2].length, 3u);  // made on the way
  const M2DMotif* layer2 = list->layer[2].M2D_motif;
  // The same pointer shows that the layer was reused, not rebuilt. layer2 is not used after the
  // span changes, because that remakes the layer.
  EXPECT_EQ(genPow(&list.get(), 2, 10, view(melody)).M2D_motif, layer2);  // cached
  // A new span: from 1 up, the stale layer above emptied.
  EXPECT_EQ(genPow(&list.get(), 2, 1, view(melody)).length, 2u);
  EXPECT_EQ(list->layer[3].length, 0u);
  EXPECT_EQ(list->card, 2);
  EXPECT_EQ(list->span, 1);
  // A smaller list drops the layers above and lowers the cache.
  M2D_resizeMotifList(&list.get(), 2);
  EXPECT_EQ(list->card, 1);
  EXPECT_EQ(genMotifLayer(&list.get(), 2).length, 0u);
  EXPECT_EQ(genMotifLayer(&list.get(), -1).length, 0u);
  EXPECT_EQ(genMotifLayer(&list.get(), 1).length, 3u);
}

TEST(MelodicWeights, ChordsAndRepeatedPointsShareNoMotifButAnEntry) {
  Melody chord = {{0, 60}, {0, 64}, {0, 67}, {1, 62}};
  M2DMotifListOwner list = layers(chord, 3, 10);
  // Points with the same onset cannot share a motif, so each chord tone pairs with the last point
  // only. Two distinct onsets allow no motif of three points.
  EXPECT_EQ(list->layer[2].length, 3u);
  EXPECT_EQ(list->layer[3].length, 0u);
  for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(list->layer[2].M2D_motif[i].M2D_comp[1].H, 62);
  Melody repeated = {{0, 60}, {0, 60}, {1, 62}};
  M2DMotifListOwner twice = layers(repeated, 2, 10);
  EXPECT_EQ(twice->layer[1].length, 3u);
  // The two equal points count as separate entries of the melody, and each makes its own pair with
  // (1, 62).
  EXPECT_EQ(twice->layer[2].length, 2u);
  weightedGenMotifList(M2DRigid, 1, 2, 0.5, twice.get());
  EXPECT_EQ(motifWeights(twice.get(), 2), (std::vector<double>{4, 4}));
  M2DWeightListOwner weights(arcolWeightList(M2DRigid, 1, 2, 0.5, view(repeated), twice.get()));
  // The weight list merges the equal points, so both distinct points lie in both motifs: 4 + 4 =
  // 8.
  EXPECT_EQ(listWeights(weights.get()), (std::vector<double>{8, 8}));
}

// Random melodies on a coarse grid (chords, repeats, translates): the
// counts, the fast weighting and the weight list agree with genPow and the
// definitions exactly.
TEST(MelodicWeights, FastWeightingEqualsTheDefinitionsOnRandomMelodies) {
  // The fixed seed makes each run see the same melodies. Values are drawn with % because the
  // standard fixes the engine's output but not that of its distributions.
  std::mt19937 random(7);
  const double epsilons[] = {0.3, 1, 2.5, 40, std::numeric_limits<double>::infinity()};
  for (int trial = 0; trial < 60; ++trial) {
    Melody melody(1 + random() % 12);
    // Onsets take 8 values from 0 to 3.5 and pitches 5 values from 60 to 64, so up to 12 points
    // often share an onset. Braces evaluate left to right, which fixes the order of the two draws.
    for (M2DPoint& q : melody) q = {double(random() % 8) / 2, double(60 + random() % 5)};
    const int K = 2 + int(random() % 4);
    const double span = double(random() % 6) / 2;
    M2DMotifListOwner list = layers(melody, K, span);
    std::vector<std::uint64_t> counts(std::size_t(K) + 1);
    // The counts come from the melody alone, without a motif list, and must match the layers
    // genPow made. The array needs K + 1 places because it is indexed by k.
    M2D_motifCounts(K, span, view(melody), counts.data());
    for (int k = 1; k <= K; ++k) EXPECT_EQ(counts[std::size_t(k)], list->layer[k].length);
    const int paradigm = 1 + int(random() % 3), group = 1 + int(random() % 4);
    const double epsilon = epsilons[random() % 5];
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Taken before the next call writes weights into the list.
    const std::vector<M2DMotif> defined = byDefinition(paradigm, group, K, epsilon, list.get());
    weightedGenMotifList(paradigm, group, K, epsilon, list.get());
    std::size_t i = 0;
    for (int k = 2; k <= K; ++k)
      for (std::uint64_t j = 0; j < list->layer[k].length; ++j, ++i) {
        EXPECT_EQ(list->layer[k].M2D_motif[j].presence, defined[i].presence);
        EXPECT_EQ(list->layer[k].M2D_motif[j].content, defined[i].content);
        EXPECT_EQ(list->layer[k].M2D_motif[j].weight, defined[i].weight);
      }
    M2DWeightListOwner fast(arcolWeightList(paradigm, group, K, epsilon, view(melody), list.get()));
    // The slow counterpart starts from the distinct points at weight 0 and merges the motif
    // weights layer by layer. The comparison is exact, so the fast list has to arrive at the same
    // doubles.
    M2DWeightListOwner plain(defaultList(view(melody)));
    for (int k = 2; k <= K; ++k)
      mergeArcolWeightList(plain->M2D_wP, plain->length, list->layer[k].M2D_motif,
                           list->layer[k].length);
    EXPECT_EQ(listWeights(fast.get()), listWeights(plain.get()));
  }
}

// Lists from elsewhere: a motif whose point count is not its layer's, and
// one that repeats a point (its sub-motifs repeat).
TEST(MelodicWeights, ListsGenPowCouldNotHaveMadeAreWeighedAsTheDefinitionsSay) {
  struct Case {
    int layer;
    Melody extra;
  };
  const Case cases[] = {{2, {{0, 60}, {1, 62}, {2, 64}}}, {3, {{0, 60}, {0, 60}, {1, 62}}}};
  for (const Case& c : cases) {
    Melody melody = steps();
    M2DMotifListOwner list = layers(melody, 3, 10);
    M2DMotifLayer& layer = list->layer[c.layer];
    // Three points, the size of both extras.
    M2DMotif extra{static_cast<M2DPoint*>(std::malloc(3 * sizeof(M2DPoint))), 3, 0, 0, 0};
    std::copy(c.extra.begin(), c.extra.end(), extra.M2D_comp);
    // realloc accepts only memory from the malloc family and may move the array, so the result is
    // stored back into the layer at once.
    layer.M2D_motif = static_cast<M2DMotif*>(
        std::realloc(layer.M2D_motif, (layer.length + 1) * sizeof(M2DMotif)));
    // Writes the slot just gained and then raises the length, so the definitions and the weighting
    // below both see the extra motif.
    layer.M2D_motif[layer.length++] = extra;
    const std::vector<M2DMotif> defined = byDefinition(M2DRigid, 4, 3, 0.5, list.get());
    weightedGenMotifList(M2DRigid, 4, 3, 0.5, list.get());
    const std::vector<double> weights = motifWeights(list.get(), 3);
    ASSERT_EQ(weights.size(), defined.size());
    for (std::size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i], defined[i].weight) << i;
  }
}

TEST(MelodicWeights, CountsSaturateAndKAboveTheLayersReadsNothing) {
  Melody melody(100);
  for (std::size_t i = 0; i < melody.size(); ++i) melody[i] = {double(i), 60};
  // Index k runs from 0 to 64, hence 65 places.
  std::vector<std::uint64_t> counts(65);
  M2D_motifCounts(64, std::numeric_limits<double>::infinity(), view(melody), counts.data());
  EXPECT_EQ(counts[0], 0u);
  // With distinct onsets and an infinite span each subset is a motif, so the counts are binomial:
  // 100 * 99 / 2 = 4950. C(100, 50) exceeds 64 bits and stays at the maximum instead of wrapping
  // to a small number that would look harmless.
  EXPECT_EQ(counts[2], 4950u);
  EXPECT_EQ(counts[10], 17310309456440ull);  // C(100, 10)
  EXPECT_EQ(counts[50], UINT64_MAX);
  // A negative span admits no motif at all, not even single points, so the 100 counted before
  // becomes 0.
  M2D_motifCounts(3, -1, view(melody), counts.data());
  EXPECT_EQ(counts[1], 0u);
  // Weighing and weight lists with K beyond the made layers.
  Melody three = steps();
  M2DMotifListOwner list = layers(three, 2, 10);
  // K is only an upper limit. The list ends at layer 2, and the result equals that of K = 2 for
  // the same melody.
  weightedGenMotifList(M2DRigid, 1, 1000, 0.001, list.get());
  EXPECT_EQ(motifWeights(list.get(), 2), (std::vector<double>{4, 1, 4}));
  M2DWeightListOwner weights(
      arcolWeightList(M2DRigid, 1, INT32_MAX, 0.001, view(three), list.get()));
  EXPECT_EQ(listWeights(weights.get()), (std::vector<double>{5, 8, 5}));
}

TEST(MelodicWeights, TheRoadSizesTheListAndLeavesItAsItWasWhenStopped) {
  Melody melody(40);
  for (std::size_t i = 0; i < melody.size(); ++i) melody[i] = {double(i) / 2, double(60 + i % 7)};
  M2DMotifListOwner list;
  ASSERT_TRUE(melodic::makeLayers(list.get(), 2, 3, view(melody), {}));
  EXPECT_EQ(list->length, 3u);
  const M2DMotif* two = list->layer[2].M2D_motif;
  int calls = 0;
  // Returning true asks the work to stop. This one does so at its first call and counts how often
  // it was asked.
  const melodic::Progress stop = [&](double) { return ++calls > 0; };
  EXPECT_FALSE(melodic::makeLayers(list.get(), 4, 3, view(melody), stop));
  EXPECT_GT(calls, 0);
  EXPECT_EQ(list->length, 3u);
  EXPECT_EQ(list->card, 2);
  // The unchanged pointer shows that the list was not rebuilt and restored but left alone until
  // the new layers were complete.
  EXPECT_EQ(list->layer[2].M2D_motif, two);
  EXPECT_FALSE(melodic::makeLayers(list.get(), 3, 2, view(melody), stop));  // nor a new span
  EXPECT_EQ(list->length, 3u);
  EXPECT_EQ(list->span, 3);
  // Starting below 0 lets a first report of 0 pass. Later reports may repeat a value but not fall.
  double last = -1;
  ASSERT_TRUE(melodic::makeLayers(list.get(), 4, 3, view(melody), [&](double f) {
    EXPECT_GE(f, last);
    last = f;
    return false;
  }));
  EXPECT_EQ(list->layer[2].M2D_motif, two);  // kept: only layers 3 and 4 were made
  EXPECT_GT(list->layer[4].length, 0u);
  EXPECT_FALSE(melodic::weighLayers(M2DRigid, 4, 4, 2, list.get(), stop));
  // Stopped weighing leaves no partial weights behind: a list is either weighed throughout or
  // still at 0.
  for (double w : motifWeights(list.get(), 4)) EXPECT_EQ(w, 0);
  ASSERT_TRUE(melodic::weighLayers(M2DRigid, 4, 4, 2, list.get(), {}));
  EXPECT_GT(list->layer[4].M2D_motif[0].weight, 0);
  // A smaller K drops the layers above without making any.
  ASSERT_TRUE(melodic::makeLayers(list.get(), 2, 3, view(melody), stop));
  EXPECT_EQ(list->length, 3u);
  EXPECT_EQ(list->card, 2);
  EXPECT_EQ(list->layer[2].M2D_motif, two);
}

}  // namespace
