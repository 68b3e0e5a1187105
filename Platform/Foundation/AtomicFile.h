#pragma once
// Writing a whole file so that a reader, or the next start after a crash,
// finds either the complete old contents or the complete new ones, never a
// mixture: the bytes go to a temporary file in the same folder, are flushed
// to disk, and the temporary file is renamed over the destination.

#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The exception name raised for failed file operations of this layer.
inline constexpr const char* FileOperationException = "NSFileHandleOperationException";

class AtomicFile {
 public:
  // Replaces (or creates) the file at path with bytes. A new file gets mode
  // 0666 less the umask; a replaced file keeps its mode. Raises
  // FileOperationException naming the path and the system error when any
  // step fails; the old file is then untouched and no temporary is left.
  static void write(const std::string& path, std::string_view bytes);

  // The whole contents of a regular file, or nothing when it cannot be read.
  static std::optional<std::string> read(const std::string& path);
  // The same, raising FileOperationException whose reason is only the
  // system's ("No such file or directory", "Is a directory") when it cannot.
  static std::string contentsOf(const std::string& path);

  // The folder part of a path ("." for a bare name).
  static std::string folderOf(const std::string& path);
};

}  // namespace ns
