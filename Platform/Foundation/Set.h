#pragma once
// The platform's set (NSSet, NSMutableSet): members compared by isEqual/hash,
// enumerated in insertion order.

#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Array.h"

namespace ns {

class Set : public Object {
 public:
  static Class& staticClass();         // NSSet
  static Class& mutableStaticClass();  // NSMutableSet
  Class& classObject() const override;

  Set() = default;
  explicit Set(bool isMutable) : mutable_(isMutable) {}
  ~Set() override;
  static Ref<Set> mutableSet() { return make<Set>(true); }

  bool isMutable() const { return mutable_; }
  std::size_t count() const { return members_.size(); }
  bool containsObject(const Object* o) const;
  Object* member(const Object* o) const;
  void addObject(Object* o);  // raises for null
  void removeObject(const Object* o);
  const std::vector<Ref<Object>>& members() const { return members_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }
  Ref<Array> allObjects() const;

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override { return members_.size(); }
  std::string description() const override;
  Ref<Object> copy() const override;
  Ref<Object> mutableCopy() const override;

 private:
  void requireMutable() const;
  std::vector<Ref<Object>> members_;
  std::unordered_map<Ref<Object>, std::size_t, ObjectHash, ObjectEqual> index_;
  bool mutable_ = false;
};

}  // namespace ns
