#include "Frameworks/TQFoundation/TQFileDictionary.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/KeyedUnarchiver.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Unarchiver.h"

using namespace ns;

NS_REGISTER_CLASS_WITH(TQFileDictionary, Object, 0, [](Class& c) {
  c.addProtocol("TQFileWrapperCoder");
  NS_CLASS_OPERATION(c, "toBeDecoded", &TQFileDictionary::toBeDecoded);
  NS_OPERATION(c, "count", &TQFileDictionary::count);
  NS_OPERATION(c, "keyEnumerator", &TQFileDictionary::keyEnumerator);
  NS_OPERATION(c, "objectForKey:", &TQFileDictionary::objectForKey);
})

namespace {
// The canonical form of a path; nothing when it does not exist.
std::optional<std::string> canonical(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool isInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder == "/" || path[folder.size()] == '/');
}

}  // namespace

TQFileDictionary::TQFileDictionary()
    : archiver_(&Archiver::staticClass()), unarchiver_(&Unarchiver::staticClass()) {}

TQFileDictionary* TQFileDictionary::initWithDirectoryWrapperFileWrapperCoderKeyMapper(
    FileWrapper* directory, Object* coder, TQFileDictionaryKeyMapper* keyMapper) {
  setFileWrapperCoder(coder);
  setKeyMapper(keyMapper);
  setDirectoryWrapperAndSync(directory);
  return this;
}

Ref<TQFileDictionary> TQFileDictionary::dictionaryWithContentsOfDirectory(
    const std::string& path, Object* coder, TQFileDictionaryKeyMapper* keyMapper) {
  Ref<FileWrapper> directory = FileWrapper::readFromPath(path);
  if (!directory || !directory->isDirectory()) return nullptr;
  auto d = make<TQFileDictionary>();
  d->initWithDirectoryWrapperFileWrapperCoderKeyMapper(directory.get(), coder, keyMapper);
  return d;
}

String* TQFileDictionary::toBeDecoded() {
  static String* placeholder = make<String>("toBeDecoded").leak();
  return placeholder;
}

void TQFileDictionary::setObjectDictionary(Dictionary* d) {
  NS_PARAMETER_ASSERT(d != nullptr && d->isMutable());
  objectDictionary_ = d;
}

void TQFileDictionary::setFileWrapperCoder(Object* coder) {
  if (coder && !dynamic_cast<TQFileWrapperCoder*>(coder))
    Exception::raise(InvalidArgumentException,
                     coder->className() + " does not declare TQFileWrapperCoder");
  fileWrapperCoder_ = coder;
}

void TQFileDictionary::setKeyMapper(TQFileDictionaryKeyMapper* mapper) {
  keyMapper_ = mapper ? Ref<TQFileDictionaryKeyMapper>(mapper) : make<TQFileDictionaryKeyMapper>();
}

TQFileWrapperCoder& TQFileDictionary::coder() {
  if (auto* c = dynamic_cast<TQFileWrapperCoder*>(fileWrapperCoder_.get())) return *c;
  return *this;
}

std::string TQFileDictionary::coderDescription() {
  return fileWrapperCoder_ ? fileWrapperCoder_->description() : description();
}

Object* TQFileDictionary::objectForKey(std::string_view key) {
  Object* entry = objectDictionary_->objectForKey(key);
  if (entry != toBeDecoded()) return entry;
  const std::string fileName = keyMapper_->fileKeyForObjectKey(std::string(key));
  Ref<FileWrapper> wrapper(directoryWrapper_->fileWrapperNamed(fileName));
  if (!wrapper) {
    log::error("fileWrapper with key " + fileName + " not contained in dictionary");
    return nullptr;
  }
  Ref<Object> decoded = coder().fileDictionaryObjectForFileWrapper(*this, *wrapper);
  if (!decoded) {
    log::error("fileWrapperCoder " + coderDescription() + " could not decode file wrapper " +
               wrapper->description());
    return nullptr;
  }
  objectDictionary_->setObjectForKey(decoded.get(), key);
  return decoded.get();
}

void TQFileDictionary::setObjectForKey(Object* object, std::string_view key) {
  objectDictionary_->setObjectForKey(object, key);
}

void TQFileDictionary::removeObjectForKey(std::string_view key) {
  objectDictionary_->removeObjectForKey(String::with(key).get());
}

Ref<Array> TQFileDictionary::allValues() {
  auto values = Array::mutableArray(count());
  const Ref<Array> keys = keyEnumerator();
  for (const auto& key : *keys)
    if (Object* v = objectForKey(as<String>(key.get())->str())) values->addObject(v);
  return values;
}

FileWrapper* TQFileDictionary::updatedDirectoryWrapper() {
  TQFileWrapperCoder& c = coder();
  const Ref<Array> keys = keyEnumerator();
  for (const auto& k : *keys) {
    const std::string key = as<String>(k.get())->str();
    Ref<Object> entry(objectDictionary_->objectForKey(key));
    if (entry.get() == toBeDecoded()) continue;  // untouched: its file stays
    const std::string fileName = keyMapper_->fileKeyForObjectKey(key);
    Ref<FileWrapper> wrapper =
        c.fileDictionaryFileWrapperForObjectFileKey(*this, entry.get(), fileName);
    if (FileWrapper* old = directoryWrapper_->fileWrapperNamed(fileName))
      directoryWrapper_->removeFileWrapper(old);
    if (!wrapper) {
      log::error("fileWrapperCoder " + coderDescription() + " could not encode object " +
                 entry->description());
      return nullptr;
    }
    directoryWrapper_->addFileWrapper(wrapper.get());
  }
  std::vector<FileWrapper*> removed;
  for (const auto& [name, wrapper] : directoryWrapper_->fileWrappers()) {
    const auto key = keyMapper_->objectKeyForFileKey(name);
    if (key && !objectDictionary_->objectForKey(*key)) removed.push_back(wrapper.get());
  }
  for (FileWrapper* w : removed) directoryWrapper_->removeFileWrapper(w);
  return directoryWrapper_.get();
}

