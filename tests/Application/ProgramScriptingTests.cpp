// The built program itself, started as a user starts it: its post-load
// scripts run, so the scripting libraries were linked and loaded; it
// ignores SIGXFSZ, so that a file-size limit fails a save instead of
// ending it; and what it opens runs no script it carries.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Application/VudeDocument.h"
#include "Platform/Foundation/Foundation.h"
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
  // Whether the file appears while the program runs. A start on a loaded
  // machine may take long; the scripts here write at once.
  bool writes(const std::string& path) const {
    for (int tries = 0; tries < 1200 && !std::filesystem::exists(path); ++tries) {
      if (!stillRuns()) break;
      ::usleep(100000);
    }
    return std::filesystem::exists(path);
  }

 private:
  pid_t pid_ = 0;
};

// The script that writes the file at path.
std::string writing(const std::string& path) {
  return "class('TqPrediBase'):new():writePred_('" + path + "')";
}

// The program's default that runs the script after each import.
std::string postLoading(const std::string& script) {
  return "{\"Tonvel.ombrette\" = \"" + script + "\"; }";
}

// A MIDI file of one note whose track name and texts are the texts.
void writeMidi(const std::string& path, const std::vector<std::string>& texts) {
  std::string track;
  const auto length = [&track](std::size_t n) {  // a variable-length quantity
    std::string bytes(1, char(n & 0x7F));
    while (n >>= 7) bytes.insert(bytes.begin(), char(0x80 | (n & 0x7F)));
    track += bytes;
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    track += std::string("\0\xFF", 2) + char(i == 0 ? 0x03 : 0x01);
    length(texts[i].size());
    track += texts[i];
  }
  track += std::string("\0\x90\x3C\x40\x60\x80\x3C\x40\0\xFF\x2F\0", 12);
  const auto be32 = [](std::size_t n) {
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  };
  std::ofstream(path, std::ios::binary)
      << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) << "MTrk" << be32(track.size()) << track;
}

// The program on the example, the script the harmonic plug-in's load action.
std::vector<std::string> exampleWithScript(const std::string& script) {
  return {std::string(TQ_STAGE) + "/bin/OmbrinoApp",
          std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid",
          "-VudeDocument/ombretteLoadActions", postLoading(script)};
}

}  // namespace

TEST(Program, RunsThePostLoadScriptOfAnImport) {
  TemporaryFolder folder;
  const std::string written = folder / "written by the script";
  RunningProgram program(exampleWithScript(writing(written)),
                         {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder / "config"});
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(program.writes(written));
  std::ifstream status("/proc/" + std::to_string(program.pid()) + "/status");
  std::string line;
  while (std::getline(status, line) && line.rfind("SigIgn:", 0) != 0) {
  }
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGXFSZ - 1))) << line;
}

// A document and an import whose texts are scripts, the default's own form
// among them: the program opens both, runs the user's post-load script,
// which ends the wait, and none of theirs.
TEST(Program, RunsNoScriptADocumentCarries) {
  TemporaryFolder folder;
  const std::string carried = folder / "written by a carried script";
  const std::string scripted = folder / "scripted.mid";
  writeMidi(scripted,
            {writing(carried), "return " + writing(carried), postLoading(writing(carried))});
  const std::string document = folder / "scripted.prediBase";
  {
    auto doc = ns::make<VudeDocument>();
    ASSERT_TRUE(doc->readFromFileOfType(scripted, "Midi"));
    ASSERT_TRUE(doc->saveToFileOfType(document, "PrediBase"));
  }
  const std::string done = folder / "written by the post-load script";
  RunningProgram program({std::string(TQ_STAGE) + "/bin/OmbrinoApp", document, scripted,
                          "-VudeDocument/ombretteLoadActions", postLoading(writing(done))},
                         {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder / "config"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.writes(done));
  EXPECT_FALSE(std::filesystem::exists(carried));
}

TEST(Program, ItsCompanionBringsThePerformanceScoresIn) {
  TemporaryFolder folder;
  const std::string written = folder / "written when the field operator is there";
  const std::string script =
      "if class('GenericFieldOperator') and class('LGInspector') then " + writing(written) + " end";
  RunningProgram program(exampleWithScript(script),
                         {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder / "config"});
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(program.writes(written));
}
