#include "Platform/Foundation/FileWrapper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

namespace ns {

NS_REGISTER_CLASS_FULL(FileWrapper, "NSFileWrapper", Object, 0, NS_FACTORY(FileWrapper),
                       NS_NO_SETUP)

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  Exception::raise(FileOperationException, what + " " + path + ": " + std::strerror(errno));
}

std::string lastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

void writePlainFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create", path);
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) fail("cannot flush", path);
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// The prefix of the folders a save of path builds its replacement in.
std::string siblingPrefix(const std::string& path) {
  return "." + lastComponent(path) + ".saving-";
}

// A fresh folder beside path for building its replacement, with the mode a
// new folder gets (mkdtemp makes it private).
std::string makeSibling(const std::string& path) {
  std::string pattern = AtomicFile::folderOf(path) + "/" + siblingPrefix(path) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) fail("cannot create a temporary folder beside", path);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  return pattern;
}

// Removes what saves of path that were killed left beside it: folders named
// as makeSibling names them, and their ".old" trees.
void removeLeftovers(const std::string& path) {
  const std::string folder = AtomicFile::folderOf(path), prefix = siblingPrefix(path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const bool unique = rest.size() >= 6 && std::all_of(rest.begin(), rest.begin() + 6, [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c));
                        });
    if (unique && (rest.size() == 6 || rest.substr(6) == ".old")) leftovers.push_back(name);
  }
  for (const std::string& name : leftovers) removeTree(folder + "/" + name);
}

// Where a save of path goes: a symbolic link at path itself is followed (a
// link in its folders needs nothing), so the link stays as the user made it.
std::string followingLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) fail("cannot read the link", path);
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : AtomicFile::folderOf(path) + "/" + target;
  }
  errno = ELOOP;
  fail("cannot follow the links of", path);
}

// The first entry of the tree at path, from path itself down, that may not
// be written as we stand: its owner's write permission is off (a locked
// file, which even root leaves alone) or the system refuses us. Links carry
// no permission of their own.
std::optional<std::string> writeProtectedPart(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return std::nullopt;
  if (!(info.st_mode & S_IWUSR) || ::access(path.c_str(), W_OK) != 0) return path;
  if (!S_ISDIR(info.st_mode)) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return path;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (auto part = writeProtectedPart(path + "/" + name)) return part;
  }
  return std::nullopt;
}

// Gives each entry of the new tree the mode of its namesake of the same kind
// in the old one; entries new to the tree keep the modes they were made with.
void keepModes(const std::string& old, const std::string& made) {
  struct stat was {
  }, is{};
  if (::lstat(made.c_str(), &is) != 0 || S_ISLNK(is.st_mode)) return;
  if (::lstat(old.c_str(), &was) == 0 && (was.st_mode & S_IFMT) == (is.st_mode & S_IFMT))
    ::chmod(made.c_str(), was.st_mode & 07777);
  if (!S_ISDIR(is.st_mode)) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(made.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") keepModes(old + "/" + name, made + "/" + name);
  }
}

}  // namespace

Ref<FileWrapper> FileWrapper::regularFileWithContents(Ref<Data> contents) {
  auto w = make<FileWrapper>();
  w->kind_ = Kind::RegularFile;
  w->contents_ = contents ? contents : make<Data>();
  return w;
}

Ref<FileWrapper> FileWrapper::symbolicLinkWithDestination(std::string destination) {
  auto w = make<FileWrapper>();
  w->kind_ = Kind::SymbolicLink;
  w->destination_ = std::move(destination);
  return w;
}

Ref<FileWrapper> FileWrapper::readFromPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return nullptr;
  auto w = make<FileWrapper>();
  w->path_ = path;
  w->preferredFilename_ = w->filename_ = lastComponent(path);
  if (S_ISREG(info.st_mode)) {
    w->kind_ = Kind::RegularFile;
  } else if (S_ISLNK(info.st_mode)) {
    w->kind_ = Kind::SymbolicLink;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return nullptr;
    target.resize(static_cast<std::size_t>(n));
    w->destination_ = target;
  } else if (S_ISDIR(info.st_mode)) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir) return nullptr;
    while (const dirent* e = ::readdir(dir.get())) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (Ref<FileWrapper> child = readFromPath(path + "/" + name))
        w->children_.emplace(name, child);
    }
  } else {
    return nullptr;
  }
  return w;
}

Data* FileWrapper::regularFileContents() const {
  if (kind_ != Kind::RegularFile) return nullptr;
  if (!contents_ && !path_.empty()) {
    if (auto bytes = AtomicFile::read(path_))
      contents_ = Data::with(*bytes);
    else
      log::error("cannot read the file " + path_);
  }
  return contents_.get();
}

