#pragma once
// The platform's dictionary (NSDictionary, NSMutableDictionary): keys compared
// by isEqual/hash, enumerated in insertion order so that output is stable.

#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/Array.h"

namespace ns {

class Dictionary : public Object {
 public:
  static Class& staticClass();         // NSDictionary
  static Class& mutableStaticClass();  // NSMutableDictionary
  Class& classObject() const override;

  using Entry = std::pair<Ref<Object>, Ref<Object>>;

  Dictionary() = default;
  explicit Dictionary(bool isMutable) : mutable_(isMutable) {}
  ~Dictionary() override;
  static Ref<Dictionary> mutableDictionary() { return make<Dictionary>(true); }
  static Ref<Dictionary> with(std::initializer_list<Entry> entries, bool isMutable = false);

  bool isMutable() const { return mutable_; }
  std::size_t count() const { return entries_.size(); }
  Object* objectForKey(const Object* key) const;
  Object* objectForKey(std::string_view key) const;  // a text key
  // Raises for a null key or object. Mutable texts used as keys are copied.
  void setObjectForKey(Object* object, Object* key);
  void setObjectForKey(Object* object, std::string_view key);
  void removeObjectForKey(const Object* key);
  void removeAllObjects();
  void addEntriesFromDictionary(const Dictionary& other);

  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  Ref<Array> allKeys() const;
  Ref<Array> allValues() const;

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override { return entries_.size(); }
  std::string description() const override;
  Ref<Object> copy() const override;
  Ref<Object> mutableCopy() const override;

 private:
  void requireMutable() const;
  std::size_t* findIndex(const Object* key);
  std::vector<Entry> entries_;
  // key -> position in entries_
  std::unordered_map<Ref<Object>, std::size_t, ObjectHash, ObjectEqual> index_;
  bool mutable_ = false;
};

}  // namespace ns
