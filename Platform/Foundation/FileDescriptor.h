#pragma once
// An open file descriptor, closed when the guard ends, and writing all of a
// buffer to one.

#include <string_view>

namespace ns {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now so that a failing close is seen; answers errno or 0.
  int close();

 private:
  int fd_;
};

// Writes every byte, retrying interrupted writes; answers errno or 0.
int writeFully(int fd, std::string_view bytes);

// Makes a write past the process's file-size limit fail with EFBIG, which
// callers report, instead of ending the process by SIGXFSZ. The program
// calls it at start; children get the signal back at its default.
void ignoreFileSizeSignal();

}  // namespace ns
