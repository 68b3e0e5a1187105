/*
 * Builds initial sets from the frame and hierarchy of a score. Each segment or wall becomes a set
 * with one simplex, and makeListWith strings these together into flat lists; the default set asks
 * for a wall system per chosen space, which in turn asks for a wall per dimension. The builders
 * read the frame at the time of the call, so a later change of frame does not move the points.
 * They set no owner; that is left to setOwnerLG.
 */
#include "Frameworks/Gestura/LGInitialSet.h"

#include <algorithm>
#include <array>

#include "Frameworks/Gestura/LocalGestura.h"
#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(LGInitialSet, InitialSet, 0, [](ns::Class& c) {
  using S = LGInitialSet;
  NS_OPERATION(c, "setOwnerLG:", &S::setOwnerLG);
  NS_OPERATION(c, "ownerLG", &S::ownerLG);
  NS_CLASS_OPERATION(c, "newBPSetForLG:atIndex:", &S::newBPSetForLGAtIndex);
  NS_CLASS_OPERATION(c, "newBPListForLG:withSpace:", &S::newBPListForLGWithSpace);
  NS_CLASS_OPERATION(c, "newWallForLG:inSpace:at:", &S::newWallForLGInSpaceAt);
  NS_CLASS_OPERATION(c, "newWallSystemForLG:inSpace:", &S::newWallSystemForLGInSpace);
  NS_CLASS_OPERATION(c, "newDefaultInitialSetForLG:", &S::newDefaultInitialSetForLG);
})

namespace {

constexpr std::uint8_t AllDimensions = 63;

// The non-empty spaces by number of dimensions, then by mask.
const std::array<std::uint8_t, 63>& hierarchyOrder() {
  // Sorted once, on first use. The stable sort keeps masks rising among equal numbers of
  // dimensions: 1, 2, 4, 8, 16, 32, then 3, 5, 6 and so on.
  static const std::array<std::uint8_t, 63> order = [] {
    std::array<std::uint8_t, 63> o{};
    for (std::uint8_t s = 1; s <= AllDimensions; ++s) o[s - 1] = s;
    std::stable_sort(o.begin(), o.end(), [](std::uint8_t a, std::uint8_t b) {
      return dimensionOfSpace(a) < dimensionOfSpace(b);
    });
    return o;
  }();
  return order;
}

Ref<LGInitialSet> simplexSet(Ref<Simplex> simplex) {
  auto set = ns::make<LGInitialSet>();
  set->setSimplex(simplex.get());
  return set;
}

Ref<LGInitialSet> asScoreSet(Ref<InitialSet> set) { return ns::as<LGInitialSet>(set); }

}  // namespace

LGInitialSet* LGInitialSet::setOwnerLG(ns::Object* score) {
  auto* lg = ns::as<LocalGestura>(score);
  // A second call is refused even with the same owner.
  if (myLG.get() || !lg) return nullptr;
  myLG = lg;
  return this;
}

LocalGestura* LGInitialSet::ownerLG() const { return myLG.get(); }

Ref<LGInitialSet> LGInitialSet::newBPSetForLGAtIndex(LocalGestura* score, std::int32_t k) {
  if (!score || k < 0 || k > 2) return nullptr;
  // For k = 1 the bits are 1 and 4, so the mask is 2 + 16 = 18.
  const auto pair = static_cast<std::uint8_t>(1u << k | 1u << (k + 3));
  const double o1 = score->frameOriginAt(k), e1 = score->frameEndAt(k);
  const double o2 = score->frameOriginAt(k + 3), e2 = score->frameEndAt(k + 3);
  auto segment = [&](double x1, double y1) {
    auto s = ns::make<Simplex>();
    s->initWithSpaceAndDimension(pair, 1);
    s->setDoubleValueOfPointAtAtIndex(o1, 0, k)->setDoubleValueOfPointAtAtIndex(o2, 0, k + 3);
    s->setDoubleValueOfPointAtAtIndex(x1, 1, k)->setDoubleValueOfPointAtAtIndex(y1, 1, k + 3);
    return simplexSet(s);
  };
  const Ref<LGInitialSet> along = segment(e1, o2);
  // With k from 0 to 4 and k + 3 from 1 to 3, both segments start at (0, 1); the first ends at (4,
  // 1), this one at (0, 1 + max(2, 4)) = (0, 5). It can thus reach past the frame's end, here 3.
  const Ref<LGInitialSet> across = segment(o1, o2 + std::max(e2 - o2, e1 - o1));
  return asScoreSet(along->makeListWith(across.get()));
}

