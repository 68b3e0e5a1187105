// The built program itself, started as a user starts it: its post-load
// scripts run, so the scripting libraries were linked and loaded; and it
// ignores SIGXFSZ, so that a file-size limit fails a save instead of
// ending it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Platform/Foundation/TemporaryFolder.h"

extern char** environ;

namespace {

// The program with the arguments, in an environment of its own; killed
// and reaped when the guard ends.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> settings(env);
    for (char** e = environ; *e; ++e) settings.emplace_back(*e);  // the first setting wins
    std::vector<char*> envp;
    for (const std::string& e : settings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  }
  ~RunningProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool stillRuns() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = 0;
};

}  // namespace

TEST(Program, RunsThePostLoadScriptOfAnImport) {
  TemporaryFolder folder;
  const std::string written = folder / "written by the script";
  const std::string script = "class('TqPrediBase'):new():writePred_('" + written + "')";
  RunningProgram program(
      {std::string(TQ_STAGE) + "/bin/OmbrinoApp",
       std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid",
       "-VudeDocument/ombretteLoadActions", "{\"Tonvel.ombrette\" = \"" + script + "\"; }"},
      {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder / "config"});
  ASSERT_TRUE(program.started());
  // A start on a loaded machine may take long; the script writes at once.
  for (int tries = 0; tries < 1200 && !std::filesystem::exists(written); ++tries) {
    if (!program.stillRuns()) break;
    ::usleep(100000);
  }
  EXPECT_TRUE(std::filesystem::exists(written));
  std::ifstream status("/proc/" + std::to_string(program.pid()) + "/status");
  std::string line;
  while (std::getline(status, line) && line.rfind("SigIgn:", 0) != 0) {
  }
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGXFSZ - 1))) << line;
}
