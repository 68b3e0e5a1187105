// Weighing the motif layers without comparing each motif with each other per
// motif: equal motifs are weighed once as a class; relation counts E and
// superset counts are made once per class, not per pair; motifs whose
// gestalts (and forms) are equal to the bit are related once as a group,
// and a group is tested only against those whose gestalt lies within reach
// in one entry. Every test that decides is the one the definitions make, so
// the values are theirs to the last bit. Lists that genPow could not have
// made (a motif whose point count is not its layer's, a NaN coordinate) are
// weighed by the definitions themselves.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/GestaltTree.h"
#include "Frameworks/OmbrinoAnalysis/MelodicForms.h"
#include "Frameworks/OmbrinoAnalysis/MelodicIndex.h"
#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Frameworks/OmbrinoAnalysis/MelodicRoad.h"
#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

using melodic::Points;
using melodic::pointsOf;
using melodic::SequenceTable;
using Counts = std::vector<std::uint64_t>;

namespace {

constexpr std::uint64_t kCap = INT32_MAX;  // EpsiCount and countSubmotifs saturate there

struct Values {
  double presence = 0, content = 0, weight = 0;
};

// The layers 2..top of a list, as the weighting reads them.
struct Road {
  int paradigm, group, top;
  double epsilon;
  M2DMotifList list;
  const M2DMotifLayer& layer(int k) const { return list.layer[k]; }
  double share() const { return 1.0 / double(top - 1); }
};

// Equal motifs of one layer (their points alike to the bit).
struct Classes {
  Classes(const M2DMotifLayer& layer, int k)
      : k(std::size_t(k)), values(2 * std::size_t(k), layer.length), of(layer.length) {
    std::vector<double> flat(2 * this->k);
    for (std::uint64_t i = 0; i < layer.length; ++i) {
      const Points p = pointsOf(layer.M2D_motif[i]);
      for (std::size_t j = 0; j < this->k; ++j) {
        flat[2 * j] = p[j].E;
        flat[2 * j + 1] = p[j].H;
      }
      of[i] = values.enter(flat.data());
      if (of[i] == mult.size()) {
        mult.push_back(0);
        points_.insert(points_.end(), p.begin(), p.end());
      }
      ++mult[of[i]];
    }
  }
  std::size_t size() const { return mult.size(); }
  Points points(std::size_t id) const { return Points(points_.data() + id * k, k); }

  std::size_t k;
  SequenceTable values;
  std::vector<std::uint32_t> of;  // the class of each motif
  Counts mult;                    // motifs per class
  Counts E;                       // relatives per class, saturated