Ref<LGInitialSet> LGInitialSet::newBPListForLGWithSpace(LocalGestura* score, std::uint8_t space) {
  if (space == 0 || (space & ~7u) != 0) return nullptr;
  Ref<InitialSet> list;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (!(space >> k & 1u)) continue;
    const Ref<LGInitialSet> pair = newBPSetForLGAtIndex(score, k);
    if (!pair) return nullptr;
    // The first pair's list is extended in place by the later ones. Space 5 takes k = 0 and k = 2
    // and gives four segments.
    list = list ? list->makeListWith(pair.get()) : Ref<InitialSet>(pair);
  }
  return asScoreSet(list);
}

Ref<LGInitialSet> LGInitialSet::newWallForLGInSpaceAt(LocalGestura* score, std::uint8_t space,
                                                      std::int32_t w) {
  const std::int32_t n = dimensionOfSpace(space);
  // An empty space has n = 0 and fails w > n for every w from 1 up, so the shift by n - 1 below is
  // never negative.
  if (!score || space > AllDimensions || w < 1 || w > n) return nullptr;
  const std::uint32_t corners = 1u << (n - 1);
  auto s = ns::make<Simplex>();
  // A simplex of dimension d has d + 1 points, hence one less than the corners: three dimensions
  // give 4 corners and dimension 3.
  s->initWithSpaceAndDimension(space, corners - 1);
  const std::int64_t wall = s->indexOfDimension(w);
  // The mask of the bits below the wall's own. For n = 3 and w = 2 it is 1, and i = 0, 1, 2, 3
  // become h = 0, 1, 4, 5, with bit 1 always clear. Corner 2 (h = 4) so lies at the frame's end in
  // the third dimension and at the origin in the others.
  const std::uint32_t low = (1u << (w - 1)) - 1;
  for (std::uint32_t i = 0; i < corners; ++i) {
    // i with a 0 bit inserted at bit w - 1: the corner's bits by dimension.
    const std::uint32_t h = (i & low) + 2 * (i & ~low);
    for (std::int32_t j = 1; j <= n; ++j) {
      const auto d = static_cast<std::int32_t>(s->indexOfDimension(j));
      const double x = j == w                ? score->frameOriginAt(static_cast<std::int32_t>(wall))
                       : (h >> (j - 1) & 1u) ? score->frameEndAt(d)
                                             : score->frameOriginAt(d);
      s->setDoubleValueOfPointAtAtIndex(x, static_cast<std::int32_t>(i), d);
    }
  }
  return simplexSet(s);
}

Ref<LGInitialSet> LGInitialSet::newWallSystemForLGInSpace(LocalGestura* score, std::uint8_t space) {
  const std::int32_t n = dimensionOfSpace(space);
  // The first wall also tests the arguments: once it exists, the walls for w up to n exist too.
  // Wrapping it makes a one-dimensional space answer a list as well.
  const Ref<LGInitialSet> first = newWallForLGInSpaceAt(score, space, 1);
  if (!first) return nullptr;
  Ref<InitialSet> system = first->wrapSelfInList();
  for (std::int32_t w = 2; w <= n; ++w)
    system = system->makeListWith(newWallForLGInSpaceAt(score, space, w).get());
  return asScoreSet(system);
}

Ref<LGInitialSet> LGInitialSet::newDefaultInitialSetForLG(LocalGestura* score) {
  LocalGestura* mother = score ? score->mother() : nullptr;
  if (!mother) return nullptr;
  // Starting from an empty list gives a result even when no space qualifies. The walls come from
  // the mother's frame, not the daughter's, and since veryNearInitialSetTo takes the first match,
  // walls of smaller spaces are found first.
  Ref<InitialSet> list = ns::make<LGInitialSet>();
  list->convertToInitialList();
  for (std::uint8_t s : hierarchyOrder())
    if (mother->hierarchyAt(s) && !mother->hasReducibleSpace(s))
      list = list->makeListWith(newWallSystemForLGInSpace(mother, s).get());
  return asScoreSet(list);
}

void LGInitialSet::encodeWithCoder(ns::Coder& coder) const {
  InitialSet::encodeWithCoder(coder);
  // Conditional because the set does not own its score; initWithCoder accepts an archive without
  // one. The owner follows the inherited items and must be read in that place.
  coder.encodeConditionalObject(ownerLG());
}

Ref<ns::Object> LGInitialSet::initWithCoder(ns::Coder& coder) {
  if (coder.versionForClassName("LGInitialSet") > 0)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "initial set: a version above 0");
  InitialSet::initWithCoder(coder);
  const Ref<ns::Object> owner = coder.decodeObject();
  if (owner && !ns::as<LocalGestura>(owner.get()))
    ns::Exception::raise(ns::ArchiverArchiveInconsistency,
                         "initial set: an owner that is no score");
  // Assigned directly, after the type check, since setOwnerLG would answer none for a missing
  // owner.
  myLG = ns::as<LocalGestura>(owner.get());
  return Ref<ns::Object>(this);
}
