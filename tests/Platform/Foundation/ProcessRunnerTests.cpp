// Child processes from argument vectors: both pipes at once, limits, reaping,
// and ISO Latin 1 texts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/ProcessRunner.h"

using namespace std::chrono_literals;

namespace {

bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

std::string raisedBy(const ns::ProcessRunner& runner, std::string_view input = {}) {
  try {
    runner.run(input);
  } catch (const ns::Exception& e) {
    return e.name() + ": " + e.reason();
  }
  return "";
}

// Whether the process is gone or only waits to be reaped by someone else;
// a process just killed is given ten seconds to die.
bool ends(const std::string& pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto afterName = line.rfind(')');
    if (afterName != std::string::npos && line.compare(afterName, 3, ") Z") == 0) return true;
    ::usleep(10000);
  }
  return false;
}

// The signals of 1 to 31 a "SigBlk:" or "SigIgn:" line of /proc/PID/status
// names; those beyond are the C library's own.
unsigned long standardSignals(const std::string& status, const std::string& field) {
  const auto at = status.find(field + ":\t");
  return at == std::string::npos
             ? ~0ul
             : std::stoul(status.substr(at + field.size() + 2), nullptr, 16) & 0x7ffffffful;
}

}  // namespace

TEST(ProcessRunner, ChildrenStartCleanAndLeaveNothingBehind) {
  // What the program holds that a child must not: a descriptor open across
  // exec, a blocked SIGPIPE (the runner's own), an ignored SIGXFSZ.
  const int inheritable = ::dup(STDOUT_FILENO);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  const struct {
    const char* name;
    std::vector<std::string> argv;
    std::function<void(const std::string& output)> check;
  } cases[] = {
      {"a grandchild holding the output",
       {"/bin/sh", "-c", "sleep 300 & echo $!"},
       [](const std::string& pid) {
         ASSERT_FALSE(pid.empty());
         EXPECT_TRUE(ends(pid.substr(0, pid.size() - 1)));
       }},
      {"signals",
       {"/bin/cat", "/proc/self/status"},
       [](const std::string& status) {
         EXPECT_EQ(standardSignals(status, "SigBlk"), 0u);
         EXPECT_EQ(standardSignals(status, "SigIgn"), 0u);
       }},
      {"descriptors",
       {"/bin/ls", "/proc/self/fd"},
       [](const std::string& fds) { EXPECT_EQ(fds, "0\n1\n2\n3\n"); }},  // 3: ls's own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ns::ProcessRunner runner(c.argv);
    runner.setTimeLimit(60s);  // far beyond the run, unless it waits for the grandchild
    ns::ProcessResult result;
    ASSERT_NO_THROW(result = runner.run(""));
    EXPECT_EQ(result.exitStatus, 0);
    c.check(result.output);
    EXPECT_TRUE(noChildLeft());
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
  ::close(inheritable);
}

TEST(ProcessRunner, LargeInputAndOutputFlowBothWaysAtOnce) {
  // Far more than a pipe holds, so a runner that wrote everything before
  // reading would wait for ever on a child waiting for it.
  std::string input;
  for (int i = 0; input.size() < (4u << 20); ++i) input += std::to_string(i) + "\n";
  const ns::ProcessResult result = ns::ProcessRunner({"/bin/cat"}).run(input);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output == input);
  EXPECT_TRUE(noChildLeft());
}

TEST(ProcessRunner, ArgumentsReachTheChildUnchangedByAnyShell) {
  const auto result = ns::ProcessRunner({"/bin/echo", "$HOME", "a;b", "`x`"}).run("");
  EXPECT_EQ(result.output, "$HOME a;b `x`\n");
}

TEST(ProcessRunner, AChildThatStopsReadingEndsTheRunNormally) {
  const std::string input(1 << 20, 'a');
  const auto result = ns::ProcessRunner({"/usr/bin/head", "-c", "3"}).run(input);
  EXPECT_EQ(result.output, "aaa");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(noChildLeft());
}

TEST(ProcessRunner, StatusAndFailuresAreReported) {
  EXPECT_EQ(ns::ProcessRunner({"/bin/false"}).run("").exitStatus, 1);
  EXPECT_FALSE(ns::ProcessRunner({"/bin/false"}).run("").succeeded());

  EXPECT_EQ(raisedBy(ns::ProcessRunner({"/nonexistent/program"})),
            // The system's words, in the user's language.
            std::string("NSInvalidArgumentException: could not start /nonexistent/program: ") +
                std::strerror(ENOENT));
  EXPECT_EQ(raisedBy(ns::ProcessRunner({""})), "NSInvalidArgumentException: no program to start");

  ns::ProcessRunner sleeper({"/bin/sleep", "30"});
  sleeper.setTimeLimit(200ms);
  EXPECT_EQ(raisedBy(sleeper), "NSGenericException: /bin/sleep did not finish within 200 ms");
  EXPECT_TRUE(noChildLeft());

  ns::ProcessRunner talker({"/bin/cat"});
  talker.setOutputLimit(1000);
  EXPECT_EQ(raisedBy(talker, std::string(5000, 'x')),
            "NSGenericException: /bin/cat wrote more than 1000 bytes");
  EXPECT_TRUE(noChildLeft());
  // The limit itself is output enough; one byte more is not.
  EXPECT_EQ(talker.run(std::string(1000, 'x')).output, std::string(1000, 'x'));
  EXPECT_EQ(raisedBy(talker, std::string(1001, 'x')),
            "NSGenericException: /bin/cat wrote more than 1000 bytes");
  EXPECT_TRUE(noChildLeft());
}

TEST(Latin1, TextsConvertBothWays) {
  const struct {
    std::string utf8, latin1;
  } cases[] = {
      {"plain {0,1}", "plain {0,1}"},
      {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ns::encodeLatin1(c.utf8), c.latin1);
    EXPECT_EQ(ns::decodeLatin1(c.latin1), c.utf8);
  }
  EXPECT_EQ(ns::encodeLatin1("\xE2\x82\xAC \xC3"), "? ?");  // beyond Latin 1; cut short
}

TEST(Paths, TildeStandsForTheHomeFolder) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(ns::expandingTilde("~/bin/x"), home + "/bin/x");
  EXPECT_EQ(ns::expandingTilde("~"), home);
  EXPECT_EQ(ns::expandingTilde("~other/x"), "~other/x");
  EXPECT_EQ(ns::expandingTilde("/a/~/b"), "/a/~/b");
}
