#pragma once
// The platform's counted set (NSCountedSet): distinct members compared by
// isEqual/hash, each with the number of times it was added; enumerated in the
// order members first arrived. Removing a member lowers its count and drops
// it at zero. Not a Set here: a Set's additions would bypass the counts.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns {

class CountedSet : public Object {
  NS_CLASS(CountedSet)
 public:
  CountedSet() = default;
  ~CountedSet() override;

  std::size_t count() const { return members_.size(); }  // distinct members
  std::size_t countForObject(const Object* o) const;     // 0 when absent
  bool containsObject(const Object* o) const { return countForObject(o) != 0; }
  void addObject(Object* o);  // raises for null
  void removeObject(const Object* o);

  const std::vector<Ref<Object>>& members() const { return members_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  std::string description() const override;

 private:
  std::vector<Ref<Object>> members_;
  std::vector<std::size_t> counts_;
  std::unordered_map<Ref<Object>, std::size_t, ObjectHash, ObjectEqual> index_;
};

}  // namespace ns
