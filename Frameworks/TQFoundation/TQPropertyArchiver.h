#pragma once
// Turns a graph of objects into property-list dictionaries: every object
// becomes one dictionary, an object met again is written as its name,
// deep graphs can be cut at a depth or split into several top-level
// representations, and referenced objects can get their name recorded in
// their own dictionary. What goes into an object's dictionary is decided by
// a subclass (addToDictionaryRepresentationForObject).
//
// Names come from running numbers ("0x1d", "0x2d", ... with addressAsString,
// else the object's id), so two objects never share one. The archiver
// keeps every object it meets alive, so ids stay unique for its lifetime.

#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

class TQPropertyArchiver : public ns::Object {
  NS_CLASS(TQPropertyArchiver)
 public:
  bool addressAsString() const { return addressAsString_; }
  void setAddressAsString(bool on) { addressAsString_ = on; }
  bool addReferencedObjects() const { return addReferencedObjects_; }
  void setAddReferencedObjects(bool on) { addReferencedObjects_ = on; }
  bool reallyCreateRepresentation() const { return reallyCreateRepresentation_; }
  void setReallyCreateRepresentation(bool on) { reallyCreateRepresentation_ = on; }
  bool returnReferences() const { return returnReferences_; }
  void setReturnReferences(bool on) { returnReferences_ = on; }
  int maxArchivationDepth() const { return maxArchivationDepth_; }
  void setMaxArchivationDepth(int depth) { maxArchivationDepth_ = depth; }
  int maxRepresentationDepth() const { return maxRepresentationDepth_; }
  void setMaxRepresentationDepth(int depth) { maxRepresentationDepth_ = depth; }

  ns::Dictionary* archivedObjects() const { return archivedObjects_.get(); }
  ns::Dictionary* referencedObjects() const { return referencedObjects_.get(); }
  ns::Array* topObjects() const { return topObjects_.get(); }
  int maxArchivedDepth() const { return maxArchivedDepth_; }

  bool containsObject(const ns::Object* o);
  // The object's name (a text with addressAsString, else its id).
  ns::Ref<ns::Object> nameForObject(const ns::Object* o);
  ns::Ref<ns::String> stringForObject(const ns::Object* o);
  // The value wrapping the object's address.
  ns::Ref<ns::Object> idForObject(const ns::Object* o);
  static ns::Object* objectForId(const ns::Object* id);
  static const char* classKey() { return "class"; }
  static const char* idKey() { return "id"; }
  virtual ns::Ref<ns::String> classInfoForObject(ns::Object* o);

  // How deep a graph may nest below the object added: deeper graphs are
  // refused with an exception rather than described (a run that raised
  // starts again at depth 0 with the next added object).
  static constexpr int maxNestingDepth() { return 2000; }
  // The object's dictionary where it is described, its name where it is
  // referenced (see the class comment).
  ns::Ref<ns::Object> representationForObjectForceReference(ns::Object* o, bool force);
  ns::Ref<ns::Object> representationForObject(ns::Object* o) {
    return representationForObjectForceReference(o, false);
  }

  void addObjectDuplicates(ns::Object* o, bool duplicates);
  void declareRootObject(ns::Object* o);
  void addRootObject(ns::Object* o);
  void declareRootObjects(const ns::Array& objects);
  void addRootObjects(const ns::Array& objects);
  void addNamesForReferencedObjects();

  // The subclass hook; the base writes an "Error" entry.
  virtual void addToDictionaryRepresentationForObject(ns::Dictionary& dictionary, ns::Object* o);

 protected:
  int archivationDepth_ = 0;

 private:
  bool addressAsString_ = true;
  bool addReferencedObjects_ = true;
  bool reallyCreateRepresentation_ = true;
  bool returnReferences_ = true;
  int maxArchivationDepth_ = 0;
  int maxRepresentationDepth_ = 0;
  ns::Ref<ns::Dictionary> archivedObjects_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::Dictionary> referencedObjects_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::Array> topObjects_ = ns::Array::mutableArray();
  int maxArchivedDepth_ = 0;
  ns::Ref<ns::Dictionary> representationReplacement_;
  const ns::Object* lastObject_ = nullptr;
  ns::Ref<ns::Object> lastId_;
  // The running number behind each object's name, from 1.
  std::uint32_t numberForObject(const ns::Object* o);
  std::unordered_map<const ns::Object*, std::uint32_t> numbers_;
  std::vector<ns::Ref<ns::Object>> met_;  // keeps every met object, and so its id, alive
};
