#pragma once
// The initial set a performance score owns, and the standard sets built
// from a score's frame and hierarchy: the basis segments of the dimension
// pairs (E D, H G, L C), the walls of the frame box (the face at the origin
// of one dimension, by its 2^(n-1) corners), wall systems, and the default
// set of a daughter: the wall systems of the spaces that her mother's
// hierarchy flags and does not reduce, in the hierarchy order.
//
// The owner is set once and not retained; copies have none. The archive
// adds the owner as a conditional object to the initial set's items.

#include <cstdint>

#include "Frameworks/Gestura/InitialSet.h"

class LocalGestura;

class LGInitialSet : public InitialSet {
  NS_CLASS(LGInitialSet)
 public:
  // Accepted only while there is no owner, and only for a score.
  LGInitialSet* setOwnerLG(ns::Object* score);
  LocalGestura* ownerLG() const;

  // The segments of the pair (k, k + 3) from the lower corner of the frame
  // rectangle: along k over its width, along k + 3 over the larger width.
  // None unless 0 <= k <= 2.
  static ns::Ref<LGInitialSet> newBPSetForLGAtIndex(LocalGestura* score, std::int32_t k);
  // The segments of every pair whose first dimension lies in the space, in
  // the order E, H, L; none unless the space is a non-empty part of E H L.
  static ns::Ref<LGInitialSet> newBPListForLGWithSpace(LocalGestura* score, std::uint8_t space);
  // The wall at the origin of the w-th dimension of the space: 2^(n-1)
  // corners, the corner bits ordered by the space's other dimensions. None
  // unless 1 <= w <= n.
  static ns::Ref<LGInitialSet> newWallForLGInSpaceAt(LocalGestura* score, std::uint8_t space,
                                                     std::int32_t w);
  // The walls of all dimensions of the space, in order; none without any.
  static ns::Ref<LGInitialSet> newWallSystemForLGInSpace(LocalGestura* score, std::uint8_t space);
  // The default set of a daughter (none without a mother).
  static ns::Ref<LGInitialSet> newDefaultInitialSetForLG(LocalGestura* score);

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  ns::Weak<LocalGestura> myLG;
};
