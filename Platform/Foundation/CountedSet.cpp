#include "Platform/Foundation/CountedSet.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"

namespace ns {

NS_REGISTER_CLASS_FULL(CountedSet, "NSCountedSet", Object, 0, NS_FACTORY(CountedSet), NS_NO_SETUP)

std::size_t CountedSet::countForObject(const Object* o) const {
  if (!o) return 0;
  auto it = index_.find(Ref<Object>(const_cast<Object*>(o)));
  return it == index_.end() ? 0 : counts_[it->second];
}

void CountedSet::addObject(Object* o) {
  if (!o) Exception::raise(InvalidArgumentException, "NSCountedSet addObject: nil");
  auto [it, added] = index_.try_emplace(Ref<Object>(o), members_.size());
  if (added) {
    members_.emplace_back(o);
    counts_.push_back(1);
  } else {
    ++counts_[it->second];
  }
}

void CountedSet::removeObject(const Object* o) {
  if (!o) return;
  auto it = index_.find(Ref<Object>(const_cast<Object*>(o)));
  if (it == index_.end()) return;
  const std::size_t at = it->second;
  if (--counts_[at] != 0) return;
  index_.erase(it);
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
  counts_.erase(counts_.begin() + static_cast<std::ptrdiff_t>(at));
  for (auto& [member, position] : index_)
    if (position > at) --position;
}

std::string CountedSet::description() const {
  const ContainerDescription scope(*this);
  if (scope.elided()) return "...";
  std::string out = "(";
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i) out += ", ";
    out += elementDescription(*members_[i]) + " [" + std::to_string(counts_[i]) + "]";
  }
  return out + ")";
}

CountedSet::~CountedSet() {
  index_.clear();  // its members are members_' too
  ReleaseQueue().addAll(members_);
}

}  // namespace ns