 private:
  std::vector<M2DPoint> points_;
};

std::uint64_t binomial(std::uint64_t n, std::uint64_t k, std::uint64_t cap) {
  std::uint64_t r = 1;
  for (std::uint64_t i = 1; i <= k && r <= cap; ++i) r = r * (n - k + i) / i;  // exact at each step
  return r;
}

// The classes of `smaller` among the sub-motifs of the points, once each:
// by their subsets when there are fewer of those than classes, else by
// testing every class.
void subClasses(Points points, const Classes& smaller, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::size_t n = points.size(), j = smaller.k;
  const M2DMotif whole{const_cast<M2DPoint*>(points.data()), n, 0, 0, 0};
  if (binomial(n, j, smaller.size()) > smaller.size()) {
    for (std::size_t c = 0; c < smaller.size(); ++c) {
      const Points z = smaller.points(c);
      if (compMember({const_cast<M2DPoint*>(z.data()), z.size(), 0, 0, 0}, whole))
        out.push_back(std::uint32_t(c));
    }
    return;
  }
  std::vector<std::size_t> at(j);
  std::iota(at.begin(), at.end(), 0);
  std::vector<double> flat(2 * j);
  while (true) {
    for (std::size_t i = 0; i < j; ++i) {
      flat[2 * i] = points[at[i]].E;
      flat[2 * i + 1] = points[at[i]].H;
    }
    if (const std::int64_t id = smaller.values.find(flat.data()); id >= 0)
      out.push_back(std::uint32_t(id));
    std::size_t i = j;
    while (i > 0 && at[i - 1] == n - j + i - 1) --i;
    if (i == 0) break;
    ++at[i - 1];
    for (std::size_t r = i; r < j; ++r) at[r] = at[r - 1] + 1;
  }
  // A motif whose points repeat has equal subsets.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Sums, for each class m of the layer, the rows of the classes y with m
// related to y.
std::vector<Counts> relate(const Road& road, int k, const Classes& classes,
                           const std::vector<Counts>& rows, melodic::Ticker& ticker) {
  const std::size_t width = rows.empty() ? 0 : rows[0].size();
  std::vector<Counts> sums(classes.size(), Counts(width, 0));
  const int forms = melodic::formCount(road.group);
  if (forms == 0 || !melodic::knownParadigm(road.paradigm) || !(road.epsilon > 0)) return sums;
  const std::size_t size = melodic::gestaltSize(road.paradigm, std::size_t(k));
  std::vector<double> gestalts, formsOf;
  for (std::size_t c = 0; c < classes.size(); ++c) {
    melodic::appendGestalt(road.paradigm, classes.points(c), gestalts);
    melodic::appendForms(road.paradigm, road.group, classes.points(c), formsOf);
  }
  const auto finite = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  const bool grouped = size > 0 && finite(gestalts) && finite(formsOf);
  // Groups of equal gestalts (the second motif) and of equal forms (the
  // first); without finite gestalts every class is a group of its own.
  SequenceTable bGroups(grouped ? size : 0, classes.size()),
      aGroups(grouped ? forms * size : 0, classes.size());
  std::vector<std::uint32_t> bOf(classes.size()), aOf(classes.size());
  std::vector<std::size_t> bFirst, aFirst;
  for (std::size_t c = 0; c < classes.size(); ++c) {
    bOf[c] = grouped ? bGroups.enter(gestalts.data() + c * size) : std::uint32_t(c);
    aOf[c] = grouped ? aGroups.enter(formsOf.data() + c * forms * size) : std::uint32_t(c);
    if (bOf[c] == bFirst.size()) bFirst.push_back(c);
    if (aOf[c] == aFirst.size()) aFirst.push_back(c);
  }
  std::vector<Counts> bRows(bFirst.size(), Counts(width, 0));
  for (std::size_t c = 0; c < classes.size(); ++c)
    for (std::size_t w = 0; w < width; ++w) bRows[bOf[c]][w] += rows[c][w];
  const double reach = melodic::entryReach(road.paradigm, road.epsilon, std::size_t(k));
  const melodic::GestaltTree tree(grouped ? bGroups.at(0) : nullptr, grouped ? bFirst.size() : 0,
                                  size);
  std::vector<std::size_t> seen(bFirst.size(), SIZE_MAX);
  std::vector<Counts> aSums(aFirst.size(), Counts(width, 0));
  const double from = road.share() * double(k - 2);
  for (std::size_t a = 0; a < aFirst.size(); ++a) {
    const double* f = formsOf.data() + aFirst[a] * forms * size;
    const double done = from + road.share() * double(a) / double(aFirst.size());
    // b's gestalt as the tree holds it: the same bits as its first class's.
    const auto test = [&](std::size_t b, const double* gestalt) {
      if (forms > 1) {  // one form finds each b once
        if (seen[b] == a) return;
        seen[b] = a;
      }
      ticker.tick(done);
      const double least = melodic::leastDistance(road.paradigm, f, forms, gestalt, size);
      if (melodic::related(road.paradigm, road.epsilon, std::size_t(k), least))
        for (std::size_t w = 0; w < width; ++w) aSums[a][w] += bRows[b][w];
    };
    if (!grouped || std::isinf(reach)) {
      for (std::size_t b = 0; b < bFirst.size(); ++b) test(b, gestalts.data() + bFirst[b] * size);
      continue;
    }
    for (int form = 0; form < forms; ++form) tree.within(f + form * size, reach, test);
  }
  for (std::size_t c = 0; c < classes.size(); ++c) sums[c] = aSums[aOf[c]];
  return sums;
}

std::vector<std::vector<Values>> weighByClasses(const Road& road, melodic::Ticker& ticker) {
  std::vector<Classes> layers;
  layers.reserve(std::size_t(road.top - 1));
  for (int k = 2; k <= road.top; ++k) layers.emplace_back(road.layer(k), k);
  const auto L = [&](int k) -> Classes& { return layers[std::size_t(k - 2)]; };
  // Supersets: above[c][j - c - 1][y] = motifs of layer j holding class y
  // of layer c, saturated.
  std::vector<std::vector<Counts>> above(layers.size());
  std::vector<std::uint32_t> found;
  for (int c = 2; c <= road.top; ++c)
    for (int j = c + 1; j <= road.top; ++j) {
      Counts count(L(c).size(), 0);
      for (std::size_t z = 0; z < L(j).size(); ++z) {
        ticker.tick(road.share() * double(c - 2));
        subClasses(L(j).points(z), L(c), found);
        for (std::uint32_t y : found) count[y] = std::min(count[y] + L(j).mult[z], kCap);
      }
      above[std::size_t(c - 2)].push_back(std::move(count));
    }
  std::vector<std::vector<Values>> values(layers.size());
  for (int c = 2; c <= road.top; ++c) {
    Classes& own = L(c);
    // Row of a class: its motifs, and their supersets in each layer above.
    std::vector<Counts> rows(own.size());
    for (std::size_t y = 0; y < own.size(); ++y) {
      rows[y].push_back(own.mult[y]);
      for (const Counts& count : above[std::size_t(c - 2)])
        rows[y].push_back(own.mult[y] * count[y]);
    }
    const std::vector<Counts> sums = relate(road, c, own, rows, ticker);
    own.E.resize(own.size());
    for (std::size_t m = 0; m < own.size(); ++m) own.E[m] = std::min(sums[m][0], kCap);
    std::vector<Values>& out = values[std::size_t(c - 2)];
    out.resize(own.size());
    for (std::size_t m = 0; m < own.size(); ++m) {
      Values& v = out[m];
      v.presence = v.content = double(own.E[m]);
      for (int j = c + 1; j <= road.top; ++j)
        v.presence += melodic::scaled(sums[m][std::size_t(j - c)], c - j);
      for (int j = 2; j < c; ++j) {
        ticker.tick(road.share() * double(c - 2));
        subClasses(own.points(m), L(j), found);
        std::uint64_t sum = 0;
        for (std::uint32_t z : found) sum += L(j).mult[z] * L(j).E[z];
        v.content += melodic::scaled(sum, j - c);
      }
      v.weight = v.presence * v.content;
    }
  }
  // Back from classes to motifs.
  std::vector<std::vector<Values>> byMotif(layers.size());
  for (int c = 2; c <= road.top; ++c) {
    const Classes& own = L(c);
    for (std::uint32_t id : own.of)
      byMotif[std::size_t(c - 2)].push_back(values[std::size_t(c - 2)][id]);
  }
  return byMotif;
}

std::vector<std::vector<Values>> weighByDefinition(const Road& road, melodic::Ticker& ticker) {
  std::vector<std::vector<Values>> values(std::size_t(road.top - 1));
  for (int k = 2; k <= road.top; ++k) {
    const M2DMotifLayer& layer = road.layer(k);
    for (std::uint64_t i = 0; layer.M2D_motif && i < layer.length; ++i) {
      ticker.tick(road.share() * (double(k - 2) + double(i) / double(layer.length)), layer.length);
      const M2DMotif m = weightedMotif(road.paradigm, road.group, road.top, road.epsilon,
                                       layer.M2D_motif[i], road.list);
      values[std::size_t(k - 2)].push_back({m.presence, m.content, m.weight});
    }
  }
  return values;
}

bool regular(const M2DMotif& m, int k) {
  if (!m.M2D_comp || m.length != std::uint64_t(k)) return false;
  for (const M2DPoint& q : pointsOf(m))
    if (std::isnan(q.E) || std::isnan(q.H)) return false;
  return true;
}

// The list's own: every motif of layers 2..top has its layer's point count
// and no NaN coordinate.
bool madeByGenPow(const Road& road) {
  for (int k = 2; k <= road.top; ++k) {
    const M2DMotifLayer& layer = road.layer(k);
    for (std::uint64_t i = 0; layer.M2D_motif && i < layer.length; ++i) {
      if (!regular(layer.M2D_motif[i], k)) return false;
    }
  }
  return true;
}

// The highest layer weighed: K, or the list's last layer when it has fewer.
int topLayer(int K, const M2DMotifList& ML) {
  if (!ML.layer || ML.length < 2) return 1;
  return int(
      std::min<std::int64_t>(K, std::int64_t(std::min<std::uint64_t>(ML.length - 1, INT32_MAX))));
}

}  // namespace

namespace melodic {

bool weighLayers(int paradigm, int group, int K, double epsilon, M2DMotifList ML,
                 const Progress& progress) {
  const Road road{paradigm, group, topLayer(K, ML), epsilon, ML};
  if (road.top < 2) return true;
  Ticker ticker(progress);
  std::vector<std::vector<Values>> values;
  try {
    values = madeByGenPow(road) ? weighByClasses(road, ticker) : weighByDefinition(road, ticker);
  } catch (const Ticker::Stopped&) {
    return false;
  }
  for (int k = 2; k <= road.top; ++k) {
    const M2DMotifLayer& layer = road.layer(k);
    for (std::uint64_t i = 0; layer.M2D_motif && i < layer.length; ++i) {
      const Values& v = values[std::size_t(k - 2)][i];
      layer.M2D_motif[i].presence = v.presence;
      layer.M2D_motif[i].content = v.content;
      layer.M2D_motif[i].weight = v.weight;
    }
  }
  return true;
}

std::vector<std::uint32_t> relativeCounts(int paradigm, int group, double epsilon,
                                          const M2DMotifLayer& layer, int k) {
  std::vector<std::uint32_t> counts;
  if (k < 1) return counts;
  const Road road{paradigm, group, k, epsilon, {}};  // relate reads no layer of it
  for (std::uint64_t i = 0; layer.M2D_motif && i < layer.length; ++i)
    if (!regular(layer.M2D_motif[i], k))
      throw std::invalid_argument("relativeCounts: a motif of another cardinality or a NaN");
  const Classes classes(layer, k);
  std::vector<Counts> rows(classes.size());
  for (std::size_t y = 0; y < classes.size(); ++y) rows[y] = {classes.mult[y]};
  const Progress none;
  Ticker ticker(none);
  const std::vector<Counts> sums = relate(road, k, classes, rows, ticker);
  for (std::uint32_t id : classes.of) counts.push_back(std::uint32_t(std::min(sums[id][0], kCap)));
  return counts;
}

}  // namespace melodic

extern "C" {

M2DMotifList weightedGenMotifList(int paradigm, int group, int K, double epsilon, M2DMotifList ML) {
  melodic::weighLayers(paradigm, group, K, epsilon, ML, melodic::Progress());
  return ML;
}

M2DWeightList arcolWeightList(int, int, int K, double epsilon, M2DMotif points, M2DMotifList ML) {
  (void)epsilon;
  M2DWeightListOwner list(defaultList(points));
  melodic::PointIndex index(list->length);
  for (std::uint64_t i = 0; i < list->length; ++i)
    index.enter(list->M2D_wP[i].E, list->M2D_wP[i].H, std::int64_t(i));
  const int top = topLayer(K, ML);
  for (int k = 2; k <= top; ++k) {
    const M2DMotifLayer& layer = ML.layer[k];
    for (std::uint64_t i = 0; layer.M2D_motif && i < layer.length; ++i)
      for (const M2DPoint& q : pointsOf(layer.M2D_motif[i]))
        if (const std::int64_t at = index.find(q.E, q.H); at >= 0)
          list->M2D_wP[at].weight += layer.M2D_motif[i].weight;
  }
  return list.release();
}
}
