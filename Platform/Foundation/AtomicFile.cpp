#include "Platform/Foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileDescriptor.h"

namespace ns {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  Exception::raise(FileOperationException, what + " " + path + ": " + std::strerror(error));
}

// The temporary file: removed when the guard ends unless it was renamed.
class Temporary {
 public:
  explicit Temporary(std::string path) : path_(std::move(path)) {}
  ~Temporary() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::string path_;
};

mode_t modeForNewFile() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string AtomicFile::folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void AtomicFile::write(const std::string& path, std::string_view bytes) {
  if (path.empty()) Exception::raise(FileOperationException, "cannot write a file without a path");
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FileDescriptor fd(::mkstemp(name.data()));
  if (fd.get() < 0) fail("cannot create a temporary file for", path, errno);
  Temporary temporary(name.data());

  struct stat existing {};
  const mode_t mode =
      ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : modeForNewFile();
  if (::fchmod(fd.get(), mode) != 0) fail("cannot set the mode of", temporary.path(), errno);
  if (const int e = writeFully(fd.get(), bytes)) fail("cannot write", temporary.path(), e);
  if (::fsync(fd.get()) != 0) fail("cannot flush", temporary.path(), errno);
  if (const int e = fd.close()) fail("cannot close", temporary.path(), e);
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
  temporary.release();

  // The rename itself lasts only once the folder is flushed; failing that
  // leaves the new file in place, so it is not an error.
  FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

namespace {

// The whole contents of a regular file, or the reason it cannot be read.
std::optional<std::string> readRegularFile(const std::string& path, std::string& why) {
  auto failed = [&why](int error) {
    why = std::strerror(error);
    return std::nullopt;
  };
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return failed(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed(errno);
  if (S_ISDIR(info.st_mode)) return failed(EISDIR);
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

std::optional<std::string> AtomicFile::read(const std::string& path) {
  std::string ignored;
  return readRegularFile(path, ignored);
}

std::string AtomicFile::contentsOf(const std::string& path) {
  std::string why;
  std::optional<std::string> bytes = readRegularFile(path, why);
  if (!bytes) Exception::raise(FileOperationException, why);
  return std::move(*bytes);
}

}  // namespace ns