bool TQFileDictionary::writeToFile(const std::string& path) {
  FileWrapper* directory = updatedDirectoryWrapper();
  if (!directory) return false;
  std::string error;
  if (directory->writeToFile(path, true, true, &error)) return true;
  log::error("cannot save " + path + ": " + error);
  return false;
}

void TQFileDictionary::setDirectoryWrapperAndSync(FileWrapper* directory) {
  if (directory == directoryWrapper_.get()) return;
  NS_PARAMETER_ASSERT(directory != nullptr && directory->isDirectory());
  removeFaultsFromDictionary();
  directoryWrapper_ = directory;
  addAbsentFaultsFromDictionaryWrapper();
}

void TQFileDictionary::addAbsentFaultsFromDictionaryWrapper() {
  for (const auto& [name, wrapper] : directoryWrapper_->fileWrappers())
    if (const auto key = keyMapper_->objectKeyForFileKey(name))
      if (!objectDictionary_->objectForKey(*key))
        objectDictionary_->setObjectForKey(toBeDecoded(), *key);
}

void TQFileDictionary::removeFaultsFromDictionary() {
  std::vector<Ref<Object>> faults;
  for (const auto& [key, entry] : *objectDictionary_)
    if (entry.get() == toBeDecoded()) faults.push_back(key);
  for (const auto& key : faults) objectDictionary_->removeObjectForKey(key.get());
}

Ref<FileWrapper> TQFileDictionary::followLink(const FileWrapper& link) const {
  // A relative destination is taken from the link's own folder.
  if (link.path().empty() || directoryWrapper_->path().empty()) return nullptr;
  const std::string& destination = link.symbolicLinkDestination();
  const std::string target = destination.starts_with('/')
                                 ? destination
                                 : AtomicFile::folderOf(link.path()) + "/" + destination;
  const auto resolved = canonical(target);
  const auto folder = canonical(directoryWrapper_->path());
  if (!resolved && folder) {
    // Nothing to resolve to: say so when the link would stay inside, so the
    // log does not blame a link that merely dangles or loops.
    const auto holder = canonical(AtomicFile::folderOf(link.path()));
    const std::string lexical =
        destination.starts_with('/') || !holder
            ? target
            : std::filesystem::path(*holder + "/" + destination).lexically_normal().string();
    if (isInside(lexical, *folder)) {
      log::error("symbolic link " + link.path() + " leads to nothing (dangling or looping)");
      return nullptr;
    }
  }
  if (!resolved || !folder || !isInside(*resolved, *folder)) {
    log::error("symbolic link " + link.path() + " leads outside " + directoryWrapper_->path());
    return nullptr;
  }
  return FileWrapper::readFromPath(*resolved);
}

Ref<Object> TQFileDictionary::unarchive(const Data& data) const {
  Ref<Object> reader = unarchiver_ ? unarchiver_->instantiate() : nullptr;
  if (auto* u = as<Unarchiver>(reader.get())) {
    u->setAllowedClasses(allowedClasses_);
    return u->initForReadingWithData(data) ? u->decodeObject() : nullptr;
  }
  if (as<KeyedUnarchiver>(reader.get())) return KeyedUnarchiver::unarchiveObjectWithData(data);
  Exception::raise(InvalidArgumentException, "no unarchiver class to decode a file entry");
}

Ref<Data> TQFileDictionary::archive(Object* object) const {
  Ref<Object> writer = archiver_ ? archiver_->instantiate() : nullptr;
  if (auto* a = as<Archiver>(writer.get())) {
    a->encodeRootObject(object);
    return a->archiverData();
  }
  if (as<KeyedArchiver>(writer.get())) return KeyedArchiver::archivedDataWithRootObject(object);
  Exception::raise(InvalidArgumentException, "no archiver class to encode a file entry");
}

Ref<Object> TQFileDictionary::fileDictionaryObjectForFileWrapper(TQFileDictionary&,
                                                                 FileWrapper& wrapper) {
  if (wrapper.isDirectory()) {
    auto nested = as<TQFileDictionary>(classObject().instantiate());
    if (!nested) nested = make<TQFileDictionary>();
    nested->setArchiver(archiver_);
    nested->setUnarchiver(unarchiver_);
    nested->setAllowedClasses(allowedClasses_);
    nested->initWithDirectoryWrapperFileWrapperCoderKeyMapper(&wrapper, fileWrapperCoder_.get(),
                                                              keyMapper_.get());
    return nested;
  }
  if (wrapper.isRegularFile()) {
    Data* contents = wrapper.regularFileContents();
    return contents ? unarchive(*contents) : nullptr;
  }
  if (wrapper.isSymbolicLink()) {
    Ref<FileWrapper> target = followLink(wrapper);
    return target ? fileDictionaryObjectForFileWrapper(*this, *target) : nullptr;
  }
  return nullptr;
}

Ref<FileWrapper> TQFileDictionary::fileDictionaryFileWrapperForObjectFileKey(
    TQFileDictionary&, Object* object, const std::string& fileKey) {
  Ref<FileWrapper> wrapper;
  if (auto* nested = as<TQFileDictionary>(object))
    wrapper = nested->updatedDirectoryWrapper();
  else if (object)
    wrapper = FileWrapper::regularFileWithContents(archive(object));
  if (wrapper) wrapper->setPreferredFilename(fileKey);
  return wrapper;
}
