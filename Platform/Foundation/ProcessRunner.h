#pragma once
// Runs a program from an argument vector (never through a shell) with a text
// on its standard input and collects its standard output; its standard error
// is ours. Input is written while output is read, so neither side blocks on a
// full pipe. The child leads a process group of its own and starts with no
// signal blocked, every signal at its default and only the three standard
// descriptors. The run ends when the child does (what it started and left
// holding its output is killed with its group), or past the time limit or
// the output limit, when the group is killed; every child is reaped before
// run returns or raises.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

struct ProcessResult {
  // The exit status, or -1 when a signal ended the child.
  int exitStatus = -1;
  int signal = 0;
  std::string output;
  bool succeeded() const { return exitStatus == 0; }
};

class ProcessRunner {
 public:
  // argv[0] is the program's path; nothing is looked up in PATH.
  explicit ProcessRunner(std::vector<std::string> argv) : argv_(std::move(argv)) {}

  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  void setOutputLimit(std::size_t bytes) { outputLimit_ = bytes; }

  // Raises ns::Exception: NSInvalidArgumentException when the program cannot
  // be started, NSGenericException past the time or output limit.
  ProcessResult run(std::string_view input) const;

 private:
  std::vector<std::string> argv_;
  std::chrono::milliseconds timeLimit_{std::chrono::seconds(300)};
  std::size_t outputLimit_ = std::size_t{64} << 20;
};

}  // namespace ns