FileWrapper* FileWrapper::fileWrapperNamed(const std::string& name) const {
  const auto it = children_.find(name);
  return it == children_.end() ? nullptr : it->second.get();
}

bool FileWrapper::isValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string FileWrapper::addFileWrapper(FileWrapper* child) {
  if (kind_ != Kind::Directory)
    Exception::raise(InternalInconsistencyException, "only a directory file wrapper has entries");
  NS_PARAMETER_ASSERT(child != nullptr);
  const std::string& preferred = child->preferredFilename_;
  if (!isValidName(preferred))
    Exception::raise(InvalidArgumentException, "\"" + preferred + "\" is not a file name");
  std::string name = preferred;
  for (int n = 1; children_.count(name); ++n) name = std::to_string(n) + "__" + preferred;
  child->filename_ = name;
  children_.emplace(name, Ref<FileWrapper>(child));
  return name;
}

std::string FileWrapper::addRegularFileWithContents(Ref<Data> contents,
                                                    const std::string& preferredName) {
  auto w = regularFileWithContents(std::move(contents));
  w->setPreferredFilename(preferredName);
  return addFileWrapper(w.get());
}

void FileWrapper::removeFileWrapper(FileWrapper* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->second.get() == child) {
      children_.erase(it);
      return;
    }
  }
}

void FileWrapper::writeInto(const std::string& path, bool updateFilenames) const {
  switch (kind_) {
    case Kind::RegularFile:
      if (!contents_ && !path_.empty()) {
        // Not read yet: share the old file's storage instead of copying it.
        if (::link(path_.c_str(), path.c_str()) == 0) return;
        if (!regularFileContents()) fail("cannot read", path_);
      }
      writePlainFile(path, contents_ ? contents_->view() : std::string_view());
      return;
    case Kind::SymbolicLink:
      if (::symlink(destination_.c_str(), path.c_str()) != 0) fail("cannot make the link", path);
      return;
    case Kind::Directory:
      if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot make the folder", path);
      for (const auto& [name, child] : children_) {
        if (!isValidName(name))
          Exception::raise(InvalidArgumentException, "\"" + name + "\" is not a file name");
        child->writeInto(path + "/" + name, updateFilenames);
        if (updateFilenames) child->filename_ = name;
      }
      return;
  }
}

void FileWrapper::locateAt(const std::string& path) {
  // Contents not read yet must be read from the new place from now on.
  path_ = path;
  for (const auto& [name, child] : children_) child->locateAt(path + "/" + name);
}

bool FileWrapper::writeToFile(const std::string& where, bool atomically, bool updateFilenames,
                              std::string* error) {
  std::string sibling;
  try {
    const std::string path = atomically ? followingLinks(where) : where;
    if (atomically) {
      if (const auto part = writeProtectedPart(path))
        Exception::raise(FileOperationException, *part + " is write-protected");
      removeLeftovers(path);
    }
    if (!atomically) {
      writeInto(path, updateFilenames);
    } else if (kind_ != Kind::Directory) {
      sibling = makeSibling(path);
      writeInto(sibling + "/entry", updateFilenames);
      keepModes(path, sibling + "/entry");
      if (::rename((sibling + "/entry").c_str(), path.c_str()) != 0) fail("cannot replace", path);
      removeTree(sibling);
    } else {
      sibling = makeSibling(path);
      writeInto(sibling, updateFilenames);
      keepModes(path, sibling);
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) {
        if (::rename(sibling.c_str(), path.c_str()) != 0) fail("cannot move into place", path);
      } else if (::renameat2(AT_FDCWD, sibling.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) ==
                 0) {
        removeTree(sibling);  // now the old tree
      } else {
        // No atomic exchange here: move the old tree aside first.
        const std::string old = sibling + ".old";
        if (::rename(path.c_str(), old.c_str()) != 0) fail("cannot move aside", path);
        if (::rename(sibling.c_str(), path.c_str()) != 0) {
          const int e = errno;
          ::rename(old.c_str(), path.c_str());
          errno = e;
          fail("cannot move into place", path);
        }
        removeTree(old);
      }
    }
  } catch (const Exception& e) {
    if (!sibling.empty()) removeTree(sibling);
    if (error) *error = e.reason();
    return false;
  }
  locateAt(where);
  if (updateFilenames) filename_ = lastComponent(where);
  return true;
}

std::string FileWrapper::description() const {
  static const char* const kinds[] = {"directory", "regular file", "symbolic link"};
  std::string name = filename_.empty() ? preferredFilename_ : filename_;
  return "<NSFileWrapper " + std::string(kinds[static_cast<int>(kind_)]) + " \"" + name + "\">";
}

}  // namespace ns
