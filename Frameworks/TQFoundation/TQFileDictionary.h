#pragma once
// A mutable dictionary whose contents live in a directory: one file per
// key, one subdirectory per entry that is itself a file dictionary.
// Opening reads only the listing: every entry is the shared placeholder
// ("toBeDecoded", by identity) until first asked for, and only then is its
// file decoded. Saving re-encodes every entry decoded or set since, keeps
// the files of untouched entries, and drops the files of removed entries.
// Entries are coded by the fileWrapperCoder, or by the dictionary itself:
// directories become nested file dictionaries (sharing coder and key
// mapper), regular files are unarchived with the unarchiver class,
// symbolic links are followed when they lead to a place inside the
// dictionary's own folder.
//
// writeToFile saves into a temporary sibling that then takes the old
// directory's place, so a failed save leaves the old directory whole.

#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/TQFoundation/TQFileDictionaryKeyMapper.h"
#include "Frameworks/TQFoundation/TQFileWrapperCoder.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/FileWrapper.h"

class TQFileDictionary : public ns::Object, public TQFileWrapperCoder {
  NS_CLASS(TQFileDictionary)
 public:
  TQFileDictionary();
  TQFileDictionary* initWithDirectoryWrapperFileWrapperCoderKeyMapper(
      ns::FileWrapper* directory, ns::Object* coder, TQFileDictionaryKeyMapper* keyMapper);
  // The dictionary over the directory at path, or null when there is none.
  static ns::Ref<TQFileDictionary> dictionaryWithContentsOfDirectory(
      const std::string& path, ns::Object* coder = nullptr,
      TQFileDictionaryKeyMapper* keyMapper = nullptr);

  static ns::String* toBeDecoded();

  std::size_t count() const { return objectDictionary_->count(); }
  // A snapshot of the keys, placeholders included.
  ns::Ref<ns::Array> keyEnumerator() const { return objectDictionary_->allKeys(); }
  // The entry, decoded on first access; null for an unknown key or an entry
  // that cannot be decoded.
  ns::Object* objectForKey(std::string_view key);
  void setObjectForKey(ns::Object* object, std::string_view key);
  void removeObjectForKey(std::string_view key);
  // Every entry, decoded (those that cannot be are left out).
  ns::Ref<ns::Array> allValues();

  // The directory image brought up to date, or null when an entry cannot be
  // encoded.
  ns::FileWrapper* updatedDirectoryWrapper();
  // Saves at path; false (with the reason logged) when it fails.
  bool writeToFile(const std::string& path);

  void setDirectoryWrapperAndSync(ns::FileWrapper* directory);
  void addAbsentFaultsFromDictionaryWrapper();
  void removeFaultsFromDictionary();

  ns::Dictionary* objectDictionary() const { return objectDictionary_.get(); }
  void setObjectDictionary(ns::Dictionary* d);
  ns::FileWrapper* directoryWrapper() const { return directoryWrapper_.get(); }
  void setDirectoryWrapper(ns::FileWrapper* directory) { directoryWrapper_ = directory; }
  ns::Object* fileWrapperCoder() const { return fileWrapperCoder_.get(); }
  // Raises for an object that does not declare TQFileWrapperCoder.
  void setFileWrapperCoder(ns::Object* coder);
  TQFileDictionaryKeyMapper* keyMapper() const { return keyMapper_.get(); }
  void setKeyMapper(TQFileDictionaryKeyMapper* mapper);
  ns::Class* archiver() const { return archiver_; }
  void setArchiver(ns::Class* c) { archiver_ = c; }
  ns::Class* unarchiver() const { return unarchiver_; }
  void setUnarchiver(ns::Class* c) { unarchiver_ = c; }
  // The only classes an archived entry may create (nested dictionaries
  // inherit the list); empty allows every registered class.
  void setAllowedClasses(std::vector<const ns::Class*> classes) {
    allowedClasses_ = std::move(classes);
  }

  // The default coding.
  ns::Ref<ns::Object> fileDictionaryObjectForFileWrapper(TQFileDictionary& dictionary,
                                                         ns::FileWrapper& wrapper) override;
  ns::Ref<ns::FileWrapper> fileDictionaryFileWrapperForObjectFileKey(
      TQFileDictionary& dictionary, ns::Object* object, const std::string& fileKey) override;

 private:
  TQFileWrapperCoder& coder();
  std::string coderDescription();
  ns::Ref<ns::FileWrapper> followLink(const ns::FileWrapper& link) const;
  ns::Ref<ns::Object> unarchive(const ns::Data& data) const;
  ns::Ref<ns::Data> archive(ns::Object* object) const;

  ns::Ref<ns::Dictionary> objectDictionary_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::FileWrapper> directoryWrapper_ = ns::FileWrapper::directory();
  // Weak: the coder is usually the owner of the dictionary.
  ns::Weak<ns::Object> fileWrapperCoder_;
  ns::Ref<TQFileDictionaryKeyMapper> keyMapper_ = ns::make<TQFileDictionaryKeyMapper>();
  ns::Class* archiver_;
  ns::Class* unarchiver_;
  std::vector<const ns::Class*> allowedClasses_;
};
