#pragma once
// The storage of a predicate-base document: a persistent file dictionary
// ("Predicates" and "Weights", one archive file per key, saved as a
// directory) and a transient dictionary ("CustomObjects") never stored.
// Entries are decoded when first asked for and only into the classes a
// predicate base holds; an entry that cannot be decoded answers nothing and
// is logged, the rest stays usable. Saving writes what was read or stored
// and keeps the files of entries never read.

#include "Frameworks/Ombrino/PrediBase.h"
#include "Frameworks/TQAppKit/TQActivationSubDocument.h"
#include "Frameworks/TQFoundation/TQFileDictionary.h"
#include "Platform/Foundation/Dictionary.h"

class PrediBaseDocumentBasics : public TQActivationSubDocument,
                                public PrediBase,
                                public TQFileWrapperCoder {
  NS_CLASS(PrediBaseDocumentBasics)
 public:
  PrediBaseDocumentBasics();

  TQFileDictionary* persistDict() const { return persistDict_.get(); }
  // Refuses (raising) anything but a TQFileDictionary; the old one stays then.
  void setPersistDict(ns::Object* dictionary);
  ns::Dictionary* tmpDict() const { return tmpDict_.get(); }

  TQFileDictionary* persistDictDictWithKeyCreate(std::string_view key, bool create);
  ns::Dictionary* tmpDictDictWithKeyCreate(std::string_view key, bool create);
  TQFileDictionary* predicateDictionary();
  TQFileDictionary* weightDictionary();
  ns::Dictionary* customObjectDictionary();

  ns::Object* selected() const { return selected_.get(); }
  void setSelectedObject(ns::Object* object) { selected_ = object; }
  static ns::Array* toOneRelationshipKeys();

  // PrediBase.
  ns::Object* distributor() override;
  ns::Object* customObjectForKey(std::string_view key) override;
  void setCustomObjectForKey(ns::Object* object, std::string_view key) override;
  void removeCustomObjectForKey(std::string_view key) override;
  ns::Object* predicateForKey(std::string_view key) override;
  void setPredicateForKey(ns::Object* predicate, std::string_view key) override;
  void removePredicateForKey(std::string_view key) override;
  ns::Object* weightForKey(std::string_view key) override;
  void setWeightForKey(ns::Object* weight, std::string_view key) override;
  void removeWeightForKey(std::string_view key) override;
  ns::Ref<ns::Array> weightList() override;

  // Around every setPredicateForKey (empty here).
  virtual void willSetPredicateForKey(ns::Object* predicate, std::string_view key);
  virtual void didSetPredicateForKey(ns::Object* predicate, std::string_view key);

  // The directory representation, for every type.
  ns::Ref<ns::FileWrapper> fileWrapperRepresentationOfType(const std::string& type) override;
  bool loadFileWrapperRepresentationOfType(ns::FileWrapper& wrapper,
                                           const std::string& type) override;
  // The single-archive pair ("PrediBase..." types). Nothing offers it as a
  // save type: it writes a plain dictionary, which its reader refuses.
  ns::Ref<ns::Data> dataRepresentationOfType(const std::string& type) override;
  bool loadDataRepresentationOfType(const ns::Data& data, const std::string& type) override;

  // TQFileWrapperCoder: the asking dictionary's own coding, except that
  // archive entries may create only the classes a predicate base holds.
  ns::Ref<ns::Object> fileDictionaryObjectForFileWrapper(TQFileDictionary& dictionary,
                                                         ns::FileWrapper& wrapper) override;
  ns::Ref<ns::FileWrapper> fileDictionaryFileWrapperForObjectFileKey(
      TQFileDictionary& dictionary, ns::Object* object, const std::string& fileKey) override;

  // The classes an entry, a pasted predicate or an archive may create.
  static std::vector<const ns::Class*> predicateBaseClasses();

 private:
  ns::Ref<TQFileDictionary> persistDict_ = ns::make<TQFileDictionary>();
  ns::Ref<ns::Dictionary> tmpDict_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::Object> selected_;
};
