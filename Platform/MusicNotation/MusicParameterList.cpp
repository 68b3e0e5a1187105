#include "Platform/MusicNotation/MusicParameterList.h"

#include <algorithm>
#include <iterator>

namespace ns {

namespace {

bool numberBelow(const MusicParameter& p, int number) { return p.number < number; }

}  // namespace

MusicParameterList::MusicParameterList(const MusicParameterList& o)
    : heap_(o.heap_ ? std::make_unique<std::vector<MusicParameter>>(*o.heap_) : nullptr),
      count_(o.count_) {
  std::copy(std::begin(o.inline_), std::end(o.inline_), std::begin(inline_));
}

const MusicValue* MusicParameterList::find(int number) const {
  for (const MusicParameter& p : all())
    if (p.number == number) return &p.value;
  return nullptr;
}

void MusicParameterList::insert(int number, MusicValue value) {
  const std::span<MusicParameter> now = mutableAll();
  const auto at = std::lower_bound(now.begin(), now.end(), number, numberBelow);
  if (at != now.end() && at->number == number) {
    at->value = std::move(value);
    return;
  }
  const auto index = static_cast<std::size_t>(at - now.begin());
  if (!heap_ && count_ == inlineCapacity) {
    auto all = std::make_unique<std::vector<MusicParameter>>();
    all->reserve(2 * inlineCapacity);
    std::move(std::begin(inline_), std::end(inline_), std::back_inserter(*all));
    for (MusicParameter& p : inline_) p = MusicParameter();
    count_ = 0;
    heap_ = std::move(all);
  }
  if (heap_) {
    heap_->insert(heap_->begin() + static_cast<std::ptrdiff_t>(index),
                  MusicParameter{number, std::move(value)});
    return;
  }
  std::move_backward(inline_ + index, inline_ + count_, inline_ + count_ + 1);
  inline_[index] = MusicParameter{number, std::move(value)};
  ++count_;
}

std::span<MusicParameter> MusicParameterList::placesOnHeap(std::size_t count) {
  heap_ = std::make_unique<std::vector<MusicParameter>>(count);
  return *heap_;
}

void MusicParameterList::remove(int number) {
  if (heap_) {
    std::erase_if(*heap_, [&](const MusicParameter& p) { return p.number == number; });
    return;
  }
  const auto end = inline_ + count_;
  const auto at =
      std::find_if(inline_, end, [&](const MusicParameter& p) { return p.number == number; });
  if (at == end) return;
  std::move(at + 1, end, at);
  inline_[--count_] = MusicParameter();
}

}  // namespace ns
