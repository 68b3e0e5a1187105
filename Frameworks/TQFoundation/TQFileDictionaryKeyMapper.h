#pragma once
// Maps the keys of a file dictionary to file names and back. A file name is
// the key with every byte that could take it out of its folder or hide it
// escaped as "%XX" ("/", NUL, "%" itself, and a leading "." or leading
// ignored prefix; the empty key is "%"), followed by the suffix; so every
// key comes back from its file name unchanged and no key names a file
// outside the folder. Names beginning with the ignored prefix, and names
// without the suffix, are no entries.

#include <optional>
#include <string>

#include "Platform/Foundation/String.h"

class TQFileDictionaryKeyMapper : public ns::Object {
  NS_CLASS(TQFileDictionaryKeyMapper)
 public:
  const std::string& fileSuffix() const { return fileSuffix_; }
  void setFileSuffix(std::string suffix) { fileSuffix_ = std::move(suffix); }
  const std::string& ignoredFilePrefix() const { return ignoredFilePrefix_; }
  void setIgnoredFilePrefix(std::string prefix) { ignoredFilePrefix_ = std::move(prefix); }

  std::string fileKeyForObjectKey(const std::string& key) const;
  // Nothing for a name that is no entry.
  std::optional<std::string> objectKeyForFileKey(const std::string& fileName) const;

 private:
  std::string fileSuffix_;
  std::string ignoredFilePrefix_ = ".";
};
