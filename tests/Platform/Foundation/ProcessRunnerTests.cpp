// Child processes from argument vectors: both pipes at once, limits, reaping,
// and ISO Latin 1 texts.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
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

}  // namespace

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
            "NSInvalidArgumentException: could not start /nonexistent/program: "
            "No such file or directory");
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
