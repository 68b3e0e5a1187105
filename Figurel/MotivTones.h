#pragma once
// What the motifs of one comparison are drawn from: per operation its
// translation groups and the root tones of its melody, and the root tones of
// the compare melody, each with the onsets they had then. A relation holds
// this and the number of its group, and forms its two melodies only when
// first asked for them, in the order they would have had at once; until
// then a motif costs one small object. Keeps its tones alive.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Figurel/EHTon.h"
#include "Figurel/TranslationGroups.h"

class Melodie;

namespace figurel {

struct RootTones {
  std::vector<ns::Ref<EHTon>> tones;
  std::vector<std::int64_t> onsets;  // of the tones when the groups were found
};

class MotivTones final : public ns::Object {
 public:
  explicit MotivTones(RootTones compare) : compare_(std::move(compare)) {}

  // Group g of the operation pairs tone j of roots with tone k of the
  // compare tones, for its pairs (j, k). Answers the operation's number here.
  std::uint32_t addOperation(RootTones roots, TranslationGroups groups);
  std::size_t groupCount(std::uint32_t operation) const { return at(operation).groups.count(); }
  std::size_t toneCount(std::uint32_t operation, std::size_t group) const {
    return at(operation).groups.pairs(group).size();
  }
  // The group's tones of the operation's roots (urbild) and of the compare
  // tones (bild), each in a new melody by onset, ties in pair order.
  std::pair<ns::Ref<Melodie>, ns::Ref<Melodie>> melodies(std::uint32_t operation,
                                                         std::size_t group) const;

 private:
  struct Operation {
    RootTones roots;
    TranslationGroups groups;
  };
  const Operation& at(std::uint32_t operation) const { return operations_[operation]; }

  RootTones compare_;
  std::vector<Operation> operations_;
};

}  // namespace figurel
