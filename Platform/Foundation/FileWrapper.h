#pragma once
// File wrappers (NSFileWrapper): an in-memory image of a directory tree made
// of directories, regular files and symbolic links, each with a preferred
// file name and, inside a directory, the name it is filed under.
//
// A wrapper read from disk remembers its path. The contents of a regular
// file are read on first use, so opening a large tree reads only its
// listing; writing a tree to disk links (or copies) files not yet read from
// their old place. Names inside a directory are single path components:
// never empty, ".", ".." or holding "/" or a NUL byte.

#include <map>
#include <optional>
#include <string>

#include "Platform/Foundation/Data.h"

namespace ns {

class FileWrapper : public Object {
  NS_CLASS(FileWrapper)
 public:
  enum class Kind { Directory, RegularFile, SymbolicLink };

  FileWrapper() = default;  // an empty directory
  static Ref<FileWrapper> directory() { return make<FileWrapper>(); }
  static Ref<FileWrapper> regularFileWithContents(Ref<Data> contents);
  static Ref<FileWrapper> symbolicLinkWithDestination(std::string destination);
  // The tree at path, symbolic links kept as links; null when nothing
  // readable is there. Entries other than directories, regular files and
  // links (devices, sockets) are left out.
  static Ref<FileWrapper> readFromPath(const std::string& path);

  Kind kind() const { return kind_; }
  bool isDirectory() const { return kind_ == Kind::Directory; }
  bool isRegularFile() const { return kind_ == Kind::RegularFile; }
  bool isSymbolicLink() const { return kind_ == Kind::SymbolicLink; }

  const std::string& preferredFilename() const { return preferredFilename_; }
  void setPreferredFilename(std::string name) { preferredFilename_ = std::move(name); }
  const std::string& filename() const { return filename_; }
  // Where the wrapper was last read from or written to; empty when it has
  // never been on disk.
  const std::string& path() const { return path_; }

  // A regular file's bytes (read now if not yet read); null for other kinds
  // or when the file can no longer be read.
  Data* regularFileContents() const;
  const std::string& symbolicLinkDestination() const { return destination_; }

  // A directory's entries by name.
  const std::map<std::string, Ref<FileWrapper>>& fileWrappers() const { return children_; }
  FileWrapper* fileWrapperNamed(const std::string& name) const;
  // Files the wrapper under its preferred name, or "N__name" with the
  // smallest N that is free, and answers that name. Raises for a name that
  // is not a single path component, or when the receiver is no directory.
  std::string addFileWrapper(FileWrapper* child);
  std::string addRegularFileWithContents(Ref<Data> contents, const std::string& preferredName);
  void removeFileWrapper(FileWrapper* child);

  // Writes the tree at path. Atomically: into a temporary sibling that then
  // takes the old one's place, so a failed write leaves what was there
  // whole. Otherwise in place (a directory's old entries not in the tree
  // stay). updateFilenames files every entry under the name it was written
  // as. Answers false, with the reason in error, on failure.
  bool writeToFile(const std::string& path, bool atomically, bool updateFilenames,
                   std::string* error = nullptr);

  static bool isValidName(const std::string& name);

  std::string description() const override;

 private:
  void writeInto(const std::string& path, bool updateFilenames) const;
  void locateAt(const std::string& path);
  Kind kind_ = Kind::Directory;
  std::string preferredFilename_;
  std::string filename_;
  std::string path_;
  mutable Ref<Data> contents_;
  std::string destination_;
  std::map<std::string, Ref<FileWrapper>> children_;
};

}  // namespace ns
